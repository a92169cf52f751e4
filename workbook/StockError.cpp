/*
 * Supplies the error category for StockError codes. Each code has one table row holding its
 * run-time number and its Arabic text, and a compile-time check keeps the rows in the enum's
 * order. A predicate marks which errors are plain refusals. stockErrors() hands out one constexpr
 * category built from the three lookups.
 */
#include "workbook/StockError.h"

#include "spreadsheet/base/ErrorTable.h"

namespace {

// Numbers follow the run-time error numbers that spreadsheet users know where one exists.
constexpr spreadsheet::ErrorRow<StockError> kStockErrors[] = {
    {StockError::TooFewSheets, 9, "المصنف يجب أن يحتوي على ورقتي عمل على الأقل"},
    {StockError::TableFull, 1004, "الجدول ممتلئ: لا يوجد صف فارغ، ولم يكتب شيء"},
    {StockError::ComponentFailed, 429, "تعذر تشغيل مكون جداول البيانات"},
    {StockError::WindowLoadFailed, 1004, "تعذر تحميل النافذة الرئيسية"},
    {StockError::DuplicateCode, 1004, "كود الصنف موجود بالفعل في جدول الأصناف، ولم يكتب شيء"},
    {StockError::NotAnItem, 1004, "لا يوجد صنف بهذا الكود في جدول الأصناف"},
};

// A new code without its row stops the build.
static_assert(spreadsheet::rowsFollowTheCodes(kStockErrors, kStockErrorCount),
              "every stock error needs its row, in order, in kStockErrors");

// The program's refusals, told plainly.
bool stockErrorPlain(int code)
{
    // Only these three codes are plain; TooFewSheets, ComponentFailed and WindowLoadFailed fall
    // through to false.
    switch (StockError(code)) {
    case StockError::TableFull:
    case StockError::DuplicateCode:
    case StockError::NotAnItem:
        return true;
    default:
        return false;
    }
}

int stockErrorNumber(int code)
{
    // Several codes share 1004, so the number alone does not identify the code; the text does.
    return spreadsheet::rowOf(kStockErrors, code).number;
}

QString stockErrorText(int code)
{
    return QString::fromUtf8(spreadsheet::rowOf(kStockErrors, code).text);
}

// The category holds function pointers only, so it can be constexpr and shared by every Error that
// refers to it.
constexpr spreadsheet::ErrorCategory kCategory{stockErrorNumber, stockErrorText, stockErrorPlain};

} // namespace

const spreadsheet::ErrorCategory &stockErrors()
{
    return kCategory;
}
