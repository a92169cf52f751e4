#include "forms/Form2.h"

#include "forms/ReportWindow.h"

#include "forms/CellTextValidator.h"
#include "forms/CommandButton.h"
#include "forms/DesignFont.h"
#include "forms/DropDownCombo.h"
#include "forms/HollowRectangle.h"
#include "forms/MessageBox.h"
#include "forms/Twips.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/QuitController.h"
#include "spreadsheet/ui/SaveFlow.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"
#include "spreadsheet/ui/UnsavedMark.h"
#include "spreadsheet/ui/WorkProgress.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockActions.h"
#include "workbook/StockError.h"
#include "workbook/StockLayout.h"
#include "workbook/StockMessage.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"
#include "workbook/SummaryRefresh.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <limits>

using spreadsheet::RuntimeError;
using spreadsheet::UserAction;

namespace {

const QColor kLightGreen(128, 255, 128);
const QColor kSalmon(255, 128, 128);
const QColor kPink(255, 192, 192);
const QColor kPaleGreen(192, 255, 192);

QColor systemColor(QPalette::ColorRole role)
{
    return QApplication::palette().color(role);
}

// A bordered label with its caption centred on a face of one colour, or, without a face, the
// caption alone over whatever lies behind it.
QLabel *makeLabel(QWidget *parent, const char *name, QRect rect, const QString &caption,
                  const QColor &face, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, systemColor(QPalette::WindowText));
    if (face.isValid()) {
        pal.setColor(QPalette::Window, face);
        label->setAutoFillBackground(true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
    label->setPalette(pal);
    return label;
}

QLabel *makeLabel(QWidget *parent, const char *name, QRect rect, const QString &caption)
{
    return makeLabel(parent, name, rect, caption, kLightGreen,
                     DesignFont::advertisingBold(9.75, false));
}

QLineEdit *makeTextBox(QWidget *parent, const char *name, QRect rect, const QFont &font)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setFont(font);
    box->setAlignment(Qt::AlignCenter);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, systemColor(QPalette::Base));
    pal.setColor(QPalette::Text, systemColor(QPalette::Text));
    box->setPalette(pal);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, QRect rect, const QString &caption,
                        const QColor &face = kPink)
{
    auto *button = new CommandButton(caption, face, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    return button;
}

} // namespace

spreadsheet::Application *Form2::ExcelApp() const
{
    return m_session.application();
}

spreadsheet::Global *Form2::ExcelGlobal() const
{
    return m_session.global();
}

spreadsheet::Worksheet *Form2::ItemsSheet() const
{
    return m_session.itemsSheet();
}

spreadsheet::Worksheet *Form2::MovementsSheet() const
{
    return m_session.movementsSheet();
}

spreadsheet::Workbook *Form2::stockBook() const
{
    return m_session.book();
}

