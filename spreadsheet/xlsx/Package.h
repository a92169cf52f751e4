#pragma once

#include <QByteArray>
#include <QString>

namespace spreadsheet::xlsx {

// What a read package keeps so that a save writes back every part the program does not change.
class Package
{
public:
    virtual ~Package() = default;
};

} // namespace spreadsheet::xlsx
