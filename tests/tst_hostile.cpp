// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Hostile file names end to end: every script kind and the style command run
// through the command-line tool with names holding quotes, separators, line
// breaks, non-ASCII text and very long paths. Each script must hold exactly
// the statements that a plain name gives, its literals must carry the names
// unchanged, and each filter graph must give the names back through
// libavfilter. Bad project files give one error line and exit 2.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace {

// The plain name that every hostile one replaces.
const QString kPlain = QStringLiteral("QplainQ");

// One script line with its literal expressions ("a" + Chr(34) + "b") taken
// out: the skeleton keeps a "$" for each, values holds what each one means.
struct Line
{
    QString skeleton;
    QStringList values;
    // Turns false when a quote never closes; skeleton and values then hold only what came before
    // that expression.
    bool ok = true;
};

// Walks the text once, copying plain characters and folding each run of joined literals into one
// value. For example F("a" + Chr(34) + "b", 5) gives the skeleton F($, 5) and the single value
// a"b. An empty literal still leaves its "$" and an empty value.
Line parseLine(const QString &text)
{
    Line line;
    // The "^" works because atChr() matches against the text from the wanted position on, so a
    // Chr(...) further along the line doesn't count.
    static const QRegularExpression chr(QStringLiteral("^Chr\\((\\d+)\\)"));
    int i = 0;
    const int n = text.size();
    const auto atChr = [&](int at) { return chr.match(text.mid(at)); };
    while (i < n) {
        // The cheap prefix test comes first so that the expression isn't run at every character. A
        // Chr( without a plain decimal number inside stays in the skeleton as ordinary text.
        if (text.at(i) != QLatin1Char('"') &&
            !(QStringView(text).mid(i).startsWith(QLatin1String("Chr(")) && atChr(i).hasMatch())) {
            line.skeleton += text.at(i++);
            continue;
        }
        QString value;
        // Each turn starts on a quote or a matching Chr(...), which both the outer test and the
        // look-ahead below make sure of.
        for (;;) {
            if (text.at(i) == QLatin1Char('"')) {
                const int close = text.indexOf(QLatin1Char('"'), i + 1);
                if (close < 0) {
                    line.ok = false;
                    return line;
                }
                value += text.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const QRegularExpressionMatch m = atChr(i);
                value += QChar(m.captured(1).toInt());
                i += m.capturedLength();
            }
            // Another part joined with " + "?
            int j = i;
            // The look-ahead moves j and leaves i just behind the last part. If no literal follows
            // the "+", as in "a" + x, the loop ends with i unmoved and " + x" goes into the
            // skeleton, so a changed expression still shows up there.
            while (j < n && text.at(j) == QLatin1Char(' '))
                ++j;
            if (j >= n || text.at(j) != QLatin1Char('+'))
                break;
            ++j;
            while (j < n && text.at(j) == QLatin1Char(' '))
                ++j;
            if (j < n && (text.at(j) == QLatin1Char('"') || atChr(j).hasMatch()))
                i = j;
            else
                break;
        }
        line.skeleton += QLatin1Char('$');
        line.values.append(value);
    }
    return line;
}