Form2::Form2(StockSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_background(QStringLiteral(":/background.png")),
      m_mark(new spreadsheet::UnsavedMark(this))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("مخزن - إدارة المخزون[*]"));
    QIcon icon;
    for (int size : {16, 32, 48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/makhzan-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFixedSize(826, 682);

    // The labels and the outline lie on the window's surface over the picture; boxes, buttons and
    // the frame above them. Qt stacks siblings in the order they are made.
    Shape1 = new HollowRectangle(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(Twips::rect(0, 0, 12375, 10215));
    buildHeaderArea();
    buildDataEntryArea();
    buildNewItemPanel();
    buildButtonRow();
    buildCredits();
    for (QWidget *control : findChildren<QPushButton *>())
        control->raise();
    for (QWidget *control : findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        control->raise();
    Combo1->raise();
    Frame1->raise();

    setTabOrder();
    wireHandlers();
    limitBoxesToACell();
    Command1->setFocus();
}

Form2::~Form2() = default;

void Form2::buildHeaderArea()
{
    Label8 = makeLabel(this, "Label8", Twips::rect(720, 600, 8415, 495), QString(), QColor(),
                       DesignFont::advertisingMedium(14.25, true));
    Text2 = makeTextBox(this, "Text2", Twips::rect(2880, 1080, 3735, 375),
                        DesignFont::advertisingBold(9.75, false));
    Text3 = makeTextBox(this, "Text3", Twips::rect(2880, 1440, 3735, 375),
                        DesignFont::advertisingBold(9.75, false));
    Text12 = makeTextBox(this, "Text12", Twips::rect(2880, 1800, 3735, 375),
                         DesignFont::arial(12, false));
    Text13 = makeTextBox(this, "Text13", Twips::rect(2880, 2160, 3735, 375),
                         DesignFont::arial(12, false));
    for (QLineEdit *box : {Text2, Text3, Text12, Text13})
        box->setEnabled(false);
    Command1 = makeButton(this, "Command1", Twips::rect(840, 2760, 1095, 375),
                          QStringLiteral("تعديل البيانات"));
    Command8 = makeButton(this, "Command8", Twips::rect(2040, 2760, 1095, 375),
                          QStringLiteral("تفعيل التكست"));
}

void Form2::buildDataEntryArea()
{
    Label1 = makeLabel(this, "Label1", Twips::rect(2760, 3840, 3855, 495),
                       QStringLiteral("ادخال البيانات"), kSalmon,
                       DesignFont::advertisingMedium(14.25, true));
    Label9 =
        makeLabel(this, "Label9", Twips::rect(7440, 4560, 1575, 375), QStringLiteral("التاريخ"));
    Text4 = makeTextBox(this, "Text4", Twips::rect(4320, 4560, 3015, 375),
                        DesignFont::advertisingBold(9.75, true));
    Label2 =
        makeLabel(this, "Label2", Twips::rect(7440, 5040, 1575, 375), QStringLiteral("كود الصنف"));
    Combo1 = new DropDownCombo(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(Twips::rect(6000, 5040, 1335, 390));
    Combo1->setFont(DesignFont::arial(11.25, true));
    Combo1->setEditText(QStringLiteral("1001"));
    Label3 =
        makeLabel(this, "Label3", Twips::rect(4320, 5040, 1575, 375), QStringLiteral("اسم الصنف"));
    Text5 = makeTextBox(this, "Text5", Twips::rect(840, 5040, 3375, 375),
                        DesignFont::advertisingBold(9.75, false));
    Label5 =
        makeLabel(this, "Label5", Twips::rect(7440, 5520, 1575, 375), QStringLiteral("الوارد"));
    Text7 =
        makeTextBox(this, "Text7", Twips::rect(6000, 5520, 1335, 375), DesignFont::arial(12, true));
    Label6 =
        makeLabel(this, "Label6", Twips::rect(4320, 5520, 1575, 375), QStringLiteral("المنصرف"));
    Text8 =
        makeTextBox(this, "Text8", Twips::rect(2880, 5520, 1335, 375), DesignFont::arial(12, true));
    Command3 = makeButton(this, "Command3", Twips::rect(840, 5520, 1935, 360),
                          QStringLiteral("ترحيل"), kPaleGreen);
    Command3->setFont(DesignFont::arial(15.75, true));
    Label4 = makeLabel(this, "Label4", Twips::rect(7440, 6000, 1575, 375),
                       QStringLiteral("الرصيد الحالي"));
    Text6 =
        makeTextBox(this, "Text6", Twips::rect(6000, 6000, 1335, 375), DesignFont::arial(12, true));
    Label7 =
        makeLabel(this, "Label7", Twips::rect(4320, 6000, 1575, 375), QStringLiteral("الرصيد بعد"));
    Text9 =
        makeTextBox(this, "Text9", Twips::rect(2880, 6000, 1335, 375), DesignFont::arial(12, true));
    Command6 = makeButton(this, "Command6", Twips::rect(840, 6000, 1935, 375),
                          QStringLiteral("عرض بيانات الاصناف"));
}

void Form2::buildNewItemPanel()
{
    Frame1 = new QGroupBox(QStringLiteral("اضافة صنف جديد"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Twips::rect(840, 6720, 8175, 1935));
    Frame1->setFocusPolicy(Qt::NoFocus);
    Frame1->setAutoFillBackground(true);
    QPalette pal = Frame1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    // The caption is drawn in the frame's text colour; the controls inside set their own.
    pal.setColor(QPalette::WindowText, Qt::red);
    pal.setColor(QPalette::Text, Qt::red);
    Frame1->setPalette(pal);

    Label12 = makeLabel(Frame1, "Label12", Twips::rect(2640, 240, 3375, 495),
                        QStringLiteral("اضافة صنف جديد"), kSalmon,
                        DesignFont::advertisingMedium(14.25, true));
    Label10 = makeLabel(Frame1, "Label10", Twips::rect(6480, 840, 1575, 375),
                        QStringLiteral("كود الصنف"));
    Text10 = makeTextBox(Frame1, "Text10", Twips::rect(5040, 840, 1335, 375),
                         DesignFont::arial(12, true));
    Label11 = makeLabel(Frame1, "Label11", Twips::rect(3360, 840, 1575, 375),
                        QStringLiteral("اسم الصنف"));
    Text11 = makeTextBox(Frame1, "Text11", Twips::rect(120, 840, 3135, 375),
                         DesignFont::arial(12, true));
    Command10 = makeButton(Frame1, "Command10", Twips::rect(1320, 1320, 1095, 495),
                           QStringLiteral("اضافة"));
    Command11 =
        makeButton(Frame1, "Command11", Twips::rect(120, 1320, 1095, 495), QStringLiteral("الغاء"));
    Frame1->hide();
}

void Form2::buildButtonRow()
{
    Command5 =
        makeButton(this, "Command5", Twips::rect(840, 8880, 1095, 495), QStringLiteral("خروج"));
    Command4 =
        makeButton(this, "Command4", Twips::rect(2040, 8880, 1095, 495), QStringLiteral("حفظ"));
    Command9 = makeButton(this, "Command9", Twips::rect(3240, 8880, 1335, 495),
                          QStringLiteral("اضافة صنف جديد"));
    Command7 = makeButton(this, "Command7", Twips::rect(4800, 8880, 1335, 495),
                          QStringLiteral("اخفاء ملف الاكسيل"));
    Command12 = makeButton(this, "Command12", Twips::rect(6240, 8880, 1335, 495),
                           QStringLiteral("اظهار ملف الاكسيل"));
    Command2 = makeButton(this, "Command2", Twips::rect(7680, 8880, 1335, 495),
                          QStringLiteral("انهاء البرنامج وفتح الاكسيل"));
}

void Form2::buildCredits()
{
    Label13 = makeLabel(this, "Label13", Twips::rect(9960, 120, 2295, 375),
                        QStringLiteral("برمجة: فريق مخزن"));
    Label14 = makeLabel(this, "Label14", Twips::rect(9960, 600, 2295, 375),
                        QStringLiteral("0100 555 0199"), kLightGreen, DesignFont::arial(12, true));
    Label15 = makeLabel(this, "Label15", Twips::rect(120, 9720, 3615, 375),
                        QStringLiteral(MAKHZAN_CONTACT), kLightGreen, DesignFont::arial(12, true));
}

void Form2::setTabOrder()
{
    // Ascending design tab numbers; labels and the frame take no focus and are left out.
    const QList<QWidget *> order = {
        Command1,  // 0
        Command2,  // 1
        Text2,     // 6
        Text3,     // 7
        Text5,     // 8
        Text6,     // 9
        Text7,     // 10
        Text8,     // 11
        Text9,     // 15
        Combo1,    // 18
        Command3,  // 19
        Text4,     // 20
        Command4,  // 22
        Command5,  // 23
        Command6,  // 24
        Command7,  // 25
        Command8,  // 26
        Text10,    // 28
        Text11,    // 30
        Command9,  // 32
        Command10, // 34
        Text12,    // 35
        Text13,    // 36
        Command11, // 37
        Command12, // 38
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form2::wireHandlers()
{
    connect(Combo1, &DropDownCombo::changed, this, &Form2::Combo1_Change);
    connect(Combo1, &DropDownCombo::picked, this, &Form2::Combo1_Click);
    // The item card of the code in the box, from the box's own context menu: nothing on the
    // window moves for it.
    Combo1->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Combo1->lineEdit(), &QWidget::customContextMenuRequested, this,
            &Form2::codeContextMenu);
    connect(Text6, &QLineEdit::textChanged, this, &Form2::Text6_Change);
    connect(Text7, &QLineEdit::textChanged, this, &Form2::Text7_Change);
    connect(Text8, &QLineEdit::textChanged, this, &Form2::Text8_Change);
    connect(Text9, &QLineEdit::textChanged, this, &Form2::Text9_Change);
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    connect(Command9, &QPushButton::clicked, this, &Form2::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &Form2::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &Form2::Command11_Click);
    connect(Command8, &QPushButton::clicked, this, &Form2::Command8_Click);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &Form2::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form2::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form2::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form2::Command7_Click);
    connect(Command12, &QPushButton::clicked, this, &Form2::Command12_Click);
}

void Form2::limitBoxesToACell()
{
    const QString tooLong = spreadsheet::Error{spreadsheet::ErrorCode::TextTooLong, {}}.message();
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        // Longer input reaches the check whole instead of being cut at the box's default limit.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setValidator(new CellTextValidator(box));
        // Told once the box has undone the edit, outside its own handling of it.
        connect(
            box, &QLineEdit::inputRejected, this,
            [this, tooLong] { MessageBox::show(tooLong, this); }, Qt::QueuedConnection);
    }
}

void Form2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Where the picture does not reach, the window shows the button face.
    painter.fillRect(rect(), systemColor(QPalette::Button));
    painter.drawPixmap(0, 0, m_background);
}

void Form2::commitJournal()
{
    spreadsheet::Workbook *book = stockBook();
    if (!book)
        return;
    // Said first: the change is in the workbook, but a crash would lose it.
    if (const spreadsheet::Status committed = book->commitJournal(); !committed)
        MessageBox::show(committed.error().message(), this);
}

void Form2::runGuarded(const std::function<void()> &steps)
{
    try {
        steps();
    } catch (const RuntimeError &e) {
        MessageBox::show(e.error().message(), this);
    }
}

void Form2::Form_Load()
{
    spreadsheet::Worksheet *items = ItemsSheet();
    const int rows = ExcelGlobal()->Rows().Count();
    const int last = items->Cells(rows, u"b").End(spreadsheet::xlUp).Row();
    const spreadsheet::Range codes = items->Range(QStringLiteral("b2:b") + QString::number(last));
    QStringList entries;
    for (const spreadsheet::Range cell : codes)
        entries.append(cell.Text());
    Combo1->appendEntries(entries);

    Label8->setText(items->Range(u"a1").Text());
    Text2->setText(items->Range(u"a2").Text());
    Text3->setText(items->Range(u"a3").Text());
    Text12->setText(items->Range(u"a5").Text());
    Text13->setText(items->Range(u"a6").Text());
    m_mark->setWorkbook(stockBook());
}

// ---------------------------------------------------------------------------------------------
// Handlers. Each runs to its end on the user-interface thread; a change handler runs inside the
// step that changed its box. They spell the header cells (A1 to A6) and the table columns (B to
// F) as the program has always spelt them, on purpose: StockLayout names the same cells for the
// rest of the program.

void Form2::Combo1_Change()
{
    const UserAction selection(stockBook(), StockActions::Selection);
    // Each step stands alone: a failing one is passed over and the next runs.
    try {
        ItemsSheet()->Range(StockLayout::kSelectionCell).setValue(Combo1->currentText());
    } catch (const RuntimeError &) {
    }
    try {
        Text6->setText(ItemFigures::currentBalance(m_session));
    } catch (const RuntimeError &) {
    }
    try {
        Text5->setText(ItemFigures::itemName(m_session));
    } catch (const RuntimeError &) {
        // A code the table cannot place has no name; the last item's name must not stay on
        // view, where a posting would write it beside this code.
        Text5->setText(QString());
    }
}

void Form2::codeContextMenu(const QPoint &at)
{
    QMenu *menu = Combo1->lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *card = menu->addAction(QStringLiteral("كارت الصنف"));
    card->setEnabled(!Combo1->currentText().trimmed().isEmpty());
    connect(card, &QAction::triggered, this, [this] {
        ReportWindow::open(stockBook(), ReportWindow::Kind::ItemCard, this,
                           Combo1->currentText().trimmed());
    });
    menu->popup(Combo1->lineEdit()->mapToGlobal(at));
}

void Form2::Combo1_Click()
{
    // The last item's name and balance go first: a step that fails below must not leave them
    // beside the new code, where a posting would write them.
    Text5->setText(QString());
    Text6->setText(QString());
    runGuarded([this] {
        const UserAction selection(stockBook(), StockActions::Selection);
        ItemsSheet()->Range(StockLayout::kSelectionCell).setValue(Combo1->currentText());
        Text6->setText(ItemFigures::currentBalance(m_session));
        Text5->setText(ItemFigures::itemName(m_session));
    });
}

void Form2::Text6_Change()
{
    runGuarded([this] {
        Text9->setText(ItemFigures::balanceAfter(Text7->text(), Text8->text(), Text6->text()));
    });
}

void Form2::Text7_Change()
{
    runGuarded([this] {
        Text9->setText(ItemFigures::balanceAfter(Text7->text(), Text8->text(), Text6->text()));
    });
}

void Form2::Text8_Change()
{
    runGuarded([this] {
        Text9->setText(ItemFigures::balanceAfter(Text7->text(), Text8->text(), Text6->text()));
    });
}

void Form2::Text9_Change() {}

void Form2::Command3_Click()
{
    runGuarded([this] {
        if (Text4->text().isEmpty()) {
            MessageBox::show(stockMessageText(StockMessage::DataMissing), this);
            return;
        }
        {
            // The six cells and the clears are one action: a crash halfway brings none of it
            // back. It ends before the journal is committed.
            const UserAction posting(stockBook(), StockActions::Posting);
            spreadsheet::Worksheet *movements = MovementsSheet();
            using namespace StockLayout;
            const int row = StockTables::openRow(
                *movements, StockTables::nextFreeMovementRow(*movements), kMoveDate, kMoveBalance);
            movements->Cells(row, u"a").setValue(Text4->text());
            movements->Cells(row, u"b").setValue(Combo1->currentText());
            movements->Cells(row, u"c").setValue(Text5->text());
            movements->Cells(row, u"d").setValue(Text7->text());
            movements->Cells(row, u"e").setValue(Text8->text());
            movements->Cells(row, u"f").setValue(Text9->text());
            StockTables::joinTables(*movements, row, kMoveDate, kMoveBalance);

            Text4->setText(QString());
            Combo1->setEditText(QString());
            Text5->setText(QString());
            Text7->setText(QString());
            Text8->setText(QString());
            Text9->setText(QString());
            Text6->setText(QString());
        }
        commitJournal();
        MessageBox::show(stockMessageText(StockMessage::OperationSucceeded), this);
    });
}

void Form2::Command9_Click()
{
    Frame1->show();
}

void Form2::Command10_Click()
{
    runGuarded([this] {
        if (Text10->text().isEmpty()) {
            MessageBox::show(stockMessageText(StockMessage::DataMissing), this);
            return;
        }
        // A second item under a code the table holds could never be chosen, and the movements
        // of both would add up together.
        if (StockTables::itemRowOf(*ItemsSheet(), spreadsheet::Value::fromTyped(Text10->text())) >
            0)
            throw RuntimeError(stockError(StockError::DuplicateCode));
        {
            const UserAction newItem(stockBook(), StockActions::NewItem);
            spreadsheet::Worksheet *items = ItemsSheet();
            using namespace StockLayout;
            const int row = StockTables::openRow(*items, StockTables::nextFreeItemRow(*items),
                                                 kItemCode, kItemName);
            items->Cells(row, u"b").setValue(Text10->text());
            items->Cells(row, u"c").setValue(Text11->text());
            StockTables::joinTables(*items, row, kItemCode, kItemName);
            Text10->setText(QString());
            Text11->setText(QString());
        }
        commitJournal();
        MessageBox::show(stockMessageText(StockMessage::OperationSucceeded), this);
        Frame1->hide();
    });
}

void Form2::Command11_Click()
{
    Frame1->hide();
}

void Form2::Command8_Click()
{
    for (QLineEdit *box : {Text2, Text3, Text12, Text13})
        box->setEnabled(true);
}

void Form2::Command1_Click()
{
    runGuarded([this] {
        {
            const UserAction headerEdit(stockBook(), StockActions::HeaderEdit);
            spreadsheet::Worksheet *items = ItemsSheet();
            items->Range(u"a2").setValue(Text2->text());
            items->Range(u"a3").setValue(Text3->text());
            items->Range(u"a5").setValue(Text12->text());
            items->Range(u"a6").setValue(Text13->text());
        }
        // The boxes close only once the texts are in the file: after a failed save they stay
        // as they were, for another try.
        if (!saveWorkbook())
            return;
        for (QLineEdit *box : {Text2, Text3, Text12, Text13})
            box->setEnabled(false);
        // The save emptied the journal; one that could not start again is said here.
        commitJournal();
        MessageBox::show(stockMessageText(StockMessage::EditSucceeded), this);
    });
}

void Form2::Command2_Click()
{
    runGuarded([this] {
        // From here on the spreadsheet window stands for the program: its close asks about
        // unsaved changes and ends the process. Set first, so that closing this window does not
        // end the program on its own.
        if (m_sheetWindow)
            m_sheetWindow->setLastWindow(true);
        m_ending = true;
        close();
        ExcelApp()->setVisible(true);
        emit handedOver();
    });
}

void Form2::Command4_Click()
{
    // A save that went through says nothing.
    (void)saveWorkbook();
}

void Form2::Command5_Click()
{
    runGuarded([this] { (void)quitProgram(); });
}

void Form2::Command6_Click()
{
    showSummary();
}

void Form2::Command7_Click()
{
    ExcelApp()->setVisible(false);
}

void Form2::Command12_Click()
{
    showSummary();
}

void Form2::showSummary()
{
    runGuarded([this] {
        // Years of movements take seconds to total and the window a moment to open: the dialog
        // says so from the start and follows the refresh's writes.
        const qint64 size = qint64(ItemsSheet()->lastRow()) * ItemsSheet()->lastColumn() +
                            qint64(MovementsSheet()->lastRow()) * MovementsSheet()->lastColumn();
        {
            spreadsheet::WorkProgress progress(QStringLiteral("جارٍ تحديث بيانات الأصناف…"), this, 0,
                                               spreadsheet::WorkProgress::startFor(size));
            progress.watch(stockBook());
            SummaryRefresh::run(m_session);
        }
        // The window came up under the modal dialog, which kept it from taking the keyboard.
        if (m_sheetWindow && m_sheetWindow->isVisible()) {
            m_sheetWindow->raise();
            m_sheetWindow->activateWindow();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The workbook and the end of the program.

void Form2::setSpreadsheetWindow(spreadsheet::SpreadsheetWindow *window)
{
    m_sheetWindow = window;
    // The quit hides and releases the window it knows; made again for the new one when needed.
    delete m_quit;
    m_quit = nullptr;
}

bool Form2::saveWorkbook()
{
    return spreadsheet::SaveFlow::save(ExcelGlobal()->ActiveWorkbook(), this);
}

bool Form2::quitProgram()
{
    spreadsheet::Application *app = ExcelApp();
    if (!m_quit) {
        m_quit = new spreadsheet::QuitController(app, m_sheetWindow, this);
        m_quit->setDialogParent(this);
        connect(m_quit, &spreadsheet::QuitController::quitCancelled, this,
                [this] { m_quitCancelled = true; });
    }
    // A quit that goes through closes the workbooks; whatever watches them lets go as they close.
    m_quitCancelled = false;
    app->Quit();
    if (m_quitCancelled)
        return false;
    endProgram();
    return true;
}

void Form2::endProgram()
{
    m_ending = true;
    close();
    if (m_sheetWindow)
        m_sheetWindow->close();
    QCoreApplication::exit(0);
}

void Form2::closeEvent(QCloseEvent *event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    bool ending = false;
    runGuarded([&] { ending = quitProgram(); });
    if (ending)
        event->accept();
    else
        event->ignore();
}
