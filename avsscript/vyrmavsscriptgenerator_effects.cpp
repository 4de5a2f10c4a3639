// The effect pass: crop, rotation and flip, filters, watermark, subtitles,
// added audio.
#include "vyrmavsscriptgenerator.h"

void VyrmAVSScriptGenerator::processMediaEffectItems(MediaInfo *, VyrEffectModel *, int) {}

QRect VyrmAVSScriptGenerator::changeRotateCropArea(VyrEffectModel *, int, int, QSize)
{
    return QRect();
}

int VyrmAVSScriptGenerator::changeRotateXCropArea(QRect, QSize)
{
    return 0;
}

int VyrmAVSScriptGenerator::changeRotateYCropArea(QRect, QSize)
{
    return 0;
}

QStringList VyrmAVSScriptGenerator::processEffectAndBCS(QString, VyrEffectModel *)
{
    return {};
}