// Filter name and file name of each movie and subtitles filter of a graph,
// as libavfilter's parser reads them; empty with ok false when it fails.
QStringList graphFiles(const QString &graphText, bool *ok)
{
    AVFilterGraph *graph = avfilter_graph_alloc();
    AVFilterInOut *inputs = nullptr;
    AVFilterInOut *outputs = nullptr;
    // The movie filter opens its picture while the graph is parsed, so a
    // name that its reader would misread fails here.
    const QByteArray text = graphText.toUtf8();
    // On success the graph owns the created filters. The inputs and outputs lists hold the pads
    // left open, belong to the caller and are freed whatever the result.
    const int parsed =
        avfilter_graph_parse_ptr(graph, text.constData(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    QStringList files;
    // A failed parse skips the loop, so the list comes back empty. Otherwise the names keep the
    // order of the filters in the graph, and the caller compares them in that order.
    for (unsigned i = 0; parsed >= 0 && i < graph->nb_filters; ++i) {
        AVFilterContext *ctx = graph->filters[i];
        const QLatin1String name(ctx->filter->name);
        if (name != QLatin1String("movie") && name != QLatin1String("subtitles"))
            continue;
        uint8_t *value = nullptr;
        // The file name is an option of the filter's private data, not of AVFilterContext itself,
        // so the search has to include child objects. av_opt_get() hands over an allocated string,
        // hence the av_free() below, which also takes null.
        if (av_opt_get(ctx, "filename", AV_OPT_SEARCH_CHILDREN, &value) >= 0 && value)
            files << name + QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<char *>(value));
        av_free(value);
    }
    avfilter_graph_free(&graph);
    *ok = parsed >= 0;
    return files;
}

// Watermark pictures get a fresh unique name on every run.
QString normalised(QString value)
{
    // The first alternative takes a bare lower-case UUID, the second one in braces, braces
    // included, so both forms end up as @UUID@. The nested folders of the long path consist of the
    // letter "l", which is no hexadecimal digit, and are never mistaken for one.
    static const QRegularExpression uuid(QStringLiteral(
        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|\\{?[0-9a-f-]{36}\\}?"));
    return value.replace(uuid, QStringLiteral("@UUID@"));
}

using Run = ProgramRun;

// scripts() and styles() pass the media folder as workDir so that bare file names resolve there;
// badProjects() passes full paths and leaves it empty.
Run vyrmavs(const QStringList &args, const QString &workDir = QString())
{
    return runProgram(vyrmavsPath(), args, workDir, 60000);
}

} // namespace

// Qt Test calls initTestCase() first, then each _data() slot ahead of its test, which runs once
// per row. The media is encoded once and kept as bytes; makeSet() writes it out again under the
// names of each row. scripts() and styles() build a plain set and a hostile one and use the plain
// run as the reference, so no expected script is stored anywhere. badProjects() needs no media and
// judges the exit code and error text alone.
class TestHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scripts_data();
    void scripts();
    void styles_data();
    void styles();
    void badProjects_data();
    void badProjects();

private:
    // A folder of media named after fragment, and its project file; returns
    // the folder.
    QString makeSet(const QString &fragment);
    QString folderFor(const QString &fragment) const;
    // Kept out of the slots, because Qt Test would run it as a test of its own.
    void hostileRows();

    // Every folder of the run lies below this one and is deleted with it when the test object goes
    // away.
    QTemporaryDir root;
    // Contents of the generated files, filled by initTestCase() and read only by makeSet()
    // afterwards.
    QByteArray clip, voice, picture;
};

void TestHostile::initTestCase()
{
    QVERIFY(root.isValid());
    // Sets the level for libavfilter inside this process, where graphFiles() parses; the
    // command-line tool runs in a process of its own. Setting VYRM_AVLOG lets the library's errors
    // through when a graph fails to parse.
    av_log_set_level(qEnvironmentVariableIsSet("VYRM_AVLOG") ? AV_LOG_ERROR : AV_LOG_QUIET);
    const QString work = root.filePath(QStringLiteral("gen"));
    QVERIFY(QDir().mkpath(work));
    // Returns a bool instead of checking for itself, since QVERIFY contains a bare return and
    // can't be used in a lambda that gives a value. The folder has to exist by now, as ffmpeg
    // creates none.
    const auto ffmpeg = [&](const QStringList &args, const QString &out) {
        return runProgram(QStringLiteral("ffmpeg"),
                          QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                      QStringLiteral("-y")} +
                              args + QStringList{QDir(work).filePath(out)},
                          QString(), 60000)
                   .exitCode == 0;
    };
    // Both lavfi sources run without end, so -t is what makes ffmpeg stop. Half a second at 10
    // frames per second gives a clip of 5 frames with sound.
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=64x48:rate=10"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine"),
                    QStringLiteral("-t"), QStringLiteral("0.5")},
                   QStringLiteral("clip.mp4")));
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine"), QStringLiteral("-t"), QStringLiteral("0.5")},
                   QStringLiteral("voice.wav")));
    // The colour source is endless too; a single frame ends it and makes one still picture.
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("color=red:size=32x32"), QStringLiteral("-frames:v"),
                    QStringLiteral("1")},
                   QStringLiteral("pic.png")));
    clip = readFile(QDir(work).filePath(QStringLiteral("clip.mp4")));
    voice = readFile(QDir(work).filePath(QStringLiteral("voice.wav")));
    picture = readFile(QDir(work).filePath(QStringLiteral("pic.png")));
    QVERIFY(!clip.isEmpty() && !voice.isEmpty() && !picture.isEmpty());
}

