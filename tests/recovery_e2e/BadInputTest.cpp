// Bad input typed or pasted into the main window's boxes, posted and saved: the cell holds what
// the box held, the program reads it back, and the saved file still opens in openpyxl (after
// msoffcrypto-tool has decrypted it) with the same text.
#include "ShopDriver.h"
#include "ShopFolder.h"
#include "forms/Appearance.h"
#include "forms/DropDownCombo.h"
#include "forms/Form2.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"

#include "tests/support/TestProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using spreadsheet::ErrorCode;
using spreadsheet::Value;

namespace {

// The box the input goes into, and with it the cell it lands in.
enum class Box
{
    Date,     // movements A2
    Code,     // movements B2
    Incoming, // movements D2
    NewCode,  // items B5, below the three items
    NewName,  // items C5
    Header,   // items A2, saved by the header edit itself
};

enum class Entry
{
    Typed,  // one key event per character (a surrogate pair in one), as an input method sends
    Pasted, // Ctrl+V from the clipboard
    PastedTooLong, // the box's usual text typed, then a paste over it that the box refuses
};

struct Cell
{
    int sheet;
    const char *address;
};

Cell cellOf(Box box)
{
    switch (box) {
    case Box::Date:
        return {2, "A2"};
    case Box::Code:
        return {2, "B2"};
    case Box::Incoming:
        return {2, "D2"};
    case Box::NewCode:
        return {1, "B5"};
    case Box::NewName:
        return {1, "C5"};
    case Box::Header:
        return {1, "A2"};
    }
    return {};
}

QString fromUnits(const QJsonArray &units)
{
    QString text;
    for (const QJsonValue &u : units)
        text.append(QChar(char16_t(u.toInt())));
    return text;
}

QString repeated(const QString &piece, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

const QString kDone = QStringLiteral("تمت العملية بنجاح");
const QString kEdited = QStringLiteral("تم التعديل بنجاح");
constexpr qsizetype kPaste = 100'000;
constexpr qsizetype kBoxLimit = 32'767; // the longest text a cell holds

// What a posting, a new item or a header edit puts in the boxes the input does not go into.
QString usualText(Box box)
{
    switch (box) {
    case Box::Date:
        return QStringLiteral("2024/01/05");
    case Box::Code:
    case Box::NewCode:
        return box == Box::Code ? QStringLiteral("1001") : QStringLiteral("3001");
    case Box::Incoming:
        return QStringLiteral("5");
    case Box::NewName:
        return QStringLiteral("ملح");
    case Box::Header:
        return QStringLiteral("مخزن");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(spreadsheet::Value)

class BadInputTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Appearance::apply(*qApp); }
    void boxes_data();
    void boxes();

private:
    void enter(QWidget *box, const QString &text, Entry how);
    void fill(Form2 &f, Box box, const QString &text, Entry how);
};

void BadInputTest::enter(QWidget *box, const QString &text, Entry how)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (how == Entry::PastedTooLong) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents(); // the refusal is told once the box has undone it
        return;
    }
    if (how == Entry::Pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString key = text.mid(i, n);
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, key, Qt::NoModifier);
        i += n - 1;
    }
}

// Everything else a posting, a new item or a header edit needs, then the input, then the button.
void BadInputTest::fill(Form2 &f, Box box, const QString &text, Entry how)
{
    const auto into = [&](QWidget *w, Box b) {
        if (b != box) {
            enter(w, usualText(b), Entry::Typed);
            return;
        }
        if (how == Entry::PastedTooLong)
            enter(w, usualText(b), Entry::Typed);
        enter(w, text, how);
    };
    switch (box) {
    case Box::Date:
    case Box::Code:
    case Box::Incoming:
        into(f.Combo1, Box::Code);
        into(f.Text4, Box::Date);
        into(f.Text7, Box::Incoming);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        break;
    case Box::NewCode:
    case Box::NewName:
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        into(f.Text10, Box::NewCode);
        into(f.Text11, Box::NewName);
        QTest::mouseClick(f.Command10, Qt::LeftButton);
        break;
    case Box::Header:
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        into(f.Text2, Box::Header);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        break;
    }
}

