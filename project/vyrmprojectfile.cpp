// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmprojectfile.h"

#include "vyreffectmodeljson.h"
#include "vyrjsonreader.h"
#include "vyrpref.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <vector>

namespace {
// The text of the string token that starts at text[i] (a quote), decoded;
// i is left after its closing quote. The text is known to be valid JSON.
QString stringToken(const QByteArray &text, int &i)
{
    const int start = i++;
    bool escaped = false;
    while (i < text.size() && text.at(i) != '"') {
        if (text.at(i) == '\\') {
            escaped = true;
            ++i;
        }
        ++i;
    }
    ++i;
    const QByteArray token = text.mid(start, i - start);
    // Without a backslash the bytes between the quotes are already the text, so the second parse
    // below is kept for tokens with escapes. The length drops by 2 for the two quotes.
    if (!escaped)
        return QString::fromUtf8(token.constData() + 1, token.size() - 2);
    // The document reader decodes the escapes.
    return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
}

// Walks the value depth first and appends each string it meets, repeats included; numbers, bools
// and nulls add nothing. Object keys are not collected, so of the transition table only the file
// names appear.
void collectTexts(const QJsonValue &value, QStringList *out)
{
    if (value.isString()) {
        out->append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectTexts(v, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectTexts(it.value(), out);
    }
}

// The JSON path of the first key that appears twice in one object, which
// the document reader would take silently (the last one wins); empty when
// there is none. The text is known to be valid JSON.
QString duplicateKeyPath(const QByteArray &text, QString *key)
{
    // An object or array still open at the scan position. path is its own place in the document;
    // lastKey (in an object) or element (in an array) tells which child the scan is in. keys
    // belongs to this one object, so the same name in a sibling or nested object is no duplicate.
    struct Container
    {
        bool object = false;
        QString path;
        int element = 0;
        QString lastKey;
        QSet<QString> keys;
    };
    std::vector<Container> open;
    // Path of the value about to start, taken from the innermost open container; the outermost
    // value has the empty path.
    const auto childPath = [&]() -> QString {
        if (open.empty())
            return QString();
        const Container &c = open.back();
        return c.object ? VyrJsonReader::member(c.path, c.lastKey)
                        : VyrJsonReader::element(c.path, c.element);
    };
    // The scan works on the bytes because the parsed tree has already dropped the repeated key.
    // For {"items":[{"a":1,"a":2}]} it opens the top object, the array at items and the object at
    // items[0]; the second a is already in the keys of that last object, so items[0].a is
    // returned.
    for (int i = 0; i < text.size();) {
        const char c = text.at(i);
        if (c == '{' || c == '[') {
            Container next;
            next.object = c == '{';
            // childPath looks at the innermost open container, so it must run before the push
            // makes the new one innermost.
            next.path = childPath();
            open.push_back(next);
            ++i;
        } else if (c == '}' || c == ']') {
            open.pop_back();
            ++i;
        } else if (c == ',') {
            // Only arrays count commas; in an object the next key replaces lastKey. A comma inside
            // a string never gets here, because stringToken consumes the whole string.
            if (!open.empty() && !open.back().object)
                ++open.back().element;
            ++i;
        } else if (c == '"') {
            const QString s = stringToken(text, i);
            // A string is a key only when a colon follows it, possibly after white space. j looks
            // ahead for that colon while i stays right behind the string.
            int j = i;
            while (j < text.size() && (text.at(j) == ' ' || text.at(j) == '\t' ||
                                       text.at(j) == '\n' || text.at(j) == '\r'))
                ++j;
            if (j < text.size() && text.at(j) == ':' && !open.empty() && open.back().object) {
                Container &object = open.back();
                object.lastKey = s;
                if (object.keys.contains(s)) {
                    *key = s;
                    return VyrJsonReader::member(object.path, s);
                }
                object.keys.insert(s);
            }
        } else {
            ++i;
        }
    }
    return QString();
}

// Reads an object of plain values, each checked under its own path. On a fault out keeps the
// members read before it; the callers pass maps of a local item that is then dropped.
bool readScalarMap(VyrJsonReader &json, const QJsonValue &value, const QString &path,
                   QMap<QString, QVariant> *out)
{
    QJsonObject object;
    if (!json.object(value, path, &object))
        return false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QVariant v;
        if (!json.toScalar(it.value(), VyrJsonReader::member(path, it.key()), &v))
            return false;
        out->insert(it.key(), v);
    }
    return true;
}

// The helpers below count a missing key as success and leave its field alone, so the defaults
// loadJson put into the settings stand. Values go straight into info as they are read.
bool readOutput(VyrJsonReader &json, const QJsonValue &value, VideoAudioInfo &info)
{
    const QString path = QStringLiteral("output");
    QJsonObject o;
    if (!json.object(value, path, &o) ||
        !json.onlyKeys(o, path, {"width",       "height",           "frameRate",
                                 "channels",    "samplesPerSec",    "bitsPerSample",
                                 "audioOnly",   "waterMarkSeconds", "extraInt1",
                                 "extraInt2",   "scrollWaterMark",  "extraText1",
                                 "extraFlag",   "extraText2",       "markFile1",
                                 "markFile2",   "halveTransitions", "headImage",
                                 "headSeconds", "tailImage",        "tailSeconds"}))
        return false;
    const auto at = [&](const char *key) {
        return VyrJsonReader::member(path, QLatin1String(key));
    };
    const auto number = [&](const char *key, int *field) {
        return !o.contains(QLatin1String(key)) ||
               json.toInt(o.value(QLatin1String(key)), at(key), field);
    };
    // The output's format has no zero or negative form: a script of width
    // 0 or of no channels is written, and fails only when it is played.
    const auto positive = [&](const char *key, int *field) {
        // number also succeeds for a missing key, so the range is tested only when the key is
        // present and a default is never judged. A width of 0 passes number and then fails here.
        if (!number(key, field))
            return false;
        return !o.contains(QLatin1String(key)) || *field >= 1 ||
               json.fail(at(key), QStringLiteral("expected 1 or more"));
    };
    const auto seconds = [&](const char *key, int *field) {
        if (!number(key, field))
            return false;
        return !o.contains(QLatin1String(key)) || *field >= 0 ||
               json.fail(at(key), QStringLiteral("expected 0 or more seconds"));
    };
    // The frame rate is the one field read as a double, so it has its own check: 0.5 passes, 0
    // does not.
    const auto rate = [&]() {
        const QString key = QStringLiteral("frameRate");
        if (!o.contains(key))
            return true;
        if (!json.toDouble(o.value(key), at("frameRate"), &info.frameRate))
            return false;
        return info.frameRate > 0 ||
               json.fail(at("frameRate"), QStringLiteral("expected more than 0 frames a second"));
    };
    const auto flag = [&](const char *key, bool *field) {
        return !o.contains(QLatin1String(key)) ||
               json.toBool(o.value(QLatin1String(key)), at(key), field);
    };
    const auto text = [&](const char *key, QString *field) {
        return !o.contains(QLatin1String(key)) ||
               json.toString(o.value(QLatin1String(key)), at(key), field);
    };
    // The chain stops at the first fault, so with several bad fields the message names the first
    // in this order, not the first in the file.
    return positive("width", &info.width) && positive("height", &info.height) && rate() &&
           positive("channels", &info.channels) && positive("samplesPerSec", &info.samplesPerSec) &&
           positive("bitsPerSample", &info.bitsPerSample) && flag("audioOnly", &info.audioOnly) &&
           seconds("waterMarkSeconds", &info.waterMarkSeconds) &&
           number("extraInt1", &info.extraInt1) && number("extraInt2", &info.extraInt2) &&
           flag("scrollWaterMark", &info.scrollWaterMark) && text("extraText1", &info.extraText1) &&
           flag("extraFlag", &info.extraFlag) && text("extraText2", &info.extraText2) &&
           text("markFile1", &info.markFile1) && text("markFile2", &info.markFile2) &&
           flag("halveTransitions", &info.halveTransitions) && text("headImage", &info.headImage) &&
           seconds("headSeconds", &info.headSeconds) && text("tailImage", &info.tailImage) &&
           seconds("tailSeconds", &info.tailSeconds);
}
} // namespace

