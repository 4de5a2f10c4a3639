// Whole-timeline effects and the final audio track.
#include "vyrmavsscriptgenerator.h"

bool VyrmAVSScriptGenerator::processFinalEffectItems(GEN_TYPE, VyrEffectModel *)
{
    return true;
}
