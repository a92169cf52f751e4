#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace spreadsheet {
class Application;
class Global;
class QuitController;
class SpreadsheetWindow;
class UnsavedMark;
class Workbook;
class Worksheet;
} // namespace spreadsheet

class DropDownCombo;
class HollowRectangle;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StockSession;

// The main window: every control under its design name, the load that fills it from the stock
// workbook of the session, and the handlers of its controls. The window keeps nothing of its own
// between events; the boxes' texts and the session's workbook are the whole state.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    // The session outlives the window.
    explicit Form2(StockSession &session, QWidget *parent = nullptr);
    ~Form2() override;

    // Fills the code list and the header texts from the items sheet; runs once, before the window
    // is first shown; from then on the title marks unsaved changes. Throws
    // spreadsheet::RuntimeError.
    void Form_Load();

    // The window of the program's spreadsheet component (not owned). The exit that leaves the
    // spreadsheet open hands the program over to it; the exit button hides it.
    void setSpreadsheetWindow(spreadsheet::SpreadsheetWindow *window);

    // Header area: the items sheet's header lines, locked until Command8 unlocks them.
    QLabel *Label8;    // the title (A1)
    QLineEdit *Text2;  // header line A2
    QLineEdit *Text3;  // header line A3
    QLineEdit *Text12; // header line A5
    QLineEdit *Text13; // header line A6
    QPushButton *Command1; // "تعديل البيانات": writes the four lines back to the items sheet
    QPushButton *Command8; // "تفعيل التكست": unlocks the four lines for editing
    // Data-entry area.
    QLabel *Label1;        // the area's caption
    QLabel *Label9;        // caption of Text4
    QLineEdit *Text4;      // the movement's date
    QLabel *Label2;        // caption of Combo1
    DropDownCombo *Combo1; // the item code: the table's codes, or typed
    QLabel *Label3;        // caption of Text5
    QLineEdit *Text5;      // the chosen item's name
    QLabel *Label5;        // caption of Text7
    QLineEdit *Text7;      // incoming quantity
    QLabel *Label6;        // caption of Text8
    QLineEdit *Text8;      // outgoing quantity
    QPushButton *Command3; // "ترحيل": posts the movement
    QLabel *Label4;        // caption of Text6
    QLineEdit *Text6;      // current balance of the chosen item
    QLabel *Label7;        // caption of Text9
    QLineEdit *Text9;      // balance after the movement being typed
    QPushButton *Command6; // "عرض بيانات الاصناف": refreshes the item totals and shows the sheet
    // New-item panel, hidden until Command9 shows it.
    QGroupBox *Frame1;      // the panel
    QLabel *Label12;        // the panel's caption
    QLabel *Label10;        // caption of Text10
    QLineEdit *Text10;      // the new item's code
    QLabel *Label11;        // caption of Text11
    QLineEdit *Text11;      // the new item's name
    QPushButton *Command10; // "اضافة": adds the item
    QPushButton *Command11; // "الغاء": hides the panel
    // Button row.
    QPushButton *Command5; // "خروج": quits, asking about unsaved changes
    QPushButton *Command4; // "حفظ": saves the workbook
    QPushButton *Command9; // "اضافة صنف جديد": shows the new-item panel
    QPushButton *Command7; // "اخفاء ملف الاكسيل": hides the spreadsheet window
    QPushButton *Command12; // "اظهار ملف الاكسيل": refreshes the item totals and shows the sheet
    QPushButton *Command2; // "انهاء البرنامج وفتح الاكسيل": leaves the program to the sheet
    // Credits and decoration.
    QLabel *Label13;         // the programmers' credit
    QLabel *Label14;         // their telephone
    QLabel *Label15;         // their mail address
    HollowRectangle *Shape1; // the frame drawn round the whole window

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
    // Refreshes the item totals and shows the spreadsheet window, with progress on the way.
    void showSummary();
    // Asks the spreadsheet component to quit, which asks about unsaved changes. True when the
    // user did not cancel and the program is ending.
    bool quitProgram();
    // Closes the program's windows and leaves the event loop.
    void endProgram();

    // The session's handles, under the names the handlers have always used.
    spreadsheet::Application *ExcelApp() const;
    spreadsheet::Global *ExcelGlobal() const;
    spreadsheet::Worksheet *ItemsSheet() const;
    spreadsheet::Worksheet *MovementsSheet() const;
    // The stock workbook, whose changes a handler makes as one user action.
    spreadsheet::Workbook *stockBook() const;

    StockSession &m_session;
    QPixmap m_background;
    QPointer<spreadsheet::SpreadsheetWindow> m_sheetWindow;
    spreadsheet::QuitController *m_quit = nullptr;
    // The title's mark of unsaved changes, as the spreadsheet window shows it.
    spreadsheet::UnsavedMark *m_mark;
    bool m_quitCancelled = false;
    bool m_ending = false;
};
