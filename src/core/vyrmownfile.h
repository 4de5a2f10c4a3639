// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QByteArray>
#include <QFile>
#include <QString>

// The files the library keeps in its own folders (the version file, the log,
// watermark pictures) are opened without following a symbolic link and
// without blocking on a FIFO or a device, and replaced by renaming a complete
// new file over the name: a name that someone pointed elsewhere is never
// written through.
namespace VyrmOwnFile {

// Opens path for reading when it names a regular file itself (no link).
bool openForReading(QFile &file, const QString &path);

// Opens path for appending, creating it when missing; refused when the name
// is a link, not a regular file, or a file with other names (hard links).
bool openForAppending(QFile &file, const QString &path);

// Opens path for writing as a new file; refused when anything has the name.
bool openNew(QFile &file, const QString &path);

// Whether path is a folder of this user's own, not a link to one.
bool isOwnFolder(const QString &path);

// Creates path with content when nothing has that name yet.
bool createNew(const QString &path, const QByteArray &content);

// Writes content to a new file beside path and renames it over path. Refused
// when path names something other than a regular file or a link; a link is
// replaced itself, its target stays as it is.
bool replace(const QString &path, const QByteArray &content);

// Renames from over to (a link at to is replaced, not followed) and leaves
// an empty regular file at from.
bool moveAside(const QString &from, const QString &to);

} // namespace VyrmOwnFile
