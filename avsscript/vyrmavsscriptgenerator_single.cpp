// Single-media scripts: segment, direct media and audio effect scripts.
#include "vyrmavsscriptgenerator.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmlog.h"
#include "vyrmscripttext.h"

#include <cmath>

using Arg = VyrmScriptText::Arg;

namespace {
const char kUnit[] = "vyrmavsscriptgenerator";

// The audio effect script lays its sound under a picture of this rate.
constexpr int kAudioEffectFps = 25;

int intParam(const VyrEffectItemData *item, const char *key)
{
    return item->data(QLatin1String(key)).toInt();
}

// Stored percentages become the ratios the filters take, with two decimals: 80 is written as 0.80.
QString hundredths(const VyrEffectItemData *item, const char *key)
{
    return VyrmScriptText::fixed2(intParam(item, key) / 100.0);
}
} // namespace

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &, double, double, VideoAudioInfo &, GEN_TYPE,
                                            QString, QString)
{
    return false;
}

bool VyrmAVSScriptGenerator::generateScript(MediaInfo &, QString, QString)
{
    return false;
}

// Checks the model and its effect before scriptFile is opened, because opening truncates: a call
// refused for either reason leaves an earlier script at that path as it was. The whole text is
// then built by audioEffectScriptText and handed over in one write.
bool VyrmAVSScriptGenerator::generateScript(MediaInfo &item, VyrEffectModel *model,
                                            QString scriptPath, QString cacheDirectory)
{
    if (!model) {
        logFailure(kUnit, __LINE__, "generateScript");
        return false;
    }
    const VyrEffectItemData *effect = model->getValidAudioEffectItem();
    if (!effect) {
        logFailure(kUnit, __LINE__, "generateScript");
        return false;
    }
    cacheDir = cacheDirectory;
    scriptFile.setFileName(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFailure(kUnit, __LINE__, "generateScript");
        return false;
    }
    writeLine(audioEffectScriptText(item, *effect));
    scriptFile.close();
    return true;
}

