#pragma once

#include <QString>

namespace spreadsheet {

// The program the component works for, as the files it writes and its clipboard name it: the
// organization name the application sets, else the application's own name. The component
// writes no name of its own.
QString producerName();

} // namespace spreadsheet
