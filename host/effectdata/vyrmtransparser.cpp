#include "vyrmtransparser.h"

VyrmTransParser::~VyrmTransParser() = default;

QString VyrmTransParser::patternFile(const QString &pattern) const
{
    return table.value(pattern);
}

void VyrmTransParser::setPatternFile(const QString &pattern, const QString &file)
{
    table.insert(pattern, file);
}
