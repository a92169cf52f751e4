// The main window as designed: places, sizes, captions, states, faces, fonts and focus order.
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form1.h"
#include "forms/Form2.h"
#include "forms/HollowRectangle.h"
#include "forms/MessageBox.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockSession.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

namespace {

// Twips of the design, 15 to a pixel.
QRect pixels(const QList<int> &twips)
{
    // Takes a design rectangle as left, top, width and height in twips and divides each by 15 with
    // integer division. Every value in the tables is a multiple of 15, so nothing is lost:
    // Label8's {720, 600, 8415, 495} becomes x 48, y 40, width 561, height 33.
    return QRect(twips[0] / 15, twips[1] / 15, twips[2] / 15, twips[3] / 15);
}

// Reads the text a control shows, whatever its kind. A combo gives its current text, so an
// editable combo with no entries still reports what its editor holds. A widget of none of these
// kinds, such as the form itself or a shape, gives an empty string.
QString captionOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        return frame->title();
    return {};
}

// The design name of the control that holds the focus (the code box's own editor included).
QString focusName()
{
    // Climbs from the focused widget through its parents to the first one with a design name.
    // Names that are empty or start with "qt_" are skipped, so focus inside Combo1's editor
    // reports "Combo1". When no widget has focus, the result is empty.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return {};
}

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

// Each test function and each data row gets a new Form2 from init and loses it in cleanup. Shown
// panels or disabled boxes therefore never carry over from one row to the next. Every form is
// built over the one StockSession member, which lives for the whole test object.
class Form2LayoutTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any form exists, so every font, face and palette colour checked below comes
    // from this call.
    void initTestCase() { Appearance::apply(*qApp); }
    void init() { m_form = std::make_unique<Form2>(m_session); }
    void cleanup() { m_form.reset(); }

    void window();
    void controls_data();
    void controls();
    void faces_data();
    void faces();
    void frameCaptionIsRed();
    void fonts_data();
    void fonts();
    void arabicShapes_data();
    void arabicShapes();
    void focusOrder_data();
    void focusOrder();
    void messageBox();
    void starterHeaderFits_data();
    void starterHeaderFits();

private:
    // Looks a control up by its design name. The form itself is matched by its own name, because
    // findChild only searches children. A name with no match gives a null pointer, which each
    // caller checks before using it.
    QWidget *control(const QString &name) const
    {
        if (m_form->objectName() == name)
            return m_form.get();
        return m_form->findChild<QWidget *>(name);
    }
    // Declared before m_form, so members are destroyed in reverse order and the form goes before
    // the session it was built over.
    StockSession m_session;
    std::unique_ptr<Form2> m_form;
};

void Form2LayoutTest::window()
{
    // Compared in pixels, not twips. Equal minimum and maximum sizes mean the window cannot be
    // resized.
    QCOMPARE(m_form->size(), QSize(826, 682));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    // with the place of the mark of unsaved changes, shown while there are some
    QCOMPARE(m_form->windowTitle(), QStringLiteral("مخزن - إدارة المخزون[*]"));
    QVERIFY(!m_form->windowIcon().isNull());
    // An editable combo can show text in its editor with no entries in its list. Here it starts
    // with no items yet reads "1001".
    QCOMPARE(m_form->Combo1->count(), 0);
    QCOMPARE(m_form->Combo1->currentText(), QStringLiteral("1001"));
    QVERIFY(m_form->Combo1->isEditable());
    // One pixel short of the window each way. The faces test checks both the shape's last column
    // and row and the pixel just beyond them.
    QCOMPARE(m_form->Shape1->geometry(), QRect(0, 0, 825, 681));
    QCOMPARE(m_form->Label13->text(), QStringLiteral("برمجة: فريق مخزن"));
    QCOMPARE(m_form->Label14->text(), QStringLiteral("0100 555 0199"));
    QCOMPARE(m_form->Label15->text(), QStringLiteral(MAKHZAN_CONTACT));
}