// loadJson reports faults without the file name, so its message gets the path put in front here.
// When the file cannot be opened or is too large, loadJson is not reached and the contents of an
// earlier load stay in place.
bool VyrmProjectFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QLatin1String(": cannot open: ") + file.errorString();
        return false;
    }
    // Read one byte past the limit so a file that grows meanwhile is caught.
    const QByteArray json = file.read(MaxFileSize + 1);
    // The limit is 16777216 bytes: a file of exactly that size goes on, while a larger one yields
    // the extra byte and is refused.
    if (json.size() > MaxFileSize) {
        error = path + QStringLiteral(": larger than %1 bytes").arg(MaxFileSize);
        return false;
    }
    if (!loadJson(json)) {
        error = path + QLatin1String(": ") + error;
        return false;
    }
    return true;
}

// Clears everything first, so one object can load several texts in turn. Model pointers and the
// transParser() reference from an earlier load end here, because the models and the parser are
// replaced.
bool VyrmProjectFile::loadJson(const QByteArray &json)
{
    error.clear();
    mediaItems.clear();
    jointModels.clear();
    finalEffects = nullptr;
    settings = VideoAudioInfo();
    allTexts.clear();
    parser = std::make_unique<VyrmTransParser>();
    models.clear();
    if (read(json))
        return true;
    // The items, joints and final model point into models, so they are emptied together and no
    // pointer to a destroyed model remains. The output settings and the transition table are not
    // reset here and may hold values read before the fault.
    mediaItems.clear();
    jointModels.clear();
    finalEffects = nullptr;
    models.clear();
    return false;
}

