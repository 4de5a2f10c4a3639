// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmpropertyvalue.h"

#include <cmath>

namespace {
// Qt 5's qRound64, in its own float or double arithmetic. Values that a
// qint64 does not hold (and NaN), which it converts with undefined
// behaviour, read as 0.
template<typename F> qint64 roundHalfUp(F d)
{
    if (!(std::fabs(d) < F(9.0e18)))
        return 0;
    return d >= F(0) ? qint64(d + F(0.5))
                     : qint64(d - F(qint64(d - F(1))) + F(0.5)) + qint64(d - F(1));
}

// Fractional values have a rounding of their own; everything else converts
// the same on both Qt versions.
bool rounded(const QVariant &value, qint64 *out)
{
    switch (value.userType()) {
    case QMetaType::Double:
        *out = roundHalfUp(value.toDouble());
        return true;
    case QMetaType::Float:
        *out = roundHalfUp(value.value<float>());
        return true;
    default:
        return false;
    }
}
} // namespace

int VyrmPropertyValue::toInt(const QVariant &value, bool *ok)
{
    qint64 n = 0;
    if (!rounded(value, &n))
        return value.toInt(ok);
    if (ok)
        *ok = true;
    // Wraps to 32 bits like QVariant::toInt.
    return int(quint32(quint64(n)));
}

bool VyrmPropertyValue::toBool(const QVariant &value)
{
    qint64 n = 0;
    return rounded(value, &n) ? n != 0 : value.toBool();
}
