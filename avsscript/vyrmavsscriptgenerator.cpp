/*
 * Puts script text into scriptFile as UTF-8, which needs the file to be open by then, and derives
 * the pattern directory from where the executable lies.
 */
#include "vyrmavsscriptgenerator.h"

#include <QCoreApplication>
#include <QDir>

VyrmAVSScriptGenerator::VyrmAVSScriptGenerator(VyrmTransParser *parser) : transParser(parser) {}

bool VyrmAVSScriptGenerator::generateScript(QVector<MediaInfo> &, QVector<VyrEffectModel *> &,
                                            VyrEffectModel *, VideoAudioInfo &, GEN_TYPE, QString,
                                            QString)
{
    return false; // the driver comes with the generator frame
}

bool VyrmAVSScriptGenerator::beginScript()
{
    return true;
}

bool VyrmAVSScriptGenerator::endScript(GEN_TYPE, VyrEffectModel *)
{
    return false;
}

void VyrmAVSScriptGenerator::writeLine(const QString &text)
{
    // Nothing is appended here, so a text must bring its own line break; "return clip" ends a
    // script without one.
    scriptFile.write(text.toUtf8());
}

QString VyrmAVSScriptGenerator::getPrivateFilePath() const
{
    return QCoreApplication::applicationDirPath() +
           QLatin1String("/../Resources/AVSScripts/Pattern/");
}
