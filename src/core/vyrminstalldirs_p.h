// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>

// The places this build installs its pattern files and makeidx into, as
// absolute paths fixed when it was configured (cmake/VyrmInstallDirs.cmake).
// The library uses them when the host's bundle has no pattern folder or no
// tool, as in a Linux package, whose host calls no setter.
QString installedPatternFolder(); // ends with "/"
QString installedToolPath();
