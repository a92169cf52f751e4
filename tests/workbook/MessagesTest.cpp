// What the main window says, written here as the program's users know it, against the table the
// window takes its texts from: a changed word, a lost line break or a swapped message fails here.
#include "spreadsheet/base/ErrorCode.h"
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

} // namespace
