#pragma once

#include "vyrfc_export.h"

#include <QString>
#include <QVariant>

// The host's preference store, reduced to what the library reads: an
// in-process map of values by key.
class VYRFC_EXPORT VyrPref
{
public:
    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static void setValue(const QString &key, const QVariant &value);
    static void clear();
};
