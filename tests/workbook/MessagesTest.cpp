// What the main window says, written here as the program's users know it, against the table the
// window takes its texts from: a changed word, a lost line break or a swapped message fails here.
#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ErrorCode.h"
#include "workbook/PendingWork.h"
#include "workbook/StockError.h"
#include "workbook/StockMessage.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase
{
    const char *name; // the handler and the moment that shows the message
    StockMessage message;
    const char16_t *text;
};

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowMessage : public testing::TestWithParam<MessageCase>
{
};

TEST_P(WindowMessage, IsTheTextTheUserKnows)
{
    EXPECT_EQ(stockMessageText(GetParam().message), QString::fromUtf16(GetParam().text));
}

const MessageCase kMessages[] = {
    {"Command3_EmptyDate", StockMessage::DataMissing, u"\r\nيجب ادخال جميع البيانات"},
    {"Command3_Posted", StockMessage::OperationSucceeded, u"تمت العملية بنجاح"},
    {"Command10_EmptyCode", StockMessage::DataMissing, u"\r\nيجب ادخال جميع البيانات"},
    {"Command10_Added", StockMessage::OperationSucceeded, u"تمت العملية بنجاح"},
    {"Command1_Saved", StockMessage::EditSucceeded, u"تم التعديل بنجاح"},
};

INSTANTIATE_TEST_SUITE_P(Form2, WindowMessage, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<MessageCase> &tested) {
                             return std::string(tested.param.name);
                         });

// The run-time failures a handler can meet keep the numbers spreadsheet users know them by.
TEST(RuntimeErrorNumbers, AreTheOnesUsersKnow)
{
    using spreadsheet::ErrorCode;
    const struct
    {
        ErrorCode code;
        int number;
    } known[] = {
        {ErrorCode::Overflow, 6},      // a floating-point result out of range
        {ErrorCode::TypeMismatch, 13}, // a cell value that cannot be converted
        {ErrorCode::SheetMissing, 9},  // a worksheet the workbook does not have
        {ErrorCode::LookupFailed, 1004},
    };
    for (const auto &k : known)
        EXPECT_EQ(spreadsheet::errorNumber(k.code), k.number) << int(k.code);
}

// The program's refusals are said as its own messages are: the Arabic text alone, with no
// run-time error number and no developer's detail, whatever detail the error carries.
struct RefusalCase
{
    const char *name;
    spreadsheet::Error error;
    const char16_t *text;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(Refusal, IsAPlainMessage)
{
    const spreadsheet::Error &error = GetParam().error;
    EXPECT_TRUE(error.plain());
    EXPECT_EQ(error.message(), QString::fromUtf16(GetParam().text));
}

using spreadsheet::ErrorCode;

const RefusalCase kRefusals[] = {
    {"DuplicateCode", stockError(StockError::DuplicateCode),
     u"كود الصنف موجود بالفعل في جدول الأصناف، ولم يكتب شيء"},
    {"FullTable", stockError(StockError::TableFull, QStringLiteral("movements")),
     u"الجدول ممتلئ: لا يوجد صف فارغ، ولم يكتب شيء"},
    {"NoSuchItem", stockError(StockError::NotAnItem, QStringLiteral("1234")),
     u"لا يوجد صنف بهذا الكود في جدول الأصناف"},
    {"TextTooLong",
     {ErrorCode::TextTooLong, {}},
     u"النص أطول من أن تحمله خلية (32767 حرفًا على الأكثر)"},
    {"ReadOnlyFile",
     {ErrorCode::ReadOnlyFile, QStringLiteral("/srv/shop/zovil.dat")},
     u"الملف للقراءة فقط: يمكن العمل عليه، لكن لن يمكن حفظ أي تغيير فيه"},
    {"RowsPastTheSheet",
     {ErrorCode::SheetFull, {}},
     u"لا يمكن إدراج الصفوف: ستخرج خلايا غير فارغة من آخر الورقة، ولم يتغير شيء"},
    // The way forward is the user's: room on the disk, or the backups folder's permissions.
    {"NoBackup",
     {ErrorCode::BackupFailed, QStringLiteral("backups: No space left on device")},
     u"تعذر حفظ نسخة احتياطية من الملف قبل حفظه، فلم يحفظ شيء وبقي الملف كما كان.\n"
     u"تأكد من وجود مساحة كافية على القرص، ومن أن مجلد النسخ الاحتياطية بجانب المصنف يمكن "
     u"الكتابة فيه، ثم احفظ مرة أخرى."},
};

INSTANTIATE_TEST_SUITE_P(Program, Refusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &tested) {
                             return std::string(tested.param.name);
                         });

// Any other failure keeps the run-time error message: its number, text and detail (for a file
// another copy holds, that copy's process).
TEST(UnexpectedFailure, KeepsTheRunTimeErrorMessage)
{
    for (const spreadsheet::Error &error :
         {spreadsheet::Error{ErrorCode::LookupFailed, {}},
          spreadsheet::Error{ErrorCode::SaveFailed, QStringLiteral("disk")},
          spreadsheet::Error{ErrorCode::DamagedFile, QStringLiteral("xl/workbook.xml")},
          spreadsheet::Error{ErrorCode::Locked, QStringLiteral("4242")},
          stockError(StockError::WindowLoadFailed)}) {
        EXPECT_FALSE(error.plain());
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("خطأ وقت التشغيل '%1':\n%2").arg(error.number()).arg(error.text())))
            << error.message().toStdString();
        EXPECT_EQ(error.message().contains(error.detail), true);
    }
}

// The restore question names the kinds of change an earlier run left, and when the last was
// made.
struct PendingCase
{
    const char *name;
    PendingWork work;
    const char16_t *described;
};

void PrintTo(const PendingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PendingWorkText : public testing::TestWithParam<PendingCase>
{
};

TEST_P(PendingWorkText, NamesEveryKind)
{
    EXPECT_EQ(GetParam().work.describe(), QString::fromUtf16(GetParam().described));
}

const QDateTime kLast(QDate(2026, 12, 14), QTime(9, 30, 15));

const PendingCase kPending[] = {
    {"OnePosting",
     {1, 0, 0, 0, 0, kLast},
     u"الحركات المرحلة: 1\nآخرها في \u20662026-12-14 09:30\u2069"},
    {"EveryKind",
     {2, 1, 1, 3, 5, kLast},
     u"الحركات المرحلة: 2\nالأصناف الجديدة: 1\nتعديلات في ملف الاكسيل: 5\n"
     u"تعديل بيانات الرأس: 1\nتحديث أرصدة الأصناف: 3\nآخرها في \u20662026-12-14 09:30\u2069"},
    {"SheetEditsAloneWithoutATime", {0, 0, 0, 0, 4, {}}, u"تعديلات في ملف الاكسيل: 4"},
};

INSTANTIATE_TEST_SUITE_P(RestoreQuestion, PendingWorkText, testing::ValuesIn(kPending),
                         [](const testing::TestParamInfo<PendingCase> &tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