void Form2LayoutTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("twips");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption");
    // The control's name also serves as the row's tag, so a failure names the control.
    auto row = [](const char *name, QList<int> twips, bool visible, bool enabled,
                  const QString &caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << twips << visible << enabled << caption;
    };
    // Geometry is relative to the parent widget. The controls after Frame1, from Label12 to
    // Command11, are therefore given in the frame's own coordinates.
    row("Label8", {720, 600, 8415, 495}, true, true, QString(""));
    // The four header boxes start disabled. focusOrder shows that in this state they drop out of
    // the tab cycle.
    row("Text2", {2880, 1080, 3735, 375}, true, false, QString(""));
    row("Text3", {2880, 1440, 3735, 375}, true, false, QString(""));
    row("Text12", {2880, 1800, 3735, 375}, true, false, QString(""));
    row("Text13", {2880, 2160, 3735, 375}, true, false, QString(""));
    row("Command1", {840, 2760, 1095, 375}, true, true, QStringLiteral("تعديل البيانات"));
    row("Command8", {2040, 2760, 1095, 375}, true, true, QStringLiteral("تفعيل التكست"));
    row("Label1", {2760, 3840, 3855, 495}, true, true, QStringLiteral("ادخال البيانات"));
    row("Label9", {7440, 4560, 1575, 375}, true, true, QStringLiteral("التاريخ"));
    row("Text4", {4320, 4560, 3015, 375}, true, true, QString(""));
    row("Label2", {7440, 5040, 1575, 375}, true, true, QStringLiteral("كود الصنف"));
    row("Combo1", {6000, 5040, 1335, 390}, true, true, QStringLiteral("1001"));
    row("Label3", {4320, 5040, 1575, 375}, true, true, QStringLiteral("اسم الصنف"));
    row("Text5", {840, 5040, 3375, 375}, true, true, QString(""));
    row("Label5", {7440, 5520, 1575, 375}, true, true, QStringLiteral("الوارد"));
    row("Text7", {6000, 5520, 1335, 375}, true, true, QString(""));
    row("Label6", {4320, 5520, 1575, 375}, true, true, QStringLiteral("المنصرف"));
    row("Text8", {2880, 5520, 1335, 375}, true, true, QString(""));
    row("Command3", {840, 5520, 1935, 360}, true, true, QStringLiteral("ترحيل"));
    row("Label4", {7440, 6000, 1575, 375}, true, true, QStringLiteral("الرصيد الحالي"));
    row("Text6", {6000, 6000, 1335, 375}, true, true, QString(""));
    row("Label7", {4320, 6000, 1575, 375}, true, true, QStringLiteral("الرصيد بعد"));
    row("Text9", {2880, 6000, 1335, 375}, true, true, QString(""));
    row("Command6", {840, 6000, 1935, 375}, true, true, QStringLiteral("عرض بيانات الاصناف"));
    // Frame1 starts hidden. isVisibleTo below therefore reports false for the frame and for every
    // control inside it.
    row("Frame1", {840, 6720, 8175, 1935}, false, true, QStringLiteral("اضافة صنف جديد"));
    row("Label12", {2640, 240, 3375, 495}, false, true, QStringLiteral("اضافة صنف جديد"));
    row("Label10", {6480, 840, 1575, 375}, false, true, QStringLiteral("كود الصنف"));
    row("Text10", {5040, 840, 1335, 375}, false, true, QString(""));
    row("Label11", {3360, 840, 1575, 375}, false, true, QStringLiteral("اسم الصنف"));
    row("Text11", {120, 840, 3135, 375}, false, true, QString(""));
    row("Command10", {1320, 1320, 1095, 495}, false, true, QStringLiteral("اضافة"));
    row("Command11", {120, 1320, 1095, 495}, false, true, QStringLiteral("الغاء"));
    row("Command5", {840, 8880, 1095, 495}, true, true, QStringLiteral("خروج"));
    row("Command4", {2040, 8880, 1095, 495}, true, true, QStringLiteral("حفظ"));
    row("Command9", {3240, 8880, 1335, 495}, true, true, QStringLiteral("اضافة صنف جديد"));
    row("Command7", {4800, 8880, 1335, 495}, true, true, QStringLiteral("اخفاء ملف الاكسيل"));
    row("Command12", {6240, 8880, 1335, 495}, true, true, QStringLiteral("اظهار ملف الاكسيل"));
    row("Command2", {7680, 8880, 1335, 495}, true, true,
        QStringLiteral("انهاء البرنامج وفتح الاكسيل"));
    row("Label13", {9960, 120, 2295, 375}, true, true, QStringLiteral("برمجة: فريق مخزن"));
    row("Label14", {9960, 600, 2295, 375}, true, true, QStringLiteral("0100 555 0199"));
    row("Label15", {120, 9720, 3615, 375}, true, true, QStringLiteral(MAKHZAN_CONTACT));
}

