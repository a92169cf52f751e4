#pragma once

#include "spreadsheet/model/Value.h"

// Short names for the values the formula tables are written with.
inline spreadsheet::Value n(double v)
{
    return spreadsheet::Value::number(v);
}

inline spreadsheet::Value t(const char *v)
{
    return spreadsheet::Value::text(QString::fromUtf8(v));
}
