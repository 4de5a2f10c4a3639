// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrfc_export.h"

#include <QString>

#include <functional>

namespace Vyr {

// True when path lies on an optical-disc file system (udf, iso9660,
// cd9660); disc then receives the mount root, which identifies the disc.
VYRFC_EXPORT bool isInDisc(const QString &path, QString &disc);

// Replaces the file-system lookup, for tests. An empty function restores it.
using DiscResolver = std::function<bool(const QString &path, QString &disc)>;
VYRFC_EXPORT void setDiscResolver(DiscResolver resolver);

} // namespace Vyr
