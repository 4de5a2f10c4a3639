// Joints between neighbouring items: cuts and transitions.
#include "vyrmavsscriptgenerator.h"

bool VyrmAVSScriptGenerator::jointIsValid(VyrEffectModel *)
{
    return false;
}

bool VyrmAVSScriptGenerator::processJointItem(VyrEffectModel *)
{
    return true;
}
