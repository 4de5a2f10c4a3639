// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Loads arbitrary bytes as a project file; a project that loads is then
// scripted as a timeline and as single-item scripts. A refused file must give
// one error line.
#include "fuzzprocess.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmprojectfile.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
struct Setup : FuzzProcess<QGuiApplication>
{
    Setup() : FuzzProcess("project_fuzzer") { QDir().mkpath(cache); }
    const QString script = dir.filePath(QStringLiteral("out.avs"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    VyrmProjectFile project;
    const QByteArray json =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    if (!project.loadJson(json)) {
        const QString error = project.errorString();
        if (error.isEmpty() || error.contains(QLatin1Char('\n')) ||
            error.contains(QLatin1Char('\r')))
            std::abort();
        return 0;
    }
    // Hostile projects may name huge timelines; the loader bounds the file,
    // the generator must cope with whatever it holds.
    VyrmAVSScriptGenerator generator(&project.transParser());
    for (int type = 0; type <= 5; type += 5)
        generator.generateScript(project.items(), project.joints(), project.finalModel(),
                                 project.output(), VyrmAVSScriptGenerator::GEN_TYPE(type),
                                 setup.script, setup.cache);
    if (!project.items().isEmpty()) {
        MediaInfo &item = project.items().first();
        generator.generateScript(item, 500.0, 250.0, project.output(),
                                 VyrmAVSScriptGenerator::GEN_FULL, setup.script, setup.cache);
        generator.generateScript(item, setup.script, setup.cache);
        generator.generateScript(item, item.effectModel, setup.script, setup.cache);
    }
    return 0;
}
