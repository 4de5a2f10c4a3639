// Whole-timeline effects and the final audio track.
#include "vyrmavsscriptgenerator.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmscripttext.h"

bool VyrmAVSScriptGenerator::processFinalEffectItems(GEN_TYPE type, VyrEffectModel *model)
{
    if (!model || (type != GEN_FULL && type != GEN_ITEM_EFFECTS))
        return true;
    // GEN_ITEM_EFFECTS passes the check above too, but takes only the audio track below.
    if (type == GEN_FULL)
        processMediaEffectItems(nullptr, model, 0);

    const QString group = QStringLiteral("Audio");
    // Index -1 is the group's own entry; unchecked, it switches off the tracks under it.
    if (!isChecked(model->getDataItem(group, -1)))
        return true;
    const int count = model->childCount(group);
    for (int i = 0; i < count; ++i) {
        const VyrEffectItemData *track = model->getDataItem(group, i);
        if (!isChecked(track))
            continue;
        // Always a file of its own: "fordub" and "audio_isfile" mean nothing here.
        const QString file = track->data(QStringLiteral("audio_url")).toString();
        writeAudioTrackSource(*track, file, makeCacheFile(file),
                              track->data(QStringLiteral("hasvideo")).toBool());
        // Dubbing onto final gives the track final's frame rate, so that Trim can count in final's
        // frames.
        writeLine(
            VyrmScriptText::line("audio = AudioDubEx(final, audio).Trim(0, final.FrameCount)\n"));
        // MixAudio needs both clips to agree in sample rate and channels, so the track is
        // converted first.
        writeLine(VyrmScriptText::line(
            "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
            {settings.bitsPerSample}));
        writeLine(VyrmScriptText::line("audio = MixAudio(final, audio, 1.0, 1.0)\n"));
        writeLine(VyrmScriptText::line("final = AudioDubEx(final, audio)\n"));
        // The first checked track ends the search; later ones are not used.
        break;
    }
    return true;
}