void BadInputTest::boxes_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<Value>("stored");
    // What openpyxl returns for the text: it leaves the _xHHHH_ escapes of shared strings as they
    // are in the file, where a cell's control characters (the carriage return too), lone surrogates
    // and non-characters must be escaped. A null string: the stored text itself.
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QStringList>("told"); // the messages shown, the success message last

    const auto text = [](const QString &t) { return Value::text(t); };
    const QString controls = QStringLiteral("a\x01"
                                            "b\x07"
                                            "c\x1b"
                                            "d\x7f"
                                            "e");
    const QString allControls = QStringLiteral("a\x01"
                                               "b\x07"
                                               "c\x1b"
                                               "d\te\nf\rg\x7f"
                                               "h");
    const QString marks = QStringLiteral("\u200F2024/01/05\u200E \u202Bوارد\u202C \u2067x\u2069 "
                                         "\u061C");
    const QString loneHigh = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
    const QString loneLow = QChar(0xDC00) + QStringLiteral("A9");
    const QString nonCharacters = QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b") +
                                  QChar(0xFFFF) + QStringLiteral("c");
    const QString mixed = QStringLiteral("\u200Fمخزن") + QChar(0x01) + QChar(0xD800);
    const QString letters = repeated(QStringLiteral("بضاعة 0123456789 "), kPaste);
    const QString digits = repeated(QStringLiteral("1"), kPaste);
    // A character outside the basic plane across a cell's limit, and one that just fits.
    const QString pairAcrossLimit = repeated(QStringLiteral("x"), kBoxLimit - 1) +
                                    QStringLiteral("\U0001F600") +
                                    repeated(QStringLiteral("y"), kPaste - kBoxLimit - 1);
    const QString pairAtLimit =
        repeated(QStringLiteral("x"), kBoxLimit - 2) + QStringLiteral("\U0001F600");
    const QString tooLong = spreadsheet::Error{ErrorCode::TextTooLong, {}}.message();

    QTest::newRow("control characters typed in the date")
        << Box::Date << Entry::Typed << controls << text(QStringLiteral("abcde")) << QString()
        << QStringList{kDone};
    QTest::newRow("control characters pasted in the date")
        << Box::Date << Entry::Pasted << allControls << text(allControls)
        << QStringLiteral("a_x0001_b_x0007_c_x001B_d\te\nf_x000D_g\x7f"
                          "h")
        << QStringList{kDone};
    QTest::newRow("control characters pasted in the code")
        << Box::Code << Entry::Pasted << controls << text(controls)
        << QStringLiteral("a_x0001_b_x0007_c_x001B_d\x7f"
                          "e")
        << QStringList{kDone};
    QTest::newRow("control characters pasted around a quantity")
        << Box::Incoming << Entry::Pasted
        << QStringLiteral("\x0b"
                          "7\x0c")
        << text(QStringLiteral("\x0b"
                               "7\x0c"))
        << QStringLiteral("_x000B_7_x000C_") << QStringList{kDone};
    QTest::newRow("NUL pasted in the date")
        << Box::Date << Entry::Pasted << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
        << text(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("a_x0000_b")
        << QStringList{kDone};
    QTest::newRow("right-to-left marks typed in the date")
        << Box::Date << Entry::Typed << marks << text(marks) << QString() << QStringList{kDone};
    QTest::newRow("right-to-left mark typed before a quantity")
        << Box::Incoming << Entry::Typed << QStringLiteral("\u200F12")
        << text(QStringLiteral("\u200F12")) << QString() << QStringList{kDone};
    QTest::newRow("embedding marks pasted in a new item's name")
        << Box::NewName << Entry::Pasted << QStringLiteral("\u202Bشاي أخضر\u202C\u200F")
        << text(QStringLiteral("\u202Bشاي أخضر\u202C\u200F")) << QString() << QStringList{kDone};
    QTest::newRow("lone surrogate typed in the date")
        << Box::Date << Entry::Typed << loneHigh << text(QStringLiteral("abcd")) << QString()
        << QStringList{kDone};
    QTest::newRow("lone surrogate pasted in the date")
        << Box::Date << Entry::Pasted << loneHigh << text(loneHigh) << QStringLiteral("ab_xD800_cd")
        << QStringList{kDone};
    QTest::newRow("lone low surrogate pasted in a new item's code")
        << Box::NewCode << Entry::Pasted << loneLow << text(loneLow) << QStringLiteral("_xDC00_A9")
        << QStringList{kDone};
    QTest::newRow("surrogate pair typed whole")
        << Box::Date << Entry::Typed << QStringLiteral("\U0001F600 فاتورة")
        << text(QStringLiteral("\U0001F600 فاتورة")) << QString() << QStringList{kDone};
    QTest::newRow("non-characters pasted in a new item's name")
        << Box::NewName << Entry::Pasted << nonCharacters << text(nonCharacters)
        << QStringLiteral("a_xFFFE_b_xFFFF_c") << QStringList{kDone};
    QTest::newRow("text that reads as an escape")
        << Box::Date << Entry::Typed << QStringLiteral("_x0041_") << text(QStringLiteral("_x0041_"))
        << QString() << QStringList{kDone};
    // A paste longer than a cell holds is refused whole: the box keeps its text, the user is
    // told, and the posting goes on with what the box shows.
    QTest::newRow("100,000 characters pasted in the date")
        << Box::Date << Entry::PastedTooLong << letters << text(usualText(Box::Date)) << QString()
        << QStringList{tooLong, kDone};
    QTest::newRow("100,000 characters pasted in a new item's name")
        << Box::NewName << Entry::PastedTooLong << letters << text(usualText(Box::NewName))
        << QString() << QStringList{tooLong, kDone};
    QTest::newRow("100,000 digits pasted as a quantity")
        << Box::Incoming << Entry::PastedTooLong << digits << Value::number(5) << QString()
        << QStringList{tooLong, kDone};
    QTest::newRow("100,000 characters pasted, a pair across the limit")
        << Box::NewName << Entry::PastedTooLong << pairAcrossLimit << text(usualText(Box::NewName))
        << QString() << QStringList{tooLong, kDone};
    QTest::newRow("a pair ending at the limit pasted whole")
        << Box::NewName << Entry::Pasted << pairAtLimit << text(pairAtLimit) << QString()
        << QStringList{kDone};
    QTest::newRow("marks, a control character and a lone surrogate pasted in a header text")
        << Box::Header << Entry::Pasted << mixed << text(mixed)
        << QStringLiteral("\u200Fمخزن_x0001__xD800_") << QStringList{kEdited};
}