// The fragment becomes part of one path component, so it must not hold a "/". The "d" in front
// keeps the folder's own name from starting with a dash: "-x" gives the folder d-x.
QString TestHostile::folderFor(const QString &fragment) const
{
    if (fragment.startsWith(QLatin1String("long:"))) {
        // Nested folders of 200 bytes each, to a path of about 4,000 bytes.
        QString path = root.path();
        const QString part(200, QLatin1Char('l'));
        // Counts UTF-8 bytes, as path limits do, and adds 201 per turn. From a root of 20 bytes,
        // 18 turns give 3,638 and the 19th gives 3,839, which ends the loop. The path can't pass
        // 3,900 bytes here, which leaves room for the last folder and the file names below Linux's
        // limit of 4,096. Each part also stays below the usual 255 bytes for one name.
        while (path.toUtf8().size() < 3700)
            path += QLatin1Char('/') + part;
        return path + QLatin1String("/d") + fragment.mid(5);
    }
    return root.filePath(QLatin1String("d") + fragment);
}

// Returns an empty string when the folder or the project file can't be made, which callers must
// check. Calling it again for the same fragment rewrites the same files, as happens with the plain
// set on every row.
QString TestHostile::makeSet(const QString &fragment)
{
    // The "long:" mark only selects the nested folders. It is cut off here, so that row's files
    // are called okclip.mp4 and so on.
    const QString name = fragment.startsWith(QLatin1String("long:")) ? fragment.mid(5) : fragment;
    const QString dir = folderFor(fragment);
    // mkpath() makes the media folder and the cache folder in one go. The cache folder carries the
    // name as well, and scripts() builds the same path for --cache-dir.
    if (!QDir().mkpath(dir + QLatin1String("/cache") + name))
        return QString();
    // The name stands at the very start of each file name, so the fragment "-x" gives -xclip.mp4,
    // which looks like an option when passed on its own. The return type is spelt out so that the
    // result is a finished QString even where Qt's string builder is switched on.
    const auto path = [&](const char *base) -> QString {
        return dir + QLatin1Char('/') + name + QLatin1String(base);
    };
    writeFile(path("clip.mp4"), clip);
    writeFile(path("voice.wav"), voice);
    writeFile(path("pic.png"), picture);
    writeFile(path("sub.srt"), "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");

    // Wraps the data in a checked group with one checked item.
    const auto group = [](const QJsonObject &data) {
        return QJsonObject{
            {QStringLiteral("checked"), true},
            {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("checked"), true},
                                                             {QStringLiteral("data"), data}}}}};
    };
    // Two paths enter through the effects of the video item: the subtitle file and a voice file.
    // The text watermark carries no path.
    const QJsonObject videoEffects{
        {QStringLiteral("groups"),
         QJsonObject{
             {QStringLiteral("Subtitle"),
              group({{QStringLiteral("sub_fromfile"), true},
                     {QStringLiteral("sub_url"), path("sub.srt")},
                     {QStringLiteral("sub_use_custom_style"), true},
                     {QStringLiteral("sub_fontname"), QStringLiteral("DejaVu Sans")},
                     {QStringLiteral("sub_fontsize"), 20}})},
             {QStringLiteral("Watermark"), group({{QStringLiteral("kind"), QStringLiteral("text")},
                                                  {QStringLiteral("text"), QStringLiteral("Demo")},
                                                  {QStringLiteral("x"), 0.1},
                                                  {QStringLiteral("y"), 0.8},
                                                  {QStringLiteral("opacity"), 0.5}})},
             {QStringLiteral("Audio"),
              group({{QStringLiteral("fordub"), true},
                     {QStringLiteral("audio_isfile"), true},
                     {QStringLiteral("audio_url"), path("voice.wav")}})}}}};
    const QJsonObject audioEffects{
        {QStringLiteral("audioEffect"),
         QJsonObject{
             {QStringLiteral("name"), QStringLiteral("Audio_Echo")},
             {QStringLiteral("checked"), true},
             {QStringLiteral("data"), QJsonObject{{QStringLiteral("audio_echo_gainin"), 80}}}}}};
    const QJsonObject transition = transitionJson(1000);
    const QJsonObject finalModel{
        {QStringLiteral("groups"),
         QJsonObject{{QStringLiteral("Audio"),
                      group({{QStringLiteral("fordub"), false},
                             {QStringLiteral("audio_isfile"), true},
                             {QStringLiteral("audio_url"), path("voice.wav")}})}}}};
    // Puts each media file where a script may need it: the picture as both marks, head, tail and
    // an item, the voice as an item and in two Audio groups. The order of the items matters,
    // because scripts() picks them by index: 0 is the video, 1 the audio with its echo effect, 2
    // the image. The size in rw and rh repeats the clip's 64x48.
    const QJsonObject project{
        {QStringLiteral("output"), QJsonObject{{QStringLiteral("width"), 640},
                                               {QStringLiteral("height"), 360},
                                               {QStringLiteral("scrollWaterMark"), true},
                                               {QStringLiteral("waterMarkSeconds"), 4},
                                               {QStringLiteral("markFile1"), path("pic.png")},
                                               {QStringLiteral("markFile2"), path("pic.png")},
                                               {QStringLiteral("headImage"), path("pic.png")},
                                               {QStringLiteral("headSeconds"), 2},
                                               {QStringLiteral("tailImage"), path("pic.png")},
                                               {QStringLiteral("tailSeconds"), 2}}},
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("properties"),
                                 QJsonObject{{QStringLiteral("url"), path("clip.mp4")},
                                             {QStringLiteral("type"), QStringLiteral("video")},
                                             {QStringLiteral("useaudio"), true},
                                             {QStringLiteral("rw"), 64},
                                             {QStringLiteral("rh"), 48},
                                             {QStringLiteral("ss"), 0},
                                             {QStringLiteral("t"), 4}}},
                                {QStringLiteral("effects"), videoEffects}},
                    QJsonObject{{QStringLiteral("properties"),
                                 QJsonObject{{QStringLiteral("url"), path("voice.wav")},
                                             {QStringLiteral("type"), QStringLiteral("audio")},
                                             {QStringLiteral("ss"), 0},
                                             {QStringLiteral("t"), 4}}},
                                {QStringLiteral("effects"), audioEffects}},
                    QJsonObject{{QStringLiteral("properties"),
                                 QJsonObject{{QStringLiteral("url"), path("pic.png")},
                                             {QStringLiteral("type"), QStringLiteral("image")},
                                             {QStringLiteral("t"), 3}}}}}},
        {QStringLiteral("joints"), QJsonArray{transition, QJsonValue()}},
        {QStringLiteral("final"), finalModel},
        {QStringLiteral("transitions"),
         QJsonObject{{QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat")}}}};
    if (!writeFile(path("project.json"), QJsonDocument(project).toJson()))
        return QString();
    return dir;
}

// Shared by both _data() slots, so scripts and styles meet the same names. Several rows aim at one
// syntax each: colon, comma, semicolon and brackets separate options, filters, chains and link
// labels in a filter graph, and a quote ends a script literal.
void TestHostile::hostileRows()
{
    QTest::addColumn<QString>("fragment");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("apostrophe") << QStringLiteral("Tom's");
    QTest::newRow("colon") << QStringLiteral("a:b");
    QTest::newRow("comma") << QStringLiteral("a,b");
    QTest::newRow("semicolon") << QStringLiteral("a;b");
    QTest::newRow("brackets") << QStringLiteral("[in]x[out]");
    // As a folder this name ends in a backslash right before the "/", and as a cache folder it
    // ends the whole argument with one.
    QTest::newRow("backslash") << QStringLiteral("a\\b\\");
    // "%1" is a place marker for QString::arg() and "%s" one for printf, so a name used as a
    // format string would come out changed.
    QTest::newRow("percent") << QStringLiteral("100%1%s");
    // Written raw into a script, this would split one statement into two lines.
    QTest::newRow("line feed") << QStringLiteral("a\nb");
    QTest::newRow("carriage return") << QStringLiteral("a\rb");
    QTest::newRow("leading dash") << QStringLiteral("-x");
    QTest::newRow("all at once") << QStringLiteral("-\"'[a]:b,c;d\\e%f\ng\rh");
    QTest::newRow("japanese") << QStringLiteral("日本語の名前");
    QTest::newRow("arabic") << QStringLiteral("اسم عربي");
    // These characters lie outside the basic plane and take two UTF-16 units each, so code that
    // works on single units can break them.
    QTest::newRow("emoji") << QStringLiteral("🎬🎞️");
    QTest::newRow("4000-byte path") << QStringLiteral("long:ok");
}

void TestHostile::scripts_data()
{
    // Each row runs every script command.
    hostileRows();
}

// Runs each command on the plain and the hostile set and compares the two scripts line by line:
// first the skeletons, then the literals, with the plain names swapped for the hostile ones.
void TestHostile::scripts()
{
    QFETCH(QString, fragment);
    const QString plainDir = makeSet(kPlain);
    const QString dir = makeSet(fragment);
    QVERIFY(!plainDir.isEmpty() && !dir.isEmpty());
    const QString name = fragment.startsWith(QLatin1String("long:")) ? fragment.mid(5) : fragment;
    // Equal to plainDir, and used below to swap the folder as a whole.
    const QString longPlain = folderFor(kPlain);

    const QList<QStringList> commands{
        {QStringLiteral("timeline"), QStringLiteral("--type"), QStringLiteral("full")},
        {QStringLiteral("timeline"), QStringLiteral("--type"), QStringLiteral("transition")},
        {QStringLiteral("timeline"), QStringLiteral("--type"), QStringLiteral("transition-plain")},
        {QStringLiteral("timeline"), QStringLiteral("--type"), QStringLiteral("plain")},
        {QStringLiteral("timeline"), QStringLiteral("--type"), QStringLiteral("item-effects")},
        {QStringLiteral("segment"), QStringLiteral("--item"), QStringLiteral("0"),
         QStringLiteral("--head-ms"), QStringLiteral("500"), QStringLiteral("--tail-ms"),
         QStringLiteral("250")},
        {QStringLiteral("direct"), QStringLiteral("--item"), QStringLiteral("0")},
        {QStringLiteral("direct"), QStringLiteral("--item"), QStringLiteral("1")},
        {QStringLiteral("direct"), QStringLiteral("--item"), QStringLiteral("2")},
        {QStringLiteral("audio-effect"), QStringLiteral("--item"), QStringLiteral("1")}};

    for (const QStringList &command : commands) {
        const QString what = command.join(QLatin1Char(' '));
        // Relative names from inside the folder: a leading "-" must not
        // read as an option.
        const auto runIn = [&](const QString &d, const QString &n) {
            // The output name may start with a dash too, but it stands as the value of -o; the
            // project name needs the "--" before it. Every command writes the same out.avs, so the
            // script has to be read before the next command runs.
            const QStringList args =
                QStringList{command.first()} + command.mid(1) +
                QStringList{QStringLiteral("-o"),          n + QLatin1String("out.avs"),
                            QStringLiteral("--cache-dir"), d + QLatin1String("/cache") + n,
                            QStringLiteral("--"),          n + QLatin1String("project.json")};
            return vyrmavs(args, d);
        };
        const Run plain = runIn(plainDir, kPlain);
        const Run hostile = runIn(dir, name);
        QVERIFY2(!hostile.crashed, qPrintable(what));
        QVERIFY2(hostile.exitCode == plain.exitCode,
                 qPrintable(QStringLiteral("%1: exit %2, plain name %3: %4")
                                .arg(what)
                                .arg(hostile.exitCode)
                                .arg(plain.exitCode)
                                .arg(QString::fromUtf8(hostile.err))));

        const QStringList plainLines =
            QString::fromUtf8(
                readFile(plainDir + QLatin1Char('/') + kPlain + QLatin1String("out.avs")))
                .split(QLatin1Char('\n'));
        const QStringList lines =
            QString::fromUtf8(readFile(dir + QLatin1Char('/') + name + QLatin1String("out.avs")))
                .split(QLatin1Char('\n'));
        // Splitting an empty text still gives one empty line, so two missing scripts would
        // otherwise agree with each other.
        QVERIFY2(plainLines.size() > 2, qPrintable(what));
        // Catches a line feed that reached the script unescaped, and makes the shared index into
        // plainLines valid in the loop below.
        QVERIFY2(lines.size() == plainLines.size(),
                 qPrintable(QStringLiteral("%1: %2 lines, plain name %3")
                                .arg(what)
                                .arg(lines.size())
                                .arg(plainLines.size())));
        int graphs = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const Line p = parseLine(plainLines.at(i));
            const Line h = parseLine(lines.at(i));
            // The script line goes in last. A later arg() in the chain would take the "%1" of the
            // percent row for a place marker of its own.
            const QString where =
                QStringLiteral("%1, line %2: %3").arg(what).arg(i + 1).arg(lines.at(i));
            // A name a"b written once without escaping, as in F("a"b"), leaves an odd quote that
            // never closes and fails here.
            QVERIFY2(p.ok && h.ok, qPrintable(where));
            // Finds the case where the stray quotes pair up. With the name in folder and file,
            // F("/da"b/a"bclip.mp4") reads as F($b/a$), while the plain name gives F($).
            QVERIFY2(h.skeleton == p.skeleton, qPrintable(where));
            for (int v = 0; v < h.values.size(); ++v) {
                QString expected = p.values.at(v);
                // The order matters for the long path: its folder isn't the plain one with another
                // name in it, so the whole folder has to be swapped before the name. The other way
                // round, dQplainQ would become dok directly below the root, and the folder would
                // no longer match.
                expected.replace(longPlain, dir).replace(kPlain, name);
                // Only the first literal of the line can be the graph; further ones go through the
                // plain comparison. Graph texts can't be compared after a swap, because a hostile
                // name is escaped there and a plain one isn't.
                if (v == 0 && h.skeleton.contains(QLatin1String("ffilter($"))) {
                    // The graph escapes names its own way: compare what
                    // libavfilter reads from it.
                    bool okPlain = false, okHostile = false;
                    // Both graphs are parsed as they were written, and the names are swapped only
                    // in what comes back. The media of both sets must still be on disk, since the
                    // movie filter opens its picture.
                    QStringList want = graphFiles(p.values.at(v), &okPlain);
                    const QStringList got = graphFiles(h.values.at(v), &okHostile);
                    QVERIFY2(okPlain && okHostile, qPrintable(where));
                    for (QString &w : want)
                        w = normalised(w.replace(longPlain, dir).replace(kPlain, name));
                    QStringList gotNormalised;
                    for (const QString &g : got)
                        gotNormalised << normalised(g);
                    QCOMPARE(gotNormalised, want);
                    ++graphs;
                } else if (expected.endsWith(QLatin1String(".ffindex"))) {
                    // Index names are a hash of the source, not the source.
                    QVERIFY2(h.values.at(v).startsWith(dir + QLatin1String("/cache") + name),
                             qPrintable(where));
                } else {
                    // Both sides are normalised, as each run invents its own picture names.
                    QCOMPARE(normalised(h.values.at(v)), normalised(expected));
                }
            }
        }
        // Without this count, a change in how the script calls ffilter would quietly turn the
        // graph comparison off. Only the full timeline has to contain a graph.
        if (what.startsWith(QLatin1String("timeline --type full")))
            QVERIFY2(graphs > 0, "no filter graph was checked");
    }
}

void TestHostile::styles_data()
{
    hostileRows();
}

// Here the plain run is a direct reference: the style files must match byte for byte, with no
// names to swap.
void TestHostile::styles()
{
    QFETCH(QString, fragment);
    const QString plainDir = makeSet(kPlain);
    const QString dir = makeSet(fragment);
    QVERIFY(!plainDir.isEmpty() && !dir.isEmpty());
    const QString name = fragment.startsWith(QLatin1String("long:")) ? fragment.mid(5) : fragment;
    // The script's 1920x1080 differs from the 1280x720 given to --size. Its style has just the
    // four fields that its Format line announces.
    const QByteArray ass = "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n"
                           "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour\n"
                           "Style: Default,Arial,48,&H00FFFFFF\n\n[Events]\n"
                           "Format: Layer, Start, End, Style, Text\n"
                           "Dialogue: 0,0:00:00.00,0:00:01.00,Default,Hi\n";
    // makeSet() writes the .srt file only, so the .ass script is added to both folders here.
    for (const QString &d : {plainDir, dir}) {
        const QString n = d == plainDir ? kPlain : name;
        QVERIFY(writeFile(d + QLatin1Char('/') + n + QLatin1String("script.ass"), ass));
    }
    for (const char *kind : {"sub.srt", "script.ass"}) {
        // A style file's name must begin with its subtitle's.
        const auto runIn = [&](const QString &d, const QString &n) {
            return vyrmavs({QStringLiteral("style"), QStringLiteral("-o"),
                            n + QLatin1String(kind) + QLatin1String(".style"),
                            QStringLiteral("--size"), QStringLiteral("1280x720"),
                            QStringLiteral("--font"), QStringLiteral("DejaVu Sans"),
                            QStringLiteral("--"), n + QLatin1String(kind)},
                           d);
        };
        // The output name puts .style behind the full subtitle name, giving -xsub.srt.style for
        // "-x".
        const Run plain = runIn(plainDir, kPlain);
        const Run hostile = runIn(dir, name);
        QVERIFY2(!hostile.crashed, kind);
        QVERIFY2(plain.exitCode == 0, plain.err.constData());
        QVERIFY2(hostile.exitCode == 0, hostile.err.constData());
        // The output does not depend on the file names at all.
        const QByteArray expected = readFile(plainDir + QLatin1Char('/') + kPlain +
                                             QLatin1String(kind) + QLatin1String(".style"));
        const QByteArray got =
            readFile(dir + QLatin1Char('/') + name + QLatin1String(kind) + QLatin1String(".style"));
        // Two empty results would pass the comparison that follows.
        QVERIFY2(!got.isEmpty(), kind);
        QCOMPARE(got, expected);
    }
}

void TestHostile::badProjects_data()
{
    QTest::addColumn<QByteArray>("json");
    const QByteArray good =
        R"({"output": {"width": 640}, "items": [{"properties": {"url": "/m/a.mp4", "type": "video"}}]})";
    // No cut leaves a complete document, as the outer brace closes with the last byte. 0 gives an
    // empty file, 10 stops after the first colon, 25 after the finished output object, 40 inside
    // the key "properties" and 60 before the value of url. The cast gives all the numbers in the
    // list one type.
    for (int cut : {0, 1, 10, 25, 40, 60, int(good.size()) - 1})
        QTest::addRow("truncated at %d", cut) << good.left(cut);
    // The brackets balance, so depth is the strain here and not a syntax error; the next row puts
    // the same under a key that projects do use.
    QTest::newRow("deeply nested arrays") << QByteArray(100000, '[') + QByteArray(100000, ']');
    QTest::newRow("deeply nested under a key")
        << QByteArray(R"({"items": [{"properties": {"url": )") + QByteArray(5000, '[') +
               QByteArray(5000, ']') + "}}]}";
    QByteArray huge = R"({"items": [)";
    const QByteArray item = R"({"properties": {"url": "/m/a.mp4", "type": "video"}},)";
    // At 53 bytes per item this takes more than 330,000 of them. Each is well formed, and the last
    // comma is cut off below, so size is the only unusual thing about the text.
    while (huge.size() < 17 * 1024 * 1024)
        huge += item;
    huge.chop(1);
    huge += "]}";
    QTest::newRow("huge") << huge;
    // The length is given because the text starts with a NUL, where a plain C string would end.
    // The 12 bytes take in the literal's closing NUL as well.
    QTest::newRow("not json") << QByteArray("\x00\xff\xfe garbage", 12);
    QTest::newRow("array at top") << QByteArray("[1, 2]");
    // From here on the text is valid JSON, so it passes a parser and has to be refused for what it
    // holds.
    QTest::newRow("width as text") << QByteArray(R"({"output": {"width": "wide"}})");
    QTest::newRow("items as object") << QByteArray(R"({"items": {}})");
    QTest::newRow("properties as number") << QByteArray(R"({"items": [{"properties": 5}]})");
    QTest::newRow("url as array") << QByteArray(R"({"items": [{"properties": {"url": []}}]})");
    QTest::newRow("joints as text") << QByteArray(R"({"joints": "cut"})");
    QTest::newRow("checked as number")
        << QByteArray(R"({"final": {"groups": {"Crop": {"checked": 3}}}})");
    // The doubled backslashes leave JSON escapes in the text, so the key holds real line breaks
    // once it is decoded. An error that quotes it unescaped would run over several lines.
    QTest::newRow("unknown key with a line break") << QByteArray("{\"a\\nb\\rc\": 1}");
    // Fits a double but no integer type, so it has to be checked before any conversion.
    QTest::newRow("width out of range") << QByteArray(R"({"output": {"width": 1e300}})");
    // The item is there so that the project isn't merely empty.
    QTest::newRow("width 0") << QByteArray(R"({"output": {"width": 0}, "items": [{}]})");
    // The raw string keeps the escape for the JSON parser, which turns it into a NUL inside the
    // name. A C function would see only "/m/a".
    QTest::newRow("NUL in a name")
        << QByteArray(R"({"items": [{"properties": {"url": "/m/a\u0000.mp4", "type": "video"}}]})");
    // Half of a surrogate pair has no valid UTF-8 form, so no file name can be made from it.
    QTest::newRow("lone surrogate in a name")
        << QByteArray(R"({"items": [{"properties": {"url": "/m/\ud800.mp4", "type": "video"}}]})");
}

// Each project goes through two commands, and both must refuse it with exit code 2, also where it
// has no item 0 for the segment command to pick.
void TestHostile::badProjects()
{
    QFETCH(QByteArray, json);
    const QString path = root.filePath(QStringLiteral("bad.json"));
    QVERIFY(writeFile(path, json));
    for (const QStringList &command :
         {QStringList{QStringLiteral("timeline")},
          QStringList{QStringLiteral("segment"), QStringLiteral("--item"), QStringLiteral("0")}}) {
        const Run r = vyrmavs(command + QStringList{path, QStringLiteral("-o"),
                                                    root.filePath(QStringLiteral("bad.avs"))});
        QVERIFY2(!r.crashed, qPrintable(command.first()));
        QVERIFY2(r.exitCode == 2, qPrintable(QStringLiteral("%1: exit %2: %3")
                                                 .arg(command.first())
                                                 .arg(r.exitCode)
                                                 .arg(QString::fromUtf8(r.err))));
        // Exactly one line feed, at the end, with text before it. The upper limit keeps a huge or
        // deeply nested project from being echoed in the message, and the failure text is cut for
        // the same reason.
        QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1 && r.err.size() > 1 &&
                     r.err.size() < 1000,
                 r.err.left(2000).constData());
    }
}

VYRM_TEST_MAIN(QCoreApplication, TestHostile)
#include "tst_hostile.moc"
