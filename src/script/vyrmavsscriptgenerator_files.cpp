// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Index, temporary and unique file names of the generator.
#include "vyrmavsscriptgenerator_p.h"

#include "vyreffectmodel.h"
#include "vyrmavsscriptutils_p.h"
#include "vyrmindexname_p.h"

#include <QDir>

QString VyrmAVSScriptGeneratorPrivate::makeCacheFile(const MediaInfo &item) const
{
    QString key = item.properties.value(QStringLiteral("url")).toString();
    if (!item.dvdParams.isEmpty()) {
        const auto pgc = item.dvdParams.constFind(QStringLiteral("pgc"));
        if (pgc != item.dvdParams.constEnd())
            key += QLatin1String("?pgc=") + pgc.value().toString();
        // No separator before the audio id: the host's key, which names the
        // index files it already has ("pgc=1" + "28" equals "pgc=12" + "8").
        if (item.effectModel)
            key += QString::number(item.effectModel->getEmbededAudioID());
    }
    return makeCacheFile(key);
}

QString VyrmAVSScriptGeneratorPrivate::makeCacheFile(const QString &key) const
{
    const QString dir = withTrailingSeparator(cacheDir.isEmpty() ? QDir::tempPath() : cacheDir);
    return indexFileName(QDir::toNativeSeparators(dir), key);
}

QString VyrmAVSScriptGeneratorPrivate::getAVSScriptGeneratorTempPath(const QString &baseDir,
                                                                     bool create)
{
    const QString base = baseDir.isEmpty() ? QDir::tempPath() : baseDir;
    const QString path =
        QDir::toNativeSeparators(base + QDir::separator() + QLatin1String("avs_temp"));
    if (create)
        QDir().mkdir(path);
    return path;
}

QString VyrmAVSScriptGenerator::makeCacheFile(const QString &dir, const QString &key)
{
    return indexFileName(dir, key);
}

QString VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(const QString &baseDir, bool create)
{
    return VyrmAVSScriptGeneratorPrivate::getAVSScriptGeneratorTempPath(baseDir, create);
}
