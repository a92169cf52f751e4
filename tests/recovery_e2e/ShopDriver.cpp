/*
 * Builds the program inside this process and works it the way a user would. The constructor
 * installs the message answerer and creates the session and spreadsheet window on the shared
 * m_excel application. start must succeed before form, post, save or exit are used. Those act on
 * the main form's boxes and buttons through UserInput.
 */
#include "ShopDriver.h"

#include "ScriptedMovement.h"
#include "forms/DropDownCombo.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "spreadsheet/ui/Messages.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "workbook/StockSession.h"

#include "tests/support/UserInput.h"

#include <QLineEdit>
#include <QPushButton>

ShopDriver::ShopDriver(const QString &folder) : m_folder(folder)
{
    spreadsheet::Messages::setAnswerer([this](const spreadsheet::Message &message) {
        // The program's own message boxes are answered OK and passed to onMessage; anything else
        // is taken as a question and passed to onPrompt.
        if (MessageBox::isOwn(message)) {
            if (onMessage)
                onMessage(message.text);
            return QMessageBox::Ok;
        }
        if (onPrompt)
            onPrompt(message.text);
        // Tried in this order; when none is offered, the message's default button is the answer.
        for (const auto button : {QMessageBox::Yes, QMessageBox::Save, QMessageBox::Ok}) {
            if (message.buttons.testFlag(button))
                return button;
        }
        return message.defaultButton;
    });
    m_session = std::make_unique<StockSession>(&m_excel);
    m_sheetWindow = std::make_unique<spreadsheet::SpreadsheetWindow>(&m_excel);
}

ShopDriver::~ShopDriver()
{
    // Splash window first, then the session, then the window, and the answerer last so no message
    // calls into this object once it is gone.
    m_splash.reset();
    m_session.reset();
    m_sheetWindow.reset();
    spreadsheet::Messages::setAnswerer({});
}

bool ShopDriver::start()
{
    m_splash = std::make_unique<Form1>(*m_session, m_folder);
    // Zero wait, so the load does not sleep on the splash screen.
    m_splash->setSplashDuration(std::chrono::milliseconds(0));
    if (!m_splash->Form_Load())
        return false;
    m_splash->mainWindow()->setSpreadsheetWindow(m_sheetWindow.get());
    return true;
}

Form2 &ShopDriver::form() const
{
    return *m_splash->mainWindow();
}

spreadsheet::Workbook *ShopDriver::workbook()
{
    // Item(1) is the first open workbook; null when the program has let every workbook go.
    return m_excel.Workbooks().Count() > 0 ? m_excel.Workbooks().Item(1) : nullptr;
}

void ShopDriver::post(const ScriptedMovement &movement)
{
    Form2 &f = form();
    // Each box is retyped in full; an empty amount leaves its box empty.
    UserInput::retype(f.Text4, movement.date);
    UserInput::retype(f.Combo1, movement.code);
    UserInput::retype(f.Text7, movement.incoming);
    UserInput::retype(f.Text8, movement.outgoing);
    UserInput::press(f.Command3);
}

bool ShopDriver::save()
{
    UserInput::press(form().Command4);
    const spreadsheet::Workbook *book = workbook();
    // Saved() reports no unsaved change after the button's handling.
    return book && book->Saved();
}

bool ShopDriver::exit()
{
    UserInput::press(form().Command5);
    return m_excel.Workbooks().Count() == 0;
}