bool VyrmProjectFile::read(const QByteArray &text)
{
    // Parsing comes first because the duplicate scan relies on valid JSON: it closes containers
    // without checking that one is open. A parse fault goes straight into error; later faults
    // collect in json and are copied over below.
    QJsonDocument document;
    if (!VyrJsonReader::parseDocument(text, &document, &error))
        return false;
    VyrJsonReader json;
    QString duplicate;
    const QString duplicatePath = duplicateKeyPath(text, &duplicate);
    if (!duplicatePath.isEmpty())
        json.fail(duplicatePath, QStringLiteral("duplicate key"));
    QJsonObject top;
    QMap<QString, QVariant> preferences;
    // The order matters: a duplicate key stops the chain before anything is read, and readJoints
    // needs the item count that readItems leaves behind. Preferences are only gathered here, not
    // yet applied.
    const bool read =
        !json.failed() &&
        json.object(document.isObject() ? QJsonValue(document.object())
                                        : QJsonValue(document.array()),
                    QString(), &top) &&
        json.onlyKeys(top, QString(),
                      {"output", "items", "joints", "final", "transitions", "preferences"}) &&
        (!top.contains(QLatin1String("output")) ||
         readOutput(json, top.value(QLatin1String("output")), settings)) &&
        readItems(json, top) && readJoints(json, top) && readFinal(json, top) &&
        readTransitions(json, top) && readPreferences(json, top, &preferences);
    if (!read) {
        error = json.error();
        return false;
    }
    // VyrPref lies outside this object and the clearing in loadJson would not undo a change to it,
    // so values are set only after every section was read.
    for (auto it = preferences.constBegin(); it != preferences.constEnd(); ++it)
        VyrPref::setValue(it.key(), it.value());
    // Done last, so a failed load leaves the list empty, as loadJson cleared it.
    collectTexts(top, &allTexts);
    return true;
}

VyrEffectModel *VyrmProjectFile::newModel()
{
    // Each model is allocated on its own, so its address stays valid when the vector grows. The
    // caller gets a borrowed pointer; models keeps the ownership until the next load or the end of
    // this object.
    models.push_back(std::make_unique<VyrEffectModel>());
    return models.back().get();
}

bool VyrmProjectFile::readItems(VyrJsonReader &json, const QJsonObject &top)
{
    if (!top.contains(QLatin1String("items")))
        return true;
    const QJsonValue value = top.value(QLatin1String("items"));
    if (!value.isArray())
        return json.fail(QStringLiteral("items"), QStringLiteral("expected an array"));
    const QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QString path = VyrJsonReader::element(QStringLiteral("items"), i);
        QJsonObject object;
        if (!json.object(array.at(i), path, &object) ||
            !json.onlyKeys(object, path, {"properties", "dvdParams", "effects"}))
            return false;
        MediaInfo item;
        // Only a missing key is skipped. A null is passed on to the reader, unlike for effects
        // below, where null means the item has no model.
        if (object.contains(QLatin1String("properties")) &&
            !readScalarMap(json, object.value(QLatin1String("properties")),
                           VyrJsonReader::member(path, QStringLiteral("properties")),
                           &item.properties))
            return false;
        if (object.contains(QLatin1String("dvdParams")) &&
            !readScalarMap(json, object.value(QLatin1String("dvdParams")),
                           VyrJsonReader::member(path, QStringLiteral("dvdParams")),
                           &item.dvdParams))
            return false;
        if (object.contains(QLatin1String("effects")) &&
            !object.value(QLatin1String("effects")).isNull()) {
            // The model is owned by models from the start, so an early return on a fault leaks
            // nothing.
            item.effectModel = newModel();
            if (!VyrEffectModelJson::read(object.value(QLatin1String("effects")),
                                          VyrJsonReader::member(path, QStringLiteral("effects")),
                                          *item.effectModel, json))
                return false;
        }
        // Appended only when the whole item was read. The position in the array becomes the index
        // that itemIndex checks.
        mediaItems.append(item);
    }
    return true;
}

