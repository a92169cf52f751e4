#pragma once

class QApplication;

// What the program sets up once for all its windows, shared with the widget tests so that they
// see the windows as the user does: the flat "Windows" style (button faces in their exact colour),
// right-to-left layout, Qt's own Arabic texts (the OK of a message box), the user-interface font
// and the pictures compiled into the program.
namespace Appearance {
void apply(QApplication &app);
} // namespace Appearance
