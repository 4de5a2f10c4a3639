// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "vyrmcommandline.h"

#include "vyrmassgenerator.h"
#include "vyrmassresampler.h"
#include "vyrmfontweight.h"

#include <QRegularExpression>

#include <climits>
#include <cstdio>

namespace {
// Gives a subtitle file a style, or resamples a script for another video size. runStyle fills one
// StyleRequest from the arguments, has the combination checked, and passes the request to
// resample() or restyle(). Parsing and checking share one convention: kRunJob means go on, and any
// other value is the exit code to return at once. While parsing, the request also remembers which
// options belong to just one of the two jobs, so that checkRequest can refuse a mix whatever order
// they were typed in.
const char kHelp[] =
    "usage: vyrmavs style SUBTITLE -o OUT [--size WxH] [--font FAMILY] [--point-size P]\n"
    "                     [--weight W | --bold] [--italic] [--underline] [--strikeout]\n"
    "                     [--color #rrggbb] [--alpha 0-255] [--margin-v N]\n"
    "       vyrmavs style SUBTITLE -o OUT --size WxH --resample [--source-video WxH]\n"
    "                     [--aspect stretch|borders] [--no-layout-res]\n"
    "\n"
    "Gives a subtitle file a style as ASS text. For SRT/SUB subtitles OUT is a\n"
    "style file whose name begins with SUBTITLE and ends in \".style\"; for\n"
    "ASS/SSA scripts OUT is a copy rewritten for the play resolution, with font\n"
    "sizes scaled from the script's own PlayResX. Other files: nothing is written.\n"
    "\n"
    "  -o, --output OUT  the file to write\n"
    "  --size WxH        play resolution of the video, 1x1 to 65536x65536 (default:\n"
    "                    none: an ASS/SSA copy keeps the script's own PlayResX and\n"
    "                    PlayResY and its font sizes; a style file gets no PlayRes\n"
    "                    lines, so the renderer's default applies)\n"
    "  --font FAMILY     font family; the style takes it up to its first comma\n"
    "                    (default: Arial)\n"
    "  --point-size P    font point size, 1 to 65536 (default: 12)\n"
    "  --weight W        font weight 0-99; 58 or more is bold (default: 50)\n"
    "  --bold            weight 75\n"
    "  --italic, --underline, --strikeout\n"
    "  --color #rrggbb   primary colour (default: #ffffff)\n"
    "  --alpha A         its opacity, 0 transparent to 255 opaque (default: 255)\n"
    "  --margin-v N      vertical margin in script pixels (default: 0)\n"
    "\n"
    "With --resample an ASS/SSA script is resampled for an output video of --size\n"
    "instead: positions, clips, drawings, margins, font sizes, borders and the\n"
    "rest follow the new size, so that it looks the same burned in (no font\n"
    "options then).\n"
    "  --source-video WxH  storage size of the video the script was made for\n"
    "                      (default: the script's LayoutRes, else its PlayRes)\n"
    "  --aspect MODE       another aspect ratio: stretch the picture (default) or\n"
    "                      keep it between borders\n"
    "  --no-layout-res     fold the video's scale into the values instead of\n"
    "                      writing LayoutResX/LayoutResY\n"
    "\n"
    "exit codes: 0 written (or nothing to do), 1 refused, not written, or an ASS/SSA\n"
    "            script without a styles section (see the log), 2 bad usage\n"
    "\n"
    "example:\n"
    "  vyrmavs style movie.srt -o movie.srt.style --size 1280x720 --font Arial \\\n"
    "      --point-size 12 --bold --color #ffff00 --alpha 200 --margin-v 20\n"
    "  vyrmavs style signs.ass -o signs-720p.ass --size 1280x720 --resample\n";

// A failed job: both files and the library's cause.
int jobFailed(const VyrmCommandLine &cli, const QString &source, const QString &output)
{
    // For movie.srt and movie.srt.style the line begins "movie.srt -> movie.srt.style: ", followed
    // by the library's cause and the log's path.
    return cli.error(source + QLatin1String(" -> ") + output + QLatin1String(": ") +
                         VyrmCommandLine::libraryFailure() + QLatin1String("; see the log ") +
                         VyrmCommandLine::logFilePath(),
                     Command::JobFailed);
}

// Reads a decimal number within minimum and maximum, both included. *value is written only on
// success, so a caller's default survives a refused text.
bool parseInt(const QString &text, int minimum, int maximum, int *value)
{
    // toInt() clears ok for text that is no number and also for one too large for an int. A caller
    // that passes INT_MIN and INT_MAX therefore still gets overflow refused. Base 10 is explicit,
    // so "010" is ten and "0x10" is refused.
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (!ok || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

// Larger than any video frame, and small enough that a font size scaled to
// it cannot overflow.
constexpr int kMaxSide = 65536;

// Splits text such as "1280x720" into 1280 and 720 and checks each side on its own. "0x720" has
// the right form but fails the minimum of 1, and "70000x720" fails kMaxSide. *size is set only
// when both sides pass.
bool parseSize(const QString &text, QSize *size)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = form.match(text);
    int width = 0;
    int height = 0;
    if (!m.hasMatch() || !parseInt(m.captured(1), 1, kMaxSide, &width) ||
        !parseInt(m.captured(2), 1, kMaxSide, &height))
        return false;
    *size = QSize(width, height);
    return true;
}

// Hands all settings to the resampler before the call that does the work. Without --source-video,
// sourceVideo is still a default QSize, which is invalid; the help describes the fallback to the
// script's LayoutRes or PlayRes.
int resample(const VyrmCommandLine &cli, const QString &source, const QString &output, QSize size,
             QSize sourceVideo, VyrmASSResampler::AspectMode aspect, bool layoutRes)
{
    VyrmASSResampler resampler;
    resampler.setSourceVideoSize(sourceVideo);
    resampler.setAspectMode(aspect);
    resampler.setLayoutResMode(layoutRes);
    if (resampler.resample(source, output, size))
        return Command::Ok;
    return jobFailed(cli, source, output);
}

// What the options of one style command ask for.
struct StyleRequest
{
    QString source;
    QString output;
    // A default QSize is -1x-1, so isEmpty() tells "not given" from every size that parseSize
    // accepts.
    QSize size;
    QFont font{QStringLiteral("Arial"), 12};
    QColor colour{Qt::white};
    // Opacity is kept apart from the colour, because --color takes exactly six hex digits and so
    // has no place for it.
    int alpha = 255;
    int marginV = 0;
    // The font alone could not tell whether --weight or --bold set its weight. These two flags let
    // checkRequest refuse the pair.
    bool weightGiven = false;
    bool boldGiven = false;
    bool resampling = false;
    bool layoutRes = true;
    QSize sourceVideo;
    VyrmASSResampler::AspectMode aspect = VyrmASSResampler::Stretch;
    // Options of one job that the other job does not take.
    QString styleOption;
    // Each of the two holds the last option noted, with its dashes, for use in the error message;
    // empty means none was given.
    QString resampleOption;
};

// parseStyleArgs's result when the job is to run.
constexpr int kRunJob = VyrmCommandLine::Run;

// The options that take no value; false when arg is none of them.
bool takeFlag(const QString &arg, StyleRequest &r)
{
    if (arg == QLatin1String("--bold")) {
        r.boldGiven = true;
        r.font.setWeight(QFont::Bold);
    } else if (arg == QLatin1String("--italic")) {
        r.font.setItalic(true);
    } else if (arg == QLatin1String("--underline")) {
        r.font.setUnderline(true);
    } else if (arg == QLatin1String("--strikeout")) {
        r.font.setStrikeOut(true);
    } else {
        // parseStyleArgs does not look at this result: it deals with --resample and
        // --no-layout-res itself, which leaves just the four flags above.
        return false;
    }
    return true;
}

// One option with its value; kRunJob when taken, else the usage error's code.
int takeValue(const VyrmCommandLine &cli, const QString &arg, const QString &value, StyleRequest &r)
{
    // Produces, for example, "bad --alpha '300': expected an opacity 0-255". The arg() call with
    // three arguments fills the markers in one pass, so a "%3" inside the user's value stays plain
    // text.
    const auto bad = [&](const char *expected) {
        return cli.error(
            QStringLiteral("bad %1 '%2': expected %3").arg(arg, value, QLatin1String(expected)),
            Command::BadUsage);
    };
    if (arg == QLatin1String("--output")) {
        r.output = value;
    } else if (arg == QLatin1String("--size")) {
        if (!parseSize(value, &r.size))
            return bad("WxH from 1x1 to 65536x65536, such as 1280x720");
    } else if (arg == QLatin1String("--source-video")) {
        if (!parseSize(value, &r.sourceVideo))
            return bad("WxH from 1x1 to 65536x65536, such as 720x480");
    } else if (arg == QLatin1String("--aspect")) {
        // "stretch" has nothing to set: the request starts as Stretch, and parseStyleArgs takes
        // each option once. Other words are usage errors.
        if (value == QLatin1String("borders"))
            r.aspect = VyrmASSResampler::AddBorders;
        else if (value != QLatin1String("stretch"))
            return bad("stretch or borders");
    } else if (arg == QLatin1String("--font")) {
        r.font.setFamily(value);
    } else if (arg == QLatin1String("--point-size")) {
        int points = 0;
        // Larger, its glyphs could not fit any frame, and the style file's
        // twice the size would not fit a renderer's int.
        if (!parseInt(value, 1, kMaxSide, &points))
            return bad("a whole number of points from 1 to 65536");
        r.font.setPointSize(points);
    } else if (arg == QLatin1String("--weight")) {
        int weight = 0;
        if (!parseInt(value, 0, 99, &weight))
            return bad("a font weight 0-99");
        r.weightGiven = true;
        // The option's scale is 0 to 99, while QFont's own scale differs between Qt 5 and Qt 6, so
        // the number goes through the helper and not straight to setWeight().
        VyrmFontWeight::set(r.font, weight);
    } else if (arg == QLatin1String("--color")) {
        // QColor would also take names such as "red" and forms with an alpha part such as
        // "#80ffff00". The pattern admits six hex digits only.
        static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!form.match(value).hasMatch())
            return bad("#rrggbb");
        r.colour = QColor(value);
    } else if (arg == QLatin1String("--alpha")) {
        if (!parseInt(value, 0, 255, &r.alpha))
            return bad("an opacity 0-255");
    } else if (!parseInt(value, INT_MIN, INT_MAX, &r.marginV)) {
        // The last branch tests no name. Of the options parseStyleArgs registers only --margin-v
        // gets this far; a new option with a value needs a branch of its own above, or it would be
        // read as the margin. Negative margins are accepted.
        return bad("a whole number of pixels");
    }
    return kRunJob;
}

// Remembers an option that belongs to one of the two jobs only.
void noteJobOption(const QString &arg, StyleRequest &r)
{
    // Both jobs use the output and the size, and --resample is the switch between them, so none of
    // the three counts against either job.
    if (arg == QLatin1String("--output") || arg == QLatin1String("--size") ||
        arg == QLatin1String("--resample"))
        return;
    // What is not named here counts as a styling option. A new option meant for both jobs has to
    // join the early return above, or --resample would refuse it.
    if (arg == QLatin1String("--source-video") || arg == QLatin1String("--aspect") ||
        arg == QLatin1String("--no-layout-res"))
        r.resampleOption = arg;
    else
        r.styleOption = arg;
}

// Reads the arguments into r; kRunJob, or the exit code after --help or a
// usage error.
int parseStyleArgs(VyrmCommandLine &cli, const QStringList &args, StyleRequest &r)
{
    // The first name of each is the one the request is read by.
    const QList<QCommandLineOption> withValue = {
        {{QStringLiteral("output"), QStringLiteral("o")}, QString(), QStringLiteral("OUT")},
        {QStringLiteral("size"), QString(), QStringLiteral("WxH")},
        {QStringLiteral("font"), QString(), QStringLiteral("FAMILY")},
        {QStringLiteral("point-size"), QString(), QStringLiteral("P")},
        {QStringLiteral("weight"), QString(), QStringLiteral("W")},
        {QStringLiteral("color"), QString(), QStringLiteral("#rrggbb")},
        {QStringLiteral("alpha"), QString(), QStringLiteral("A")},
        {QStringLiteral("margin-v"), QString(), QStringLiteral("N")},
        {QStringLiteral("source-video"), QString(), QStringLiteral("WxH")},
        {QStringLiteral("aspect"), QString(), QStringLiteral("MODE")}};
    const QList<QCommandLineOption> flags = {QCommandLineOption(QStringLiteral("bold")),
                                             QCommandLineOption(QStringLiteral("italic")),
                                             QCommandLineOption(QStringLiteral("underline")),
                                             QCommandLineOption(QStringLiteral("strikeout")),
                                             QCommandLineOption(QStringLiteral("resample")),
                                             QCommandLineOption(QStringLiteral("no-layout-res"))};
    // The parser must know the options before parse() sees the arguments.
    cli.parser.addOptions(withValue + flags);
    const int code = cli.parse(args);
    if (code != kRunJob)
        return code;
    r.source = cli.positional();
    // Flags are handled before options with values, each in the order of its list and not of the
    // command line. The last one noted is the one an error names: with --bold and --font Arial,
    // --resample complains about --font.
    for (const QCommandLineOption &option : flags) {
        if (!cli.parser.isSet(option))
            continue;
        // The request is read by long names, so -o arrives here under its first name, as
        // "--output".
        const QString arg = QLatin1String("--") + option.names().constFirst();
        noteJobOption(arg, r);
        if (arg == QLatin1String("--resample"))
            r.resampling = true;
        else if (arg == QLatin1String("--no-layout-res"))
            r.layoutRes = false;
        else
            takeFlag(arg, r);
    }
    for (const QCommandLineOption &option : withValue) {
        if (!cli.parser.isSet(option))
            continue;
        const QString arg = QLatin1String("--") + option.names().constFirst();
        noteJobOption(arg, r);
        // value() gives the last value when an option is repeated: with --size 640x480 --size
        // 1280x720 only 1280x720 is read and checked.
        const int taken = takeValue(cli, arg, cli.parser.value(option), r);
        // The first bad value ends the parsing, so at most one is reported. With a bad --size and
        // a bad --alpha it is --size, which comes earlier in the list.
        if (taken != kRunJob)
            return taken;
    }
    return kRunJob;
}

// The usage errors of the options taken together; kRunJob when there are none.
int checkRequest(const VyrmCommandLine &cli, const StyleRequest &r)
{
    // These tests need the whole request, which is why they wait until parsing is done; the first
    // that applies decides the message.
    const auto usageError = [&cli](const QString &message) {
        return cli.error(message, Command::BadUsage);
    };
    if (r.weightGiven && r.boldGiven)
        return usageError(QStringLiteral("--weight and --bold exclude each other"));
    // Catches a missing -o as well as one given an empty value.
    if (r.output.isEmpty())
        return usageError(QStringLiteral("-o OUT is required (see --help)"));
    // Styling is the job unless --resample is given, so an option such as --aspect would otherwise
    // be ignored without a word.
    if (!r.resampling && !r.resampleOption.isEmpty())
        return usageError(QStringLiteral("%1 needs --resample").arg(r.resampleOption));
    if (r.resampling && !r.styleOption.isEmpty())
        return usageError(QStringLiteral("--resample takes no %1").arg(r.styleOption));
    // A size that was given has passed parseSize and is at least 1x1, so an empty one here means
    // that --size is missing. Styling can do without it, resampling cannot.
    if (r.resampling && r.size.isEmpty())
        return usageError(QStringLiteral("--resample needs --size WxH of 1x1 or more"));
    return kRunJob;
}

// Uses the styling half of the request. The size may still be the invalid default, in which case,
// as the help says, a style file gets no PlayRes lines.
int restyle(const VyrmCommandLine &cli, const StyleRequest &r)
{
    VyrmASSGenerator generator;
    if (generator.generateScript(r.source, r.output, r.size, r.font, r.colour, r.alpha, r.marginV))
        return Command::Ok;
    return jobFailed(cli, r.source, r.output);
}

int runStyle(const QStringList &args)
{
    VyrmCommandLine cli("style", kHelp, "subtitle file");
    StyleRequest r;
    // done carries either kRunJob or the final exit code. checkRequest runs only on a request that
    // was read completely, so --help or a bad value returns before it can add a second error.
    int done = parseStyleArgs(cli, args, r);
    if (done == kRunJob)
        done = checkRequest(cli, r);
    if (done != kRunJob)
        return done;
    // checkRequest has made sure by now that a resampling request has a size and no styling
    // options.
    if (r.resampling)
        return resample(cli, r.source, r.output, r.size, r.sourceVideo, r.aspect, r.layoutRes);
    return restyle(cli, r);
}

// QFont and QColor only hold values here, which needs no GUI application.
const Command::Registration registration(Command{
    "style", "give a subtitle file a style as ASS text", false, runStyle});
} // namespace
