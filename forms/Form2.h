#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace spreadsheet {
class QuitController;
class SpreadsheetWindow;
} // namespace spreadsheet

class DropDownCombo;
class HollowRectangle;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The main window: every control under its design name, the load that fills it from the stock
// workbook, and the handlers of its controls. The window keeps nothing of its own between
// events; the boxes' texts and the open workbook are the whole state.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);
    ~Form2() override;

    // Fills the code list and the header texts from the items sheet; runs once, before the window
    // is first shown. Throws spreadsheet::RuntimeError.
    void Form_Load();

    // The window of the program's spreadsheet component (not owned). The exit that leaves the
    // spreadsheet open hands the program over to it; the exit button hides it.
    void setSpreadsheetWindow(spreadsheet::SpreadsheetWindow *window);

    // Header area.
    QLabel *Label8;
    QLineEdit *Text2, *Text3, *Text12, *Text13;
    QPushButton *Command1, *Command8;
    // Data-entry area.
    QLabel *Label1, *Label9, *Label2, *Label3, *Label5, *Label6, *Label4, *Label7;
    QLineEdit *Text4, *Text5, *Text7, *Text8, *Text6, *Text9;
    DropDownCombo *Combo1;
    QPushButton *Command3, *Command6;
    // New-item panel.
    QGroupBox *Frame1;
    QLabel *Label12, *Label10, *Label11;
    QLineEdit *Text10, *Text11;
    QPushButton *Command10, *Command11;
    // Button row.
    QPushButton *Command5, *Command4, *Command9, *Command7, *Command12, *Command2;
    // Credits and decoration.
    QLabel *Label13, *Label14, *Label15;
    HollowRectangle *Shape1;

public slots:
    // Item selection and posting.
    void Combo1_Change();
    void Combo1_Click();
    void Text6_Change();
    void Text7_Change();
    void Text8_Change();
    void Text9_Change();
    void Command3_Click();
    // New item entry.
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    // Header text editing.
    void Command8_Click();
    void Command1_Click();
    // Workbook and exit commands.
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command12_Click();

signals:
    // Command2 has closed this window and left the program to the spreadsheet window. Whoever owns
    // the splash window lets it go, and this window with it.
    void handedOver();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The window system's close is the exit button: the same question, and a cancel keeps the
    // window open.
    void closeEvent(QCloseEvent *event) override;

private:
    // The code box's context menu: its editing entries and the item card.
    void codeContextMenu(const QPoint &at);
    void buildHeaderArea();
    void buildDataEntryArea();
    void buildNewItemPanel();
    void buildButtonRow();
    void buildCredits();
    void setTabOrder();
    void wireHandlers();
    // Every box refuses an edit that makes its text longer than a cell holds, and says so.
    void limitBoxesToACell();
    // Puts the workbook's journal on the disk before a success message, so that what the user
    // is told has happened survives a crash; a journal that cannot be written is said first.
    void commitJournal();
    // Runs a handler's steps; a run-time error shows its message and ends the handler, and the
    // program goes on with the open workbook as it is.
    void runGuarded(const std::function<void()> &steps);
    // Saves the stock workbook; a refused or failed save has been told to the user.
    bool saveWorkbook();
    // Asks the spreadsheet component to quit, which asks about unsaved changes. True when the
    // user did not cancel and the program is ending.
    bool quitProgram();
    // Closes the program's windows and leaves the event loop.
    void endProgram();

    QPixmap m_background;
    QPointer<spreadsheet::SpreadsheetWindow> m_sheetWindow;
    spreadsheet::QuitController *m_quit = nullptr;
    bool m_quitCancelled = false;
    bool m_ending = false;
};
