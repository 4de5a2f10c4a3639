// Script ending extras: the scrolling watermark and the head and tail images.
#include "vyrmavsscriptgenerator.h"

bool VyrmAVSScriptGenerator::addScrollingWaterMark()
{
    return true;
}

bool VyrmAVSScriptGenerator::addTrailHeadTail(bool)
{
    return true;
}
