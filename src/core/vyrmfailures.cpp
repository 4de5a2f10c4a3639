// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmfailures_p.h"

namespace {
// Holds one constant table that turns a failure value into its log entry, its effect on the call
// and a cause for people to read. A row's position equals its enum value, so a lookup is a plain
// array index with no search. logFailure() takes a row through failureRow() to format the entry
// and to decide whether the value becomes the thread's last failure; failureCause() later turns
// that value into text. The two static asserts guard the position rule at build time, so a new
// enum value needs its row at the same place.
constexpr char kGenerator[] = "vyrmavsscriptgenerator";
// Part of the entry's bytes, so changing it changes the log. Rows here may share a whole entry:
// StyleNotOpened and StyleNotWritten both log 115 in generateScriptForSRTorSUB, and only the cause
// tells them apart.
constexpr char kStyle[] = "vyrmassgenerator";
// The numbers under this unit repeat too: 2 stands for both a missing source and an output that is
// the source, 3 for both an unreadable source and an unopened output.
constexpr char kResampler[] = "vyrmassresampler";
// Number and function together name the place here: makeIndex appears with several numbers, and
// 612 appears with several functions.
constexpr char kIndex[] = "vyrmasffmsindex";
// Its two rows differ in effect: NoEndWaiting is logged without touching lastFailure(), while
// ListenerWrongThread replaces it.
constexpr char kListener[] = "vyrmasffmsindexlistener";

// Causes that more than one unit or entry meets.
constexpr char kOutputNotOpened[] =
    "the output could not be opened for writing (is its folder missing or not writable, or the "
    "name a folder or a read-only file?)";
// Shared by CopyNotWritten and ResampleNotWritten; the style file and the script have their own
// wording, so a change here does not reach them.
constexpr char kCopyNotWritten[] = "the copy could not be written completely (is the disk full?)";
constexpr char kSourceMissing[] = "the subtitle file does not exist: nothing was written";
// The rows with this cause carry the same unit, number and function as their kSourceMissing
// neighbours (327 for the style copy, 2 for the resampler). The log cannot separate the two cases;
// the enum value and this text can.
constexpr char kIsSource[] = "the output is the subtitle file itself (under another spelling, a "
                             "link, or its name in another letter case): nothing was written";
// Covers a source that exists but cannot be used, while kSourceMissing covers one that is not
// there; both the style copy and the resampler keep the two apart.
constexpr char kSourceUnreadable[] =
    "the subtitle file is not a regular file or cannot be read: nothing was written";
// The three rows using this have failsCall false, so logFailure() writes the entry but leaves
// lastFailure() as it was. A caller that asks only for the last failure does not learn of it.
constexpr char kUnknownType[] =
    "the item's \"type\" is missing or none of video, audio, image: the script has no source line";
// Seven rows share this text and the number 612, one for each entry point, so only the function
// name in the log shows which call was refused. ListenerWrongThread has its own text, as there the
// object was not registered.
constexpr char kWrongThread[] = "the call came from a thread that cannot serve the index manager "
                                "(not its own, or one without an event loop): nothing was done";

// The fixed numbers are the host's (docs/log.md): they name the place, never
// a line, so they stay when the code moves.
constexpr VyrmFailureRow kRows[] = {
    {VyrmFailure::None, "", 0, "", false, ""},
    {VyrmFailure::ScriptNotOpened, kGenerator, 72, "generateScript", true,
     "the script could not be opened for writing (is its folder missing or not writable, or the "
     "name a folder or a read-only file?)"},
    {VyrmFailure::ScriptNotWritten, kGenerator, 84, "generateScript", true,
     "the script could not be written completely (is the disk full?)"},
    {VyrmFailure::ScriptTextLost, kGenerator, 88, "generateScript", true,
     "a name or text given holds a NUL character or a lone UTF-16 surrogate, which no script line "
     "can carry: the script has U+FFFD in its place"},
    {VyrmFailure::UnknownScriptType, kGenerator, 141, "endScript", true,
     "the kind of script is none of 0 to 4: the script does not return"},
    {VyrmFailure::UnknownScriptTypeEnd, kGenerator, 142, "endScript", true,
     "the kind of script is none of 0 to 4: the script does not return"},
    {VyrmFailure::NoItems, kGenerator, 143, "endScript", true,
     "there are no items: the script holds only its header"},
    {VyrmFailure::DvdKeyOfTimelineItem, kGenerator, 229, "processMediaItem", false,
     "a DVD parameter's name is not a plain name: it was left out"},
    {VyrmFailure::DvdKeyOfSingleItem, kGenerator, 229, "generateScript", false,
     "a DVD parameter's name is not a plain name: it was left out"},
    {VyrmFailure::UnknownItemType, kGenerator, 236, "processMediaItem", false, kUnknownType},
    {VyrmFailure::UnknownPattern, kGenerator, 318, "jointIsValid", false,
     "a transition's \"trans_pattern\" is unknown to the transition parser: the joint became a "
     "cut"},
    {VyrmFailure::MissingPattern, kGenerator, 324, "jointIsValid", false,
     "a transition's pattern file is not in the pattern folder: the joint became a cut"},
    {VyrmFailure::WatermarkNotSaved, kGenerator, 1307, "processMediaEffectItems", true,
     "a watermark picture could not be saved into avs_temp/ of the index folder, or of the "
     "temporary folder without one (is it there, writable and this user's?): the script lacks it"},
    {VyrmFailure::SecondWatermarkNotSaved, kGenerator, 1446, "processMediaEffectItems", true,
     "a watermark picture could not be saved into avs_temp/ of the index folder, or of the "
     "temporary folder without one (is it there, writable and this user's?): the script lacks it"},
    {VyrmFailure::WaterMarkTooLong, kGenerator, 1510, "addScrollingWaterMark", false,
     "the scrolling watermark is longer than a day: it covers one day"},
    {VyrmFailure::SegmentUnknownType, kGenerator, 1046, "generateScript", false, kUnknownType},
    {VyrmFailure::SegmentRefused, kGenerator, 1050, "generateScript", true,
     "the segment is empty, inverted or outside the item's used part: nothing was written"},
    {VyrmFailure::DirectUnknownType, kGenerator, 1175, "generateScript", false, kUnknownType},
    {VyrmFailure::NoAudioModel, kGenerator, 1262, "generateScript", true,
     "no effect model was given for the audio effect: nothing was written"},
    {VyrmFailure::NoAudioEffect, kGenerator, 1269, "generateScript", true,
     "the item has no checked audio effect: nothing was written"},
    {VyrmFailure::UnknownBandPass, kGenerator, 1353, "generateScript", false,
     "the band-pass type is none of 0, 1, 2: the script has no filter"},
    {VyrmFailure::UnknownAudioEffect, kGenerator, 1402, "generateScript", false,
     "the audio effect's name is none the library knows: the script has no effect"},

    {VyrmFailure::UnknownSubtitleKind, kStyle, 66, "generateScript", false,
     "the subtitle file's name ends in none of srt, sub, ass, ssa: there is nothing to style"},
    {VyrmFailure::StyleNameRefused, kStyle, 120, "generateScriptForSRTorSUB", true,
     "the style file's name must begin with the subtitle's path and end in \".style\", and not be "
     "the subtitle file: nothing was written"},
    {VyrmFailure::StyleNotOpened, kStyle, 115, "generateScriptForSRTorSUB", true, kOutputNotOpened},
    {VyrmFailure::StyleNotWritten, kStyle, 115, "generateScriptForSRTorSUB", true,
     "the style file could not be written completely (is the disk full?)"},
    {VyrmFailure::CopySourceMissing, kStyle, 327, "generateScriptForASSorSSA", true,
     kSourceMissing},
    {VyrmFailure::CopyIsSource, kStyle, 327, "generateScriptForASSorSSA", true, kIsSource},
    {VyrmFailure::CopySourceUnreadable, kStyle, 322, "generateScriptForASSorSSA", true,
     kSourceUnreadable},
    {VyrmFailure::CopyNotOpened, kStyle, 322, "generateScriptForASSorSSA", true, kOutputNotOpened},
    {VyrmFailure::CopyNotWritten, kStyle, 322, "generateScriptForASSorSSA", true, kCopyNotWritten},
    {VyrmFailure::NoStylesSection, kStyle, 331, "generateScriptForASSorSSA", true,
     "the script has no styles section, so no style was changed; the copy was written all the "
     "same"},

    {VyrmFailure::ResampleEmptyTarget, kResampler, 1, "resample", true,
     "the target size is empty (a width or height below 1): nothing was written"},
    {VyrmFailure::ResampleSourceMissing, kResampler, 2, "resample", true, kSourceMissing},
    {VyrmFailure::ResampleIsSource, kResampler, 2, "resample", true, kIsSource},
    {VyrmFailure::ResampleSourceUnreadable, kResampler, 3, "resample", true, kSourceUnreadable},
    {VyrmFailure::ResampleNotOpened, kResampler, 3, "resample", true, kOutputNotOpened},
    {VyrmFailure::ResampleNotWritten, kResampler, 4, "resample", true, kCopyNotWritten},

    {VyrmFailure::IndexDirNotAFolder, kIndex, 151, "setIndexFileDir", false,
     "the index folder does not exist or is not a folder"},
    {VyrmFailure::VersionFileNotWritten, kIndex, 177, "writeCurrIdxVer", false,
     "the index folder's version file could not be written"},
    {VyrmFailure::NoToolVersion, kIndex, 217, "readNewIdxVer", true,
     "the indexing tool did not report its version (is it there and executable?)"},
    {VyrmFailure::IndexSourceMissing, kIndex, 433, "makeIndex", true,
     "no such file: it was not indexed"},
    {VyrmFailure::NoIndexDir, kIndex, 439, "makeIndex", true,
     "no valid index was made (no index folder was named)"},
    {VyrmFailure::ToolMissing, kIndex, 444, "makeIndex", true,
     "no valid index was made (the indexing tool is missing)"},
    {VyrmFailure::IndexPathTooLong, kIndex, 452, "makeIndex", true,
     "no valid index was made (the index file's path is longer than the system allows)"},
    {VyrmFailure::IndexNameTaken, kIndex, 457, "makeIndex", true,
     "no valid index was made (the index file's name is taken by a folder, a link or another kind "
     "of file, which is left alone)"},
    {VyrmFailure::RemoveWithoutIndexDir, kIndex, 545, "removeIndexFile", true,
     "no index folder was named: nothing was removed"},
    {VyrmFailure::RunWithoutIndex, kIndex, 570, "slt_finished", true,
     "no valid index was made (the indexing tool failed on the file, wrote another version, or "
     "never reported its version)"},
    {VyrmFailure::RunError, kIndex, 590, "slt_error", true,
     "no valid index was made (the indexing tool failed to start, crashed, failed to read or "
     "write, or ran past the time limit)"},
    {VyrmFailure::WrongThreadStart, kIndex, 612, "start", true, kWrongThread},
    {VyrmFailure::WrongThreadAddTaskToList, kIndex, 612, "addTaskToList", true, kWrongThread},
    {VyrmFailure::WrongThreadStartNewTask, kIndex, 612, "startNewTask", true, kWrongThread},
    {VyrmFailure::WrongThreadMakeIndex, kIndex, 612, "makeIndex", true, kWrongThread},
    {VyrmFailure::WrongThreadRemove, kIndex, 612, "remove", true, kWrongThread},
    {VyrmFailure::WrongThreadChangeTaskPriority, kIndex, 612, "changeTaskPriority", true,
     kWrongThread},
    {VyrmFailure::WrongThreadClearAllTasks, kIndex, 612, "clearAllTasks", true, kWrongThread},
    {VyrmFailure::NoDescriptors, kIndex, 627, "makeIndex", true,
     "no valid index was made (the program has no file descriptors left for a run)"},
    {VyrmFailure::NoEndWaiting, kListener, 46, "add", false,
     "the waiting object has no slot endWaiting()"},
    {VyrmFailure::ListenerWrongThread, kListener, 58, "add", true,
     "the waiting object was registered from a thread that cannot serve the index manager: it was "
     "not registered"},
};

// kRows takes its length from its initialiser, so a forgotten row would only shorten the array and
// compile. Count has no row: being last in an enum that starts at 0, it equals the number of
// values before it.
static_assert(sizeof kRows / sizeof kRows[0] == size_t(VyrmFailure::Count),
              "one row for every failure");

// Catches what the size check cannot: one row doubled and another left out still gives the right
// length. It recurses once per row, within a single return statement, and runs only in the static
// assert below.
constexpr bool inOrder(int i = 0)
{
    // The end test must come first: it stops the recursion before kRows[Count], which is past the
    // array. With rows 1 and 2 swapped, inOrder(1) finds ScriptNotWritten where VyrmFailure(1) is
    // ScriptNotOpened and yields false.
    return i == int(VyrmFailure::Count) || (kRows[i].failure == VyrmFailure(i) && inOrder(i + 1));
}
// Without this, a misplaced row would make failureRow() return another failure's entry, cause and
// failsCall with no sign of it.
static_assert(inOrder(), "the rows in the order of their values");
} // namespace

// The reference is to the constant table, so it stays valid and callers neither copy nor free it.
// For ScriptNotWritten, value 2, it gives kRows[2]: number 84 in generateScript.
const VyrmFailureRow &failureRow(VyrmFailure failure)
{
    // A signed int, so that a value cast from a negative number can be caught by the lower bound.
    const int i = int(failure);
    // A value outside the table, Count included, falls back to the row of None. Its strings are
    // empty rather than null, so they can be printed, and its failsCall is false.
    return kRows[i >= 0 && i < int(VyrmFailure::Count) ? i : 0];
}

// The result of lastFailure() can be passed straight in, as None is a valid argument.
QString failureCause(VyrmFailure failure)
{
    return QString::fromUtf8(failureRow(failure).cause);
}
