// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Feeds arbitrary bytes to the index manager's readers: the first byte picks
// the version file, an index file's header or the tool's version output.
#include "fuzzprocess.h"
#include "vyrmasffmsindex.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {
struct Setup : FuzzProcess<QCoreApplication>
{
    Setup() : FuzzProcess("index_fuzzer")
    {
        // No tool beside the fuzzer: the version query fails at once.
        index = new VyrmASFfmSIndex;
        index->setIndexFileDir(dir.path());
    }
    VyrmASFfmSIndex *index = nullptr;
};

void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    VyrmASFfmSIndex &index = *setup.index;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        writeFile(setup.dir.filePath(QStringLiteral("indexversion.dat")), data, size);
        if (index.readCurrIdxVer() < 0)
            std::abort();
    } else if (mode == 1) {
        const QString source = QStringLiteral("/media/a.mp4");
        writeFile(index.createUniqueOutputFileName(source), data, size);
        const int version = index.IndexHeaderInfo(source, VyrmASFfmSIndex::HeaderIndexVersion);
        const int rate = index.framRateType(source);
        // Fields of a header of more than 96 bytes, -1 for anything shorter.
        const bool usable = size > 96;
        if (version != (usable ? qFromLittleEndian<qint32>(data + 4) : -1) ||
            rate != (usable ? qFromLittleEndian<qint32>(data + 88) : -1))
            std::abort();
        // While the tool has not answered (version 0) nothing counts as
        // finished, nor a file of another length than its header declares
        // (the source names no file, so its size and time are not compared).
        const int tool = index.toolVersion();
        bool whole = false;
        if (usable) {
            const qint64 streams = qFromLittleEndian<qint32>(data + 12);
            const qint64 records = qFromLittleEndian<qint64>(data + 40);
            const qint64 length = qint64(size);
            whole = streams >= 0 && records >= 0 && streams <= length / 48 &&
                    records <= length / 32 && 128 + 48 * streams + 32 * records == length;
        }
        if (index.isFinished(source) != (usable && tool != 0 && version == tool && whole))
            std::abort();
    } else {
        QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
        QBuffer output(&bytes);
        output.open(QIODevice::ReadOnly);
        const int before = index.toolVersion();
        const int after = index.scanVersionOutput(&output);
        if (after < 0)
            std::abort();
        // Without NUL bytes or long lines the answer is plain to see: the
        // number after the first line that starts with "version:".
        const QList<QByteArray> lines = bytes.split('\n');
        bool plain = !bytes.contains('\0') && bytes.size() < 4096;
        for (const QByteArray &line : lines)
            plain = plain && line.size() < 1000;
        if (plain) {
            int expected = before;
            for (const QByteArray &line : lines) {
                if (line.startsWith("version:")) {
                    bool ok = false;
                    const uint v = QString::fromLatin1(line.mid(8)).trimmed().toUInt(&ok);
                    expected = ok && v <= uint(INT_MAX) ? int(v) : 0;
                    break;
                }
            }
            if (after != expected)
                std::abort();
        }
    }
    return 0;
}
