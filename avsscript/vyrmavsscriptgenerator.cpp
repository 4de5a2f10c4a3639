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

QString VyrmAVSScriptGenerator::getPrivateFilePath() const
{
    return QCoreApplication::applicationDirPath() +
           QLatin1String("/../Resources/AVSScripts/Pattern/");
}
