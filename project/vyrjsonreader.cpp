// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrjsonreader.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {
// Limit on the shown form of a key, so that a huge key in the input cannot flood the error
// message.
constexpr int kMaxKeyLength = 64;

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a bool");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    // Undefined is what QJsonObject::value() gives for an absent key, hence this wording in
    // "expected a number, found nothing".
    return QStringLiteral("nothing");
}

QString readableKey(const QString &key)
{
    QString out;
    for (const QChar c : key) {
        // Tested before each character is added, so a key of exactly 64 plain characters is shown
        // whole and one of 65 is cut to 64 plus dots. An escape counts as six and may overrun the
        // limit slightly.
        if (out.size() >= kMaxKeyLength) {
            out += QLatin1String("...");
            break;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Why no file name or script text can be the string, or null when any can:
// a NUL ends the name at the system and the text in the script host, and a
// lone surrogate has no UTF-8 form (it would reach the disk as "?", the name
// of another file).
const char *unwritableText(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            return "a NUL character (\\u0000)";
        // A high surrogate directly followed by a low one is a valid pair, so both are stepped
        // over. Any other surrogate, including a high one at the very end, falls through to the
        // refusal.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return "a lone surrogate (not Unicode text)";
    }
    return nullptr;
}

// A number that an int holds exactly.
bool isWholeInt(double d)
{
    // 3.0 passes; 3.5 fails the first test and 2147483648 the last. The range test has to come
    // before any cast to int, which is undefined for values outside it.
    return d == std::trunc(d) && d >= std::numeric_limits<int>::min() &&
           d <= std::numeric_limits<int>::max();
}
} // namespace

// Covers syntax only and records nothing in a reader: the fault goes to error, which may be null.
bool VyrJsonReader::parseDocument(const QByteArray &text, QJsonDocument *document, QString *error)
{
    QJsonParseError parseError;
    *document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return true;
    if (error)
        *error = QStringLiteral("not JSON at offset %1: %2")
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
    return false;
}

// Keeps only the first fault, since later ones may merely follow from it. It returns false in
// every case, so a caller can report and leave in one return statement.
bool VyrJsonReader::fail(const QString &path, const QString &message)
{
    if (firstError.isEmpty())
        firstError =
            (path.isEmpty() ? QStringLiteral("top level") : path) + QLatin1String(": ") + message;
    return false;
}

// Like the other typed readers, it does nothing once a fault is recorded, and it writes out only
// on success, so a caller's default survives a failure.
bool VyrJsonReader::object(const QJsonValue &value, const QString &path, QJsonObject *out)
{
    if (failed())
        return false;
    if (!value.isObject())
        return fail(path, QLatin1String("expected an object, found ") + typeName(value));
    *out = value.toObject();
    return true;
}

// Stops at the first key that is not in allowed. Absent keys are no fault here; the caller decides
// what is required.
bool VyrJsonReader::onlyKeys(const QJsonObject &object, const QString &path,
                             std::initializer_list<const char *> allowed)
{
    if (failed())
        return false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool known = false;
        for (const char *key : allowed)
            known = known || it.key() == QLatin1String(key);
        if (!known)
            return fail(member(path, it.key()), QStringLiteral("unknown key"));
    }
    return true;
}

bool VyrJsonReader::toBool(const QJsonValue &value, const QString &path, bool *out)
{
    if (failed())
        return false;
    if (!value.isBool())
        return fail(path, QLatin1String("expected true or false, found ") + typeName(value));
    *out = value.toBool();
    return true;
}

bool VyrJsonReader::toDouble(const QJsonValue &value, const QString &path, double *out)
{
    if (failed())
        return false;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fail(path, QLatin1String("expected a number, found ") + typeName(value));
    *out = value.toDouble();
    return true;
}

bool VyrJsonReader::toInt(const QJsonValue &value, const QString &path, int *out)
{
    double d = 0;
    if (!toDouble(value, path, &d))
        return false;
    if (!isWholeInt(d))
        return fail(path, QStringLiteral("expected an integer"));
    *out = static_cast<int>(d);
    return true;
}

bool VyrJsonReader::toString(const QJsonValue &value, const QString &path, QString *out)
{
    if (failed())
        return false;
    if (!value.isString())
        return fail(path, QLatin1String("expected a string, found ") + typeName(value));
    return text(value.toString(), path, out);
}

// Shared by toString() and toScalar(), so strings in free-form data obey the same rule as named
// fields. Both test for an earlier fault before calling it.
bool VyrJsonReader::text(const QString &value, const QString &path, QString *out)
{
    if (const char *why = unwritableText(value))
        return fail(path, QLatin1String("the text holds ") + QLatin1String(why) +
                              QLatin1String(", which no file name or script can hold"));
    *out = value;
    return true;
}

// Lets the JSON type choose the variant's type. Null, arrays, objects and absent values are
// refused.
bool VyrJsonReader::toScalar(const QJsonValue &value, const QString &path, QVariant *out)
{
    if (failed())
        return false;
    switch (value.type()) {
    case QJsonValue::Bool:
        *out = value.toBool();
        return true;
    case QJsonValue::String: {
        QString string;
        if (!text(value.toString(), path, &string))
            return false;
        *out = string;
        return true;
    }
    case QJsonValue::Double: {
        double d = 0;
        if (!toDouble(value, path, &d))
            return false;
        // Whole numbers in range are stored as int: 10 gives int 10, while 10.5 and 3000000000
        // stay double.
        if (isWholeInt(d))
            *out = static_cast<int>(d);
        else
            *out = d;
        return true;
    }
    default:
        return fail(path, QLatin1String("expected a number, a bool or a string, found ") +
                              typeName(value));
    }
}

// Only the new key is escaped and shortened; path was built by earlier calls and already is. An
// empty path means the top level, so no dot is put in front.
QString VyrJsonReader::member(const QString &path, const QString &key)
{
    const QString shown = readableKey(key);
    return path.isEmpty() ? shown : path + QLatin1Char('.') + shown;
}

// The index counts from 0, as in JSON arrays: element("items", 2) gives items[2].
QString VyrJsonReader::element(const QString &path, int index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}