void Form2LayoutTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, twips);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);
    QWidget *w = control(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), pixels(twips));
    // isVisibleTo is used because the form is never shown in this test. It tells whether the
    // control would be visible once the form is shown, counting hidden parents.
    QCOMPARE(w->isVisibleTo(m_form.get()), visible);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(captionOf(w), caption);
}

void Form2LayoutTest::faces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at"); // inside the control, clear of its caption
    QTest::addColumn<QColor>("face");
    const QColor lightGreen = rgb(128, 255, 128), salmon = rgb(255, 128, 128),
                 pink = rgb(255, 192, 192), paleGreen = rgb(192, 255, 192);
    // Labels are sampled two pixels in from their corner. Buttons are sampled four pixels in.
    for (const char *name : {"Label9", "Label2", "Label3", "Label5", "Label6", "Label4", "Label7",
                             "Label10", "Label11", "Label13", "Label14", "Label15"})
        QTest::newRow(name) << QString::fromLatin1(name) << QPoint(2, 2) << lightGreen;
    for (const char *name : {"Label1", "Label12"})
        QTest::newRow(name) << QString::fromLatin1(name) << QPoint(2, 2) << salmon;
    for (const char *name :
         {"Command1", "Command8", "Command6", "Command10", "Command11", "Command5", "Command4",
          "Command9", "Command7", "Command12", "Command2"})
        QTest::newRow(name) << QString::fromLatin1(name) << QPoint(4, 4) << pink;
    QTest::newRow("Command3") << QStringLiteral("Command3") << QPoint(4, 4) << paleGreen;
    // Inside the frame, which is 545 by 129 pixels, below its caption and away from the controls
    // within it.
    QTest::newRow("Frame1") << QStringLiteral("Frame1") << QPoint(300, 100) << QColor(Qt::white);
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // Column 824 and row 680 are the last ones inside Shape1's 825 by 681 rectangle, and they must
    // carry its line colour. One pixel further, the window's own button face shows.
    QTest::newRow("Shape1 right edge") << QStringLiteral("Form2") << QPoint(824, 300) << text;
    QTest::newRow("Shape1 bottom edge") << QStringLiteral("Form2") << QPoint(300, 680) << text;
    QTest::newRow("beyond the picture, right")
        << QStringLiteral("Form2") << QPoint(825, 300) << buttonFace;
    QTest::newRow("beyond the picture, bottom")
        << QStringLiteral("Form2") << QPoint(300, 681) << buttonFace;
    // Expected colours are read from the same background image at the same coordinates. This holds
    // only if the form paints the picture unscaled from its top-left corner.
    const QImage picture(QStringLiteral(":/background.png"));
    for (const QPoint at : {QPoint(30, 300), QPoint(700, 250), QPoint(100, 45), QPoint(700, 620)})
        QTest::newRow(qPrintable(QStringLiteral("picture at %1,%2").arg(at.x()).arg(at.y())))
            << QStringLiteral("Form2") << at << picture.pixelColor(at);
    // The title label is transparent: the picture shows through beside its caption.
    QTest::newRow("Label8") << QStringLiteral("Label8") << QPoint(2, 2)
                            << picture.pixelColor(QPoint(48 + 2, 40 + 2));
}

