// Item blocks: sources and fitting to the output.
#include "vyrmavsscriptgenerator.h"

bool VyrmAVSScriptGenerator::processMediaItem(GEN_TYPE, MediaInfo *item)
{
    if (!item)
        return true;
    if (nextIsClipA) {
        nextIsClipA = false;
        writeLine(QStringLiteral("clipA = clip\n"));
    } else {
        writeLine(QStringLiteral("clipB = clip\n"));
    }
    return true;
}
