// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// Every failure the library logs, one value each. A value's row names its
// log entry (docs/log.md) and its cause. Several values may share one entry
// where the host's log has always written one number for several causes; the
// entry's bytes are the host's and do not follow the causes.
enum class VyrmFailure
{
    None,
    // The script generator.
    ScriptNotOpened,
    ScriptNotWritten,
    ScriptTextLost,
    UnknownScriptType,
    UnknownScriptTypeEnd,
    NoItems,
    DvdKeyOfTimelineItem,
    DvdKeyOfSingleItem,
    UnknownItemType,
    UnknownPattern,
    MissingPattern,
    WatermarkNotSaved,
    SecondWatermarkNotSaved,
    WaterMarkTooLong,
    SegmentUnknownType,
    SegmentRefused,
    DirectUnknownType,
    NoAudioModel,
    NoAudioEffect,
    UnknownBandPass,
    UnknownAudioEffect,
    // The style generator.
    UnknownSubtitleKind,
    StyleNameRefused,
    StyleNotOpened,
    StyleNotWritten,
    CopySourceMissing,
    CopyIsSource,
    CopySourceUnreadable,
    CopyNotOpened,
    CopyNotWritten,
    NoStylesSection,
    // The resampler.
    ResampleEmptyTarget,
    ResampleSourceMissing,
    ResampleIsSource,
    ResampleSourceUnreadable,
    ResampleNotOpened,
    ResampleNotWritten,
    // The index manager and its listener.
    IndexDirNotAFolder,
    VersionFileNotWritten,
    NoToolVersion,
    IndexSourceMissing,
    NoIndexDir,
    ToolMissing,
    IndexPathTooLong,
    IndexNameTaken,
    RemoveWithoutIndexDir,
    RunWithoutIndex,
    RunError,
    WrongThreadStart,
    WrongThreadAddTaskToList,
    WrongThreadStartNewTask,
    WrongThreadMakeIndex,
    WrongThreadRemove,
    WrongThreadChangeTaskPriority,
    WrongThreadClearAllTasks,
    NoDescriptors,
    NoEndWaiting,
    ListenerWrongThread,
    Count
};

struct VyrmFailureRow
{
    VyrmFailure failure;
    // The log entry: "unit(number): in function".
    const char *unit;
    int number;
    const char *function;
    // Whether the call that logs it fails (returns false, or the file's run
    // fails); otherwise the call goes on and the entry notes what it left out.
    bool failsCall;
    // Why, as a program shows it after the file's name: lower case, no
    // final stop.
    const char *cause;
};

// The row of failure (None has an empty one).
const VyrmFailureRow &failureRow(VyrmFailure failure);
// Its cause as text; empty for None.
QString failureCause(VyrmFailure failure);