void Form2LayoutTest::faces()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QColor, face);
    // The frame is shown so that its face is painted. Every row does this, so the window picture
    // is the same for all of them.
    m_form->Frame1->show();
    // grab renders the form into an image without it being on screen. mapTo then turns the
    // control's own point into window coordinates.
    const QImage shot = m_form->grab().toImage();
    QWidget *w = control(name);
    QVERIFY(w);
    const QPoint inWindow = w->mapTo(m_form.get(), at);
    // Only the red, green and blue parts are compared; alpha is left out.
    QCOMPARE(shot.pixelColor(inWindow).rgb(), face.rgb());
}

void Form2LayoutTest::frameCaptionIsRed()
{
    m_form->Frame1->show();
    const QImage shot = m_form->Frame1->grab().toImage();
    // The caption runs along the top edge, above the first control inside: its ink is red.
    int red = 0, otherInk = 0;
    // Only the rows above Label12's top, at 240 twips or 16 pixels, are scanned. That band holds
    // the frame's caption and none of its controls.
    for (int y = 0; y < m_form->Label12->y(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Strongly red pixels count as caption ink, and dark pixels count as other ink. The
            // caption passes if it has more than 20 red pixels and no dark pixel at all.
            if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                ++red;
            else if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++otherInk;
        }
    }
    QVERIFY(red > 20);
    QCOMPARE(otherInk, 0);
}

void Form2LayoutTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    // These are the families QFontInfo must report for the design's fonts named in the comments,
    // not the design names themselves.
    const QString bold = QStringLiteral("Noto Sans Arabic UI"); // for "AdvertisingBold"
    const QString medium = QStringLiteral("Noto Kufi Arabic");  // for "AdvertisingMedium"
    const QString arial = QStringLiteral("Liberation Sans");
    auto row = [](const char *name, const QString &family, double points, bool isBold) {
        QTest::newRow(name) << QString::fromLatin1(name) << family << points << isBold;
    };
    for (const char *name : {"Label8", "Label1", "Label12"})
        row(name, medium, 14.25, true);
    for (const char *name : {"Text2", "Text3", "Text5"})
        row(name, bold, 9.75, false);
    row("Text4", bold, 9.75, true);
    for (const char *name : {"Text12", "Text13"})
        row(name, arial, 12, false);
    for (const char *name :
         {"Text6", "Text7", "Text8", "Text9", "Text10", "Text11", "Label14", "Label15"})
        row(name, arial, 12, true);
    row("Combo1", arial, 11.25, true);
    row("Command3", arial, 15.75, true);
    for (const char *name : {"Label9", "Label2", "Label3", "Label5", "Label6", "Label4", "Label7",
                             "Label10", "Label11", "Label13"})
        row(name, bold, 9.75, false);
}

void Form2LayoutTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QWidget *w = control(name);
    QVERIFY(w);
    // QFontInfo describes the font actually matched on this system. pointSizeF on the widget's
    // font reads the size that was asked for.
    const QFontInfo info(w->font());
    QCOMPARE(info.family(), family);
    // The other sizes follow the same rule: 9.75 points is 13 pixels, 11.25 is 15, 14.25 is 19 and
    // 15.75 is 21.
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(info.bold(), bold);
    // 96 dots per inch: 12 points are 16 pixels.
    QCOMPARE(info.pixelSize(), qRound(points * 96 / 72));
}

void Form2LayoutTest::arabicShapes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::newRow("AdvertisingBold")
        << QStringLiteral("Label2") << QStringLiteral("Noto Sans Arabic UI");
    QTest::newRow("AdvertisingMedium")
        << QStringLiteral("Label1") << QStringLiteral("Noto Kufi Arabic");
    QTest::newRow("Arial") << QStringLiteral("Command3") << QStringLiteral("Noto Sans Arabic UI");
    QTest::newRow("buttons") << QStringLiteral("Command2") << QStringLiteral("Noto Sans Arabic UI");
}

