// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmindexname_p.h"

#include <QCryptographicHash>

QString indexFileName(const QString &dir, const QString &key)
{
    // Every key its own name of one length: the SHA-256 of its UTF-16 code
    // units (little-endian, so lone surrogates stay apart), in lowercase hex.
    // Folders named by the older digit rule are emptied on first use, since
    // makeidx's version went up with this rule.
    QByteArray units;
    units.reserve(2 * key.size());
    for (const QChar c : key) {
        const ushort u = c.unicode();
        units.append(char(u & 0xff));
        units.append(char(u >> 8));
    }
    const QByteArray digits = QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex();
    return dir + QLatin1String(digits) + QLatin1String(".ffindex");
}