// Builds the script as successive reassignments of the variable clip, so the order of the appends
// is the order in which the steps apply: source, blank picture, trim, picture dropped, effect,
// return. Audio_Normalize is the one effect that comes right after the source instead.
QString VyrmAVSScriptGenerator::audioEffectScriptText(const MediaInfo &item,
                                                      const VyrEffectItemData &effect)
{
    const QMap<QString, QVariant> &props = item.properties;
    const auto prop = [&props](const char *key) { return props.value(QLatin1String(key)); };
    const auto has = [&props](const char *key) { return props.contains(QLatin1String(key)); };
    const QString clip = QStringLiteral("clip = ");
    // Goes before each SoxFilter line, whose closing ConvertAudioTo call undoes it. A sample_fmt
    // of s32 or s32p returns to 32 bits; others, such as s16p or fltp, end at 16.
    const QString to32 = QStringLiteral("clip = clip.ConvertAudioTo32Bit()\n");
    const QString killVideo = QStringLiteral("clip = clip.KillVideo()\n");
    // The filters work on 32-bit samples; the sound goes back to its own width.
    const QString width = prop("sample_fmt").toString().startsWith(QLatin1String("s32"))
                              ? QStringLiteral("32")
                              : QStringLiteral("16");
    const QString &name = effect.effectName;

    QString text;
    text += VyrmScriptText::line(
        "# Parse the media source. Only ffmpegSource() is used for compatibility.\n");
    // Without a trackid, -1 lets FFAudioSource take the first audio track; 0 would name a
    // particular one.
    text += VyrmScriptText::line("clip = FFAudioSource(\"%1\", track = %2, cachefile = \"%3\")\n",
                                 {Arg::literal(prop("url").toString()),
                                  has("trackid") ? prop("trackid").toInt() : -1,
                                  Arg::literal(makeCacheFile(item))});
    text += killVideo;
    // Normalize looks for the peak in the whole clip it is given, so standing here, before the
    // trim, it measures the full source and not just the kept stretch. A maxLevel of 90 is written
    // as 0.90.
    if (name == QLatin1String("Audio_Normalize"))
        text += clip + VyrmScriptText::line("clip.Normalize(%1)\n",
                                            {hundredths(&effect, "audio_normalize_maxLevel")});
    // Trim counts in video frames, which a sound without picture lacks, so a blank picture lends
    // it a frame rate. By default blackness has a limited length; Loop() without a count repeats
    // it endlessly, so the picture does not run out before the sound.
    text += clip + VyrmScriptText::line(
                       "AudioDub(blackness(fps = %1, fps_denominator = 1).Loop(), clip)\n",
                       {kAudioEffectFps});
    // Both keys are needed, otherwise the sound stays whole. With ss 1.5 and t 4 the start is
    // 37.5, cut to 37, and the end is 4 * 25 + 37 = 137. Adding the cut start, not ss * 25, keeps
    // the distance between the two tied to t alone.
    if (has("ss") && has("t")) {
        const double first = std::trunc(prop("ss").toDouble() * kAudioEffectFps);
        text += clip + VyrmScriptText::line(
                           "clip.Trim(%1, %2)\n",
                           {VyrmScriptText::frame(first),
                            VyrmScriptText::frame(prop("t").toDouble() * kAudioEffectFps + first)});
    }
    text += killVideo;

    if (name == QLatin1String("Audio_Normalize")) {
        // its line came before the picture was added
    } else if (name == QLatin1String("Audio_Speed")) {
        text += to32;
        text +=
            clip +
            VyrmScriptText::line(
                "clip.SoxFilter(\"speed %1\").ConvertAudioTo%2Bit()\n",
                {VyrmScriptText::fixed1(soxSpeed(intParam(&effect, "audio_speed_factor"))), width});
    } else if (name == QLatin1String("Audio_Fade_Inout")) {
        // Fades are percentages of t, written in frames: 20 percent of 10 seconds is 0.2 * 10 * 25
        // = 50. A disabled fade counts as 0 percent and its line is still written.
        const double length = prop("t").toDouble();
        const double in = effect.data(QStringLiteral("audio_fade_in_enable")).toBool()
                              ? intParam(&effect, "audio_fade_in")
                              : 0;
        const double out = effect.data(QStringLiteral("audio_fade_out_enable")).toBool()
                               ? intParam(&effect, "audio_fade_out")
                               : 0;
        text += clip +
                VyrmScriptText::line("clip.FadeIn(%1)\n",
                                     {VyrmScriptText::frame(in / 100 * length * kAudioEffectFps)});
        text += clip + VyrmScriptText::line(
                           "clip.FadeOut(%1)\n",
                           {VyrmScriptText::frame(length * (out / 100) * kAudioEffectFps)});
    } else if (name == QLatin1String("Audio_BandPass")) {
        text += to32;
        const int frequency = intParam(&effect, "audio_bandpass_requency");
        switch (intParam(&effect, "audio_bandpass_type")) {
        case 0:
            text += clip +
                    VyrmScriptText::line("clip.SoxFilter(\"lowpass %1\").ConvertAudioTo%2Bit()\n",
                                         {frequency, width});
            break;
        case 1:
            text += clip +
                    VyrmScriptText::line("clip.SoxFilter(\"highpass %1\").ConvertAudioTo%2Bit()\n",
                                         {frequency, width});
            break;
        case 2:
            text += clip + VyrmScriptText::line(
                               "clip.SoxFilter(\"bandpass %1 %2\").ConvertAudioTo%3Bit()\n",
                               {frequency, intParam(&effect, "audio_bandpass_steepness"), width});
            break;
        default:
            logFailure(kUnit, __LINE__, "generateScript");
            break;
        }
    } else if (name == QLatin1String("Audio_Echo")) {
        text += to32;
        text += clip +
                VyrmScriptText::line("clip.SoxFilter(\"echo %1 %2 %3 %4\").ConvertAudioTo%5Bit()\n",
                                     {hundredths(&effect, "audio_echo_gainin"),
                                      hundredths(&effect, "audio_echo_gainout"),
                                      VyrmScriptText::fixed1(intParam(&effect, "audio_echo_delay")),
                                      hundredths(&effect, "audio_echo_decay"), width});
    } else if (name == QLatin1String("Audio_Flanger")) {
        text += to32;
        const int delay = intParam(&effect, "audio_flanger_delay");
        // Keeps the written speed at 0.10 or more: 5 is raised to 10 and gives 0.10, while 50
        // gives 0.50. A delay of 0 or less is likewise written as 0.1.
        const int speed = qMax(intParam(&effect, "audio_flanger_speed"), 10);
        text += clip + VyrmScriptText::line(
                           "clip.SoxFilter(\"flanger %1 %2 %3 %4 %5 -t\").ConvertAudioTo%6Bit()\n",
                           {hundredths(&effect, "audio_flanger_gainin"),
                            hundredths(&effect, "audio_flanger_gainout"),
                            delay <= 0 ? QStringLiteral("0.1") : VyrmScriptText::fixed1(delay),
                            hundredths(&effect, "audio_flanger_decay"),
                            VyrmScriptText::fixed2(speed / 100.0), width});
    } else if (name == QLatin1String("Audio_Chorus")) {
        text += to32;
        // Of the three voices only the first follows the effect, in its delay and decay; its speed
        // and depth, and the voices at 60 and 40 ms, are fixed. The closing -t or -s of a voice
        // selects triangular or sinusoidal modulation.
        text += clip + VyrmScriptText::line(
                           "clip.SoxFilter(\"chorus %1 %2 %3 %4 0.25 2.0 -t 60.0 0.32 0.4 2.3 -t "
                           "40.0 0.3 0.3 1.3 -s\").ConvertAudioTo%5Bit()\n",
                           {hundredths(&effect, "audio_chorus_gainin"),
                            hundredths(&effect, "audio_chorus_gainout"),
                            VyrmScriptText::fixed1(intParam(&effect, "audio_chorus_delay")),
                            hundredths(&effect, "audio_chorus_decay"), width});
    } else {
        // An unknown effect is logged and adds no filter line; the script still returns the sound.
        logFailure(kUnit, __LINE__, "generateScript");
    }
    text += QLatin1String("return clip");
    return text;
}

// A factor of 150 gives 1.5; 0 and negative factors give 0.1.
double VyrmAVSScriptGenerator::soxSpeed(int factor)
{
    // The factor is a percentage of the normal speed and SoX's speed effect
    // takes the ratio. SoX refuses a ratio of 0, and one decimal would turn
    // anything below 0.05 into 0.0, so the ratio never goes below 0.1.
    return qMax(factor / 100.0, 0.1);
}