void Form2LayoutTest::arabicShapes()
{
    QFETCH(QString, name);
    QFETCH(QString, face);
    const QFont font = control(name)->font();
    // Lays the text out as one line in the control's font and collects each run's glyph indexes
    // and font family. Text drawn by a fallback font shows up as a run with another family name.
    auto glyphs = [&font](const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<quint32> indexes;
        QStringList faces;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            indexes += run.glyphIndexes();
            faces += run.rawFont().familyName();
        }
        return std::make_pair(indexes, faces);
    };
    // Every run of the caption must come from the expected face. For Command3 and Command2 that
    // face differs from the family the fonts test expects for Command3.
    const QString caption = captionOf(control(name));
    const auto [indexes, faces] = glyphs(caption);
    QVERIFY(!indexes.isEmpty());
    for (const QString &f : faces)
        QCOMPARE(f, face);
    // Joined letters take their contextual forms: kaf at the start of a word is not the kaf
    // standing alone.
    const auto joined = glyphs(QStringLiteral("كود")).first;
    const auto alone = glyphs(QStringLiteral("ك")).first;
    QVERIFY(!joined.isEmpty() && !alone.isEmpty());
    // The first glyph of the lone kaf must not appear anywhere in the shaped word. If it did, the
    // letter would have been drawn in its isolated form inside the word.
    QVERIFY(!joined.contains(alone.first()));
}

void Form2LayoutTest::focusOrder_data()
{
    // Disabled boxes and controls inside a hidden frame take no tab focus. So Text2, Text3, Text12
    // and Text13 appear only in the second row, and Text10, Text11, Command10 and Command11 only
    // in the third.
    QTest::addColumn<bool>("headerBoxesEnabled");
    QTest::addColumn<bool>("newItemPanelShown");
    QTest::addColumn<QStringList>("cycle");
    QTest::newRow("start") << false << false
                           << QStringList{"Command1", "Command2", "Text5",    "Text6",
                                          "Text7",    "Text8",    "Text9",    "Combo1",
                                          "Command3", "Text4",    "Command4", "Command5",
                                          "Command6", "Command7", "Command8", "Command9",
                                          "Command12"};
    QTest::newRow("header boxes enabled")
        << true << false
        << QStringList{"Command1", "Command2", "Text2",    "Text3",    "Text5",    "Text6",
                       "Text7",    "Text8",    "Text9",    "Combo1",   "Command3", "Text4",
                       "Command4", "Command5", "Command6", "Command7", "Command8", "Command9",
                       "Text12",   "Text13",   "Command12"};
    QTest::newRow("new-item panel shown")
        << false << true
        << QStringList{"Command1",  "Command2",  "Text5",    "Text6",  "Text7",    "Text8",
                       "Text9",     "Combo1",    "Command3", "Text4",  "Command4", "Command5",
                       "Command6",  "Command7",  "Command8", "Text10", "Text11",   "Command9",
                       "Command10", "Command11", "Command12"};
}

