// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Restyles arbitrary bytes as an ASS script. The first byte picks the
// request: its low three bits the play width, bit 5 (set in lower case
// letters) keeps the styles; the rest is the script.
#include "fuzzprocess.h"
#include "vyrmassgenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
struct Setup : FuzzProcess<QCoreApplication>
{
    Setup() : FuzzProcess("ass_fuzzer") {}
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
};

const int kWidths[] = {1280, 1920, 640, 1, 0, -1, 2147483647, -2147483647 - 1};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    QFile in(setup.source);
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    in.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    in.close();

    QFont font(QStringLiteral("Arial, Helvetica"));
    font.setPointSize(1 + selector % 97);
    VyrmASSGenerator generator;
    generator.setKeepStyles((selector & 0x20) != 0);
    const int width = kWidths[selector & 7];
    generator.generateScript(setup.source, setup.output, QSize(width, 720), font, Qt::white,
                             selector, 10);

    // Every line of the copy ends in CR LF, and nothing else breaks a line.
    QFile out(setup.output);
    if (!out.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray text = out.readAll();
    if (!text.isEmpty() && !text.endsWith("\r\n"))
        std::abort();
    for (int i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
        if (i == 0 || text.at(i - 1) != '\r')
            std::abort();
    // The copy adds no byte-order mark; a U+FEFF that the script holds right
    // after its own mark is text and is copied like any other character.
    const QByteArray script =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const bool feffText = script.startsWith("\xef\xbb\xbf\xef\xbb\xbf") ||
                          script.startsWith("\xff\xfe\xff\xfe") ||
                          script.startsWith("\xfe\xff\xfe\xff") ||
                          script.startsWith(QByteArray("\xff\xfe\0\0\xff\xfe\0\0", 8)) ||
                          script.startsWith(QByteArray("\0\0\xfe\xff\0\0\xfe\xff", 8));
    if (text.startsWith("\xef\xbb\xbf") && !feffText)
        std::abort();
    return 0;
}
