#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// Path of the indexing tool "makeidx" in the host's bundle; worked out once
// per process.
QString indexToolPath();