bool VyrmProjectFile::readJoints(VyrJsonReader &json, const QJsonObject &top)
{
    // Joints sit between neighbours, so 4 items have 3 gaps. qMax covers the empty timeline, where
    // the subtraction gives -1.
    const int gaps = qMax(0, mediaItems.size() - 1);
    if (top.contains(QLatin1String("joints"))) {
        const QJsonValue value = top.value(QLatin1String("joints"));
        if (!value.isArray())
            return json.fail(QStringLiteral("joints"), QStringLiteral("expected an array"));
        const QJsonArray array = value.toArray();
        if (array.size() > gaps)
            return json.fail(QStringLiteral("joints"),
                             QStringLiteral("%1 joints for %2 items (at most one between two "
                                            "neighbouring items)")
                                 .arg(array.size())
                                 .arg(mediaItems.size()));
        for (int i = 0; i < array.size(); ++i) {
            // A null entry is a cut but still takes its place, so that later joints stay at their
            // own gap.
            if (array.at(i).isNull()) {
                jointModels.append(nullptr);
                continue;
            }
            VyrEffectModel *joint = newModel();
            if (!VyrEffectModelJson::read(
                    array.at(i), VyrJsonReader::element(QStringLiteral("joints"), i), *joint, json))
                return false;
            jointModels.append(joint);
        }
    }
    // Fills up to one entry per gap, also when the key is missing. With 4 items and two joints
    // given, a third null entry is added, so index i always stands for the gap between items i and
    // i + 1.
    while (jointModels.size() < gaps)
        jointModels.append(nullptr);
    return true;
}

bool VyrmProjectFile::readFinal(VyrJsonReader &json, const QJsonObject &top)
{
    if (!top.contains(QLatin1String("final")) || top.value(QLatin1String("final")).isNull())
        return true;
    // Set before the read, so it points at a partly read model if that fails; loadJson then sets
    // it back to null.
    finalEffects = newModel();
    return VyrEffectModelJson::read(top.value(QLatin1String("final")), QStringLiteral("final"),
                                    *finalEffects, json);
}

bool VyrmProjectFile::readTransitions(VyrJsonReader &json, const QJsonObject &top)
{
    if (!top.contains(QLatin1String("transitions")))
        return true;
    const QString path = QStringLiteral("transitions");
    QJsonObject table;
    if (!json.object(top.value(QLatin1String("transitions")), path, &table))
        return false;
    // Entries reach the parser one by one as they pass. loadJson made a new parser for this load,
    // so entries of an earlier project do not mix in.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QString at = VyrJsonReader::member(path, it.key());
        QString file;
        if (!json.toString(it.value(), at, &file))
            return false;
        // A pattern file lies in the pattern folder; a path would let a
        // project import any file into the script.
        if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
            file == QLatin1String(".") || file == QLatin1String(".."))
            return json.fail(at, QStringLiteral("expected a file name in the pattern folder"));
        parser->setPatternFile(it.key(), file);
    }
    return true;
}

bool VyrmProjectFile::readPreferences(VyrJsonReader &json, const QJsonObject &top,
                                      QMap<QString, QVariant> *preferences)
{
    if (!top.contains(QLatin1String("preferences")))
        return true;
    const QString path = QStringLiteral("preferences");
    QJsonObject object;
    // effect_compare is the only preference a project can set; a further one needs its name in
    // this list and a read below.
    if (!json.object(top.value(QLatin1String("preferences")), path, &object) ||
        !json.onlyKeys(object, path, {"effect_compare"}))
        return false;
    if (object.contains(QLatin1String("effect_compare"))) {
        bool compare = false;
        if (!json.toBool(object.value(QLatin1String("effect_compare")),
                         VyrJsonReader::member(path, QStringLiteral("effect_compare")), &compare))
            return false;
        // Held in the caller's map, since a fault can still make the load fail; read() hands it to
        // VyrPref.
        preferences->insert(QStringLiteral("effect_compare"), compare);
    }
    return true;
}

bool VyrmProjectFile::itemIndex(const QString &text, int *index, QString *message) const
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt also reports failure for an empty text or a number beyond the int range. On failure
    // index is left untouched, and on success message is.
    if (!ok || n < 0 || n >= mediaItems.size()) {
        *message = QStringLiteral("--item %1: expected an index from 0 to %2 (the project has %3 "
                                  "items)")
                       .arg(text)
                       .arg(mediaItems.size() - 1)
                       .arg(mediaItems.size());
        // Without items the message above would offer a range from 0 to -1, so it is replaced.
        if (mediaItems.isEmpty())
            *message = QStringLiteral("--item %1: the project has no items").arg(text);
        return false;
    }
    *index = n;
    return true;
}
