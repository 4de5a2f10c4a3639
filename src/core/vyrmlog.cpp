// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmlog.h"

#include "vyrmavsscriptutils.h"
#include "vyrmownfile.h"

#include <QDateTime>
#include <QFile>

#include <cstdarg>
#include <cstdio>

namespace {
constexpr qint64 kRotateSize = 8192;
constexpr int kBufferSize = 1024;
} // namespace

void writeLog(QString format, ...)
{
    char buffer[kBufferSize] = {};
    // UTF-8 rather than the locale's encoding: the log must read the same
    // whatever locale the host was started in.
    const QByteArray fmt = format.toUtf8();
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, fmt.constData(), args);
    va_end(args);

    const QString path = VyrmAvsScriptUtils::logFilePath();
    if (path.isEmpty())
        return;

    // The log lies in a folder that every user can write to: a link or a
    // FIFO under its name is not written through, nor blocked on.
    QFile file;
    if (!VyrmOwnFile::openForAppending(file, path))
        return;
    file.write(buffer, qstrlen(buffer));
    file.write("\n", 1);
    const qint64 size = file.size();
    file.close();
    if (size < kRotateSize)
        return;

    QString second = path;
    second.replace(second.lastIndexOf(QLatin1Char('1')), 1, QLatin1Char('2'));
    // One rename replaces an older second file (or a link there) at once.
    VyrmOwnFile::moveAside(path, second);
}

void logFailure(const char *unit, int line, const char *function)
{
    const QByteArray when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")).toUtf8();
    writeLog(QStringLiteral("%s(%d): in %s : %s %08x"), unit, line, function, when.constData(), 0u);
    writeLog(QString());
}
