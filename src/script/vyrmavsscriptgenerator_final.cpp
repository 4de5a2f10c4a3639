// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole-timeline effects and the final audio track.
#include "vyrmavsscriptgenerator_p.h"

bool VyrmAVSScriptGeneratorPrivate::processFinalEffectItems(GEN_TYPE type, VyrEffectModel *model)
{
    if (!model || (type != GEN_FULL && type != GEN_ITEM_EFFECTS))
        return true;
    if (type == GEN_FULL)
        processMediaEffectItems(nullptr, model, 0);
    // Always a file of its own: "fordub" and "audio_isfile" mean nothing here.
    if (const VyrEffectItemData *track = firstAudioTrack(model, AudioTracks::Any)) {
        writeAudioTrack(*track);
        writeAudioTrackMix(QStringLiteral("final"));
    }
    return true;
}
