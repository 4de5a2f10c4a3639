// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal: the stand-in's JSON loading, a static library (vyreffectdatajson) for the
// command-line tool and the tests; not exported, not installed.

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <initializer_list>

// Reads values out of a JSON document and keeps the first fault as one line
// "path: message", the path written like items[2].properties.zoom. Every read
// returns false once a fault is recorded, so callers can chain reads and
// report once.
class VyrJsonReader
{
public:
    bool failed() const { return !firstError.isEmpty(); }
    QString error() const { return firstError; }

    // The one prologue of every JSON document read here: parses text into
    // *document; on false *error says "not JSON at offset N: why".
    static bool parseDocument(const QByteArray &text, QJsonDocument *document, QString *error);

    // Records the fault (the first one wins) and returns false.
    bool fail(const QString &path, const QString &message);

    bool object(const QJsonValue &value, const QString &path, QJsonObject *out);
    // Fails on the first key of the object that is not in allowed.
    bool onlyKeys(const QJsonObject &object, const QString &path,
                  std::initializer_list<const char *> allowed);

    bool toBool(const QJsonValue &value, const QString &path, bool *out);
    bool toInt(const QJsonValue &value, const QString &path, int *out);
    bool toDouble(const QJsonValue &value, const QString &path, double *out);
    // Strings are refused when they hold a NUL or a lone surrogate.
    bool toString(const QJsonValue &value, const QString &path, QString *out);
    // A number, bool or string kept with its JSON type: integral numbers in
    // the int range become int, other numbers double.
    bool toScalar(const QJsonValue &value, const QString &path, QVariant *out);

    // Path of a member or an array element below path. Keys come from the
    // file, so control characters are escaped and long keys shortened to
    // keep the message on one readable line.
    static QString member(const QString &path, const QString &key);
    static QString element(const QString &path, int index);

private:
    // value as *out, unless it holds what no file name or script text can.
    bool text(const QString &value, const QString &path, QString *out);

    QString firstError;
};
