// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Resamples arbitrary bytes as an ASS script. The first byte picks the
// request: its low two bits the target, bit 2 the source video, bit 3 the
// aspect mode, bit 4 LayoutRes mode; the rest is the script.
#include "fuzzprocess.h"
#include "vyrmassresampler.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
struct Setup : FuzzProcess<QCoreApplication>
{
    Setup() : FuzzProcess("assresample_fuzzer") {}
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
};

const QSize kTargets[] = {QSize(1280, 720), QSize(960, 720), QSize(1, 1), QSize(2147483647, 3)};

int lines(const QByteArray &text)
{
    return text.count('\n') + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray script(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QFile in(setup.source);
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    in.write(script);
    in.close();

    VyrmASSResampler resampler;
    if (selector & 4)
        resampler.setSourceVideoSize(QSize(720, 480));
    resampler.setAspectMode((selector & 8) ? VyrmASSResampler::AddBorders
                                           : VyrmASSResampler::Stretch);
    resampler.setLayoutResMode((selector & 16) != 0);
    if (!resampler.resample(setup.source, setup.output, kTargets[selector & 3]))
        std::abort();

    // No line is lost: a script keeps its line count, give or take the lines
    // a resample adds to [Script Info] (at most four, a header and a blank
    // line), and its bytes as they are: nothing but UTF-16/32 is decoded.
    QFile out(setup.output);
    if (!out.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray text = out.readAll();
    const bool utf16 = script.startsWith("\xff\xfe") || script.startsWith("\xfe\xff") ||
                       script.startsWith(QByteArray("\0\0\xfe\xff", 4));
    if (!utf16 && !script.contains('\r')) {
        const int got = lines(text), want = lines(script);
        if (got < want || got > want + 6)
            std::abort();
    }
    return 0;
}