void BadInputTest::boxes()
{
    QFETCH(Box, box);
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(Value, stored);
    QFETCH(QString, peer);
    QFETCH(QStringList, told);
    const Cell cell = cellOf(box);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const spreadsheet::Status created = ShopFolder::create(dir.path());
    QVERIFY2(created.ok(), qPrintable(created.error().message()));
    {
        ShopDriver shop(dir.path());
        QStringList messages, asked;
        shop.onMessage = [&](const QString &text) { messages.append(text); };
        shop.onPrompt = [&](const QString &text) { asked.append(text); };
        QVERIFY(shop.start());
        fill(shop.form(), box, input, how);
        QCOMPARE(messages, told);
        QVERIFY(shop.save());
        QVERIFY(asked.isEmpty());
        QCOMPARE(shop.workbook()
                     ->Worksheets(cell.sheet)
                     ->Range(QString::fromLatin1(cell.address))
                     .Value(),
                 stored);
    }

    // Our own reader: the same value.
    const auto book = ShopFolder::open(dir.path());
    QVERIFY2(book.ok(), qPrintable(book.error().message()));
    QCOMPARE(book.value()->Worksheets(cell.sheet)->Range(QString::fromLatin1(cell.address)).Value(),
             stored);

    // Another program's reader.
    const QString key = QStringLiteral("%1:%2").arg(cell.sheet).arg(QLatin1String(cell.address));
    const TestProcess::Run python =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON),
                         {QStringLiteral(READ_CELLS), ShopFolder::workbookPath(dir.path()),
                          ShopFolder::password(dir.path()), key});
    QVERIFY2(python.exitCode == 0, qPrintable(python.errors));
    const QJsonObject read =
        QJsonDocument::fromJson(python.out.toUtf8()).object().value(key).toObject();
    if (stored.isNumber()) {
        QCOMPARE(read.value(QStringLiteral("type")).toString(), QStringLiteral("number"));
        QCOMPARE(read.value(QStringLiteral("value")).toDouble(), stored.asNumber());
        return;
    }
    QVERIFY(stored.isText());
    QCOMPARE(read.value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    QCOMPARE(fromUnits(read.value(QStringLiteral("units")).toArray()),
             peer.isNull() ? stored.asText() : peer);
    // openpyxl's own decoding of the escapes gives the characters back (a text that reads as an
    // escape itself is the one it cannot tell apart).
    if (!stored.asText().contains(QLatin1String("_x")))
        QCOMPARE(fromUnits(read.value(QStringLiteral("decoded")).toArray()), stored.asText());
}

QTEST_MAIN(BadInputTest)
#include "BadInputTest.moc"
