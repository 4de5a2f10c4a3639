#pragma once

#include "vyreffectdata_export.h"

#include <QMap>
#include <QString>

// Maps a transition's "trans_pattern" text to its pattern file name.
class VYREFFECTDATA_EXPORT VyrmTransParser
{
public:
    VyrmTransParser() = default;
    virtual ~VyrmTransParser();

    // The pattern file name (in the pattern directory), empty when unknown.
    virtual QString patternFile(const QString &pattern) const;

    void setPatternFile(const QString &pattern, const QString &file);

private:
    QMap<QString, QString> table;
};
