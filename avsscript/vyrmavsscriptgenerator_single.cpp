// Single-media scripts: segment, direct media and audio effect scripts.
#include "vyrmavsscriptgenerator.h"

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &, double, double, VideoAudioInfo &, GEN_TYPE,
                                            QString, QString)
{
    return false;
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &, QString, QString)
{
    return false;
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &, VyrEffectModel *, QString, QString)
{
    return false;
}
