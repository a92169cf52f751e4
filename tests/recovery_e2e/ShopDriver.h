#pragma once

#include "spreadsheet/book/Application.h"

#include <QString>
#include <functional>
#include <memory>

class Form1;
class Form2;
class StockSession;
struct ScriptedMovement;
namespace spreadsheet {
class SpreadsheetWindow;
}

// The program in this process, started as its main() starts it (spreadsheet component, its
// window, the splash load) on a given folder and with no splash wait, and worked through the main
// window's boxes and buttons. Message boxes and questions are handed to the callbacks; a question
// is answered as a user who keeps everything would: Yes, else Save, else OK.
class ShopDriver
{
public:
    explicit ShopDriver(const QString &folder);
    ~ShopDriver(); // ends as main() ends: splash window, then the session and its lock
    ShopDriver(const ShopDriver &) = delete;
    ShopDriver &operator=(const ShopDriver &) = delete;

    // True when the main window is up.
    bool start();
    Form2 &form() const;
    spreadsheet::Workbook *workbook();
    const StockSession &session() const { return *m_session; }

    // Types a movement into the boxes and presses the posting button.
    void post(const ScriptedMovement &movement);
    // Presses the save button; true when the workbook has no unsaved change afterwards.
    bool save();
    // Presses the exit button; true when the program let its workbook go.
    bool exit();

    std::function<void(const QString &)> onMessage;
    std::function<void(const QString &)> onPrompt;

private:
    QString m_folder;
    spreadsheet::Application m_excel;
    std::unique_ptr<StockSession> m_session;
    std::unique_ptr<spreadsheet::SpreadsheetWindow> m_sheetWindow;
    std::unique_ptr<Form1> m_splash;
};