void Form2LayoutTest::focusOrder()
{
    QFETCH(bool, headerBoxesEnabled);
    QFETCH(bool, newItemPanelShown);
    QFETCH(QStringList, cycle);
    for (QLineEdit *box : {m_form->Text2, m_form->Text3, m_form->Text12, m_form->Text13})
        box->setEnabled(headerBoxesEnabled);
    m_form->Frame1->setVisible(newItemPanelShown);
    // The window must be shown and active for keyboard focus and Tab to work. Focus starts on
    // Command1.
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(focusName(), QStringLiteral("Command1"));
    QStringList seen;
    // The loop records one more name than the cycle holds, for example 18 for the 17 of the first
    // row. The last name recorded must therefore be the first again, which proves the order wraps
    // round.
    for (qsizetype i = 0; i <= cycle.size(); ++i) {
        seen.append(focusName());
        // The key goes to whatever holds the focus, which may be Combo1's inner editor rather than
        // the combo itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(seen, cycle + QStringList{cycle.first()});
}

void Form2LayoutTest::messageBox()
{
    // The box is only built and never run, so nothing waits for a click.
    const auto box = MessageBox::build(QStringLiteral("تمت العملية بنجاح"));
    const QList<QAbstractButton *> buttons = box->buttons();
    QCOMPARE(buttons.size(), 1);
    // The ampersand that marks a keyboard shortcut is removed before the caption is compared.
    QCOMPARE(buttons.first()->text().remove(QLatin1Char('&')), QStringLiteral("موافق"));
    QCOMPARE(box->text(), QStringLiteral("تمت العملية بنجاح"));
    QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(box->windowTitle(), QStringLiteral("مخزن"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    // The one button serves both as the default and as the escape button, so Enter and Escape both
    // close the box through it.
    QCOMPARE(box->defaultButton(), buttons.first());
    QCOMPARE(box->escapeButton(), buttons.first());
}

// The header texts of a new workbook fit the boxes that show them, on the main window and on
// the splash: a box shows one line, a label the lines its height holds.
void Form2LayoutTest::starterHeaderFits_data()
{
    // Each row names a cell of the starter workbook's first sheet and the control that shows it.
    // Cells a2, a3, a5 and a6 are shown on both windows, a1 only on Form2 and a4 only on the
    // splash.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<QString>("control");
    const struct
    {
        const char *cell;
        bool splash;
        const char *control;
    } shown[] = {{"a1", false, "Label8"}, {"a2", false, "Text2"},  {"a3", false, "Text3"},
                 {"a5", false, "Text12"}, {"a6", false, "Text13"}, {"a2", true, "Text1"},
                 {"a3", true, "Text2"},   {"a4", true, "Label1"},  {"a5", true, "Label2"},
                 {"a6", true, "Label3"}};
    // Tags read like "a2 in Text1 of Form1".
    for (const auto &s : shown)
        QTest::addRow("%s in %s of %s", s.cell, s.control, s.splash ? "Form1" : "Form2")
            << QString::fromLatin1(s.cell) << s.splash << QString::fromLatin1(s.control);
}

void Form2LayoutTest::starterHeaderFits()
{
    QFETCH(QString, cell);
    QFETCH(bool, splash);
    QFETCH(QString, control);
    // A new starter workbook is created for each row, and its first sheet's cell text is what must
    // fit.
    const auto book = StarterWorkbook::create();
    const QString text = book->Worksheets(1)->Range(cell).Text();
    QVERIFY(!text.isEmpty());
    // A Form1 is built only for splash rows and is destroyed at the end of the row. Otherwise the
    // shared Form2 is searched.
    std::unique_ptr<Form1> form1;
    QWidget *window = m_form.get();
    if (splash) {
        form1 = std::make_unique<Form1>(m_session, QString());
        window = form1.get();
    }
    QWidget *shownIn = window->findChild<QWidget *>(control);
    QVERIFY(shownIn);
    if (auto *box = qobject_cast<QLineEdit *>(shownIn)) {
        // Inside the frame and the box's own margin of two pixels a side.
        const int room = box->width() - 2 * 2 - 2 * 2;
        const int width = box->fontMetrics().horizontalAdvance(text);
        QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 > %2").arg(width).arg(room)));
    } else {
        auto *label = qobject_cast<QLabel *>(shownIn);
        QVERIFY(label);
        // The text is put into the label first, so the measurements below are of this text in this
        // label.
        label->setText(text);
        // A label lower than two lines holds one, whatever the font's line spacing says.
        const QRect room = label->contentsRect();
        // The label's room is compared with two line spacings. A shorter label is held to a single
        // line of text width, and a taller one to the height its wrapped text needs.
        if (room.height() < 2 * label->fontMetrics().lineSpacing()) {
            const int width = label->fontMetrics().horizontalAdvance(text);
            QVERIFY2(width <= room.width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(width).arg(room.width())));
        } else {
            const int height = label->heightForWidth(label->width());
            QVERIFY2(height <= label->height(),
                     qPrintable(QStringLiteral("%1 > %2").arg(height).arg(label->height())));
        }
    }
}

QTEST_MAIN(Form2LayoutTest)
#include "Form2LayoutTest.moc"
