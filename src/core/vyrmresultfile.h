// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QByteArray>
#include <QFile>
#include <QString>

// A result file at a name the caller chose (a script, a style file, a
// restyled copy), written under a temporary name beside it and renamed over
// the name only once complete and on disk: a failed or killed write leaves
// the last good file (or nothing) under the name, never a cut-off copy.
//
// - The name stays exactly the one asked for. A symbolic link there stays a
//   link: the file it leads to is the one replaced, as writing through the
//   link did before.
// - A replaced file keeps its permission bits and, where this user may give
//   them, its owner and group; a file this user may not write is refused.
// - Nothing can be renamed over a device (/dev/null), a FIFO or a terminal
//   behind /dev/stdout: those are written directly, and so are the file
//   behind this process's standard output or error and a writable file in a
//   folder where this user cannot create the temporary.
class VyrmResultFile
{
public:
    // file is the caller's; it is opened by open() and closed by commit().
    explicit VyrmResultFile(QFile &file);
    // Drops what was not committed.
    ~VyrmResultFile();
    VyrmResultFile(const VyrmResultFile &) = delete;
    VyrmResultFile &operator=(const VyrmResultFile &) = delete;

    // Opens file for writing the new content of path (false, nothing
    // touched, when it cannot be).
    bool open(const QString &path);
    // Closes file if the caller did not, then puts the content under the
    // name; false, with the temporary removed and the old file in place,
    // when any write or the rename failed.
    bool commit();
    // Drops the new content: the old file stays (written directly, it
    // cannot be restored).
    void discard();

    // The steps shared with the library's own files, for a name that is
    // already final (links resolved or refused): a new file beside target
    // (its temporary name in *temp), as readable as the umask lets any new
    // file be, or -1.
    static int createBeside(const QByteArray &target, QByteArray *temp);
    // Syncs and closes fd; false when any of it failed.
    static bool syncAndClose(int fd);
    // Renames temp over target; temp is removed when that fails.
    static bool renameOver(const QByteArray &temp, const QByteArray &target);

    // Removes the temporaries of the results being written, for a
    // program's handler of SIGTERM and the like (the library installs
    // none); async-signal-safe.
    static void removeTemporaries();

private:
    bool openDirect(const QByteArray &name);
    bool adopt(int descriptor);
    void forgetPending();

    QFile &file;
    QByteArray target; // the name renamed over, links resolved
    QByteArray temp;   // empty when written directly
    int fd = -1;
    int pendingSlot = -1; // where removeTemporaries() finds temp
};
