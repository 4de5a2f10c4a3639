// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vyrmavs state: the index manager's state code and index file of each file.
#include "command.h"

#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmcommandline.h"
#include "vyrmindexcommandline.h"

#include <cstdio>
#include <utility>

namespace {

// Prints a state code and an index path for each file, and tells by the exit code whether the
// indexing tool gave a version. runState takes the files and the directory from the index command
// line, points one index object at that directory and asks it about the files in turn. The version
// is judged last, so the lines are on stdout even when the command then fails.
const char kHelp[] =
    "usage: vyrmavs state FILE... --index-dir DIR\n"
    "\n"
    "Prints one line per FILE: its state code and its index file's path, e.g.\n"
    "  3 /tmp/idx/<64 hex digits of the file's path text>.ffindex\n"
    "Codes: 3 a valid index of the file as it is now exists, 5 not known (no valid\n"
    "index). The index directory's version file is checked first, as the host does,\n"
    "which empties the directory of the library's index files when the tool reports\n"
    "a new version.\n"
    "\n"
    "  --index-dir DIR  index directory (must exist; --dir and --cache-dir are\n"
    "                   older names of it)\n"
    "\n"
    "exit codes: 0 the states were printed, 1 the indexing tool is missing or did\n"
    "            not report its version (the states are printed: 5 for all, since\n"
    "            nothing counts as valid then; the directory is left as it is),\n"
    "            2 bad usage\n"
    "\n"
    "example:\n"
    "  vyrmavs state /media/a.mp4 --index-dir /tmp/idx\n";

int runState(const QStringList &args)
{
    VyrmIndexCommandLine cli("state", kHelp);
    // Any result but Run is already the exit code, so it is passed on unchanged and no index
    // object is made.
    const int code = cli.parseFiles(args);
    if (code != VyrmIndexCommandLine::Run)
        return code;
    VyrmASFfmSIndex index;
    // The directory must be set before the loop, because both the state and the printed path are
    // asked of this one object.
    index.setIndexFileDir(cli.dir);
    // std::as_const makes the loop use const iterators; a non-const loop could detach a shared Qt
    // list and copy it for nothing.
    for (const QString &file : std::as_const(cli.files))
        VyrmCommandLine::printLine(stdout, QString::number(index.indexFileState(file)) +
                                               QLatin1Char(' ') +
                                               index.createUniqueOutputFileName(file));
    // A version of 0 or less counts as none. Moving this test above the loop would take away the
    // lines that the help promises together with exit code 1.
    if (index.toolVersion() <= 0)
        return cli.failure(indexToolPath() + QLatin1String(": ") +
                           VyrmCommandLine::libraryFailure());
    return Command::Ok;
}

// Registered as the program starts. The registry is a static inside a function, so it exists
// whichever command's object is constructed first.
const Command::Registration registration({"state", "print the index state of media files", false,
                                          runState});

} // namespace
