#include "workbook/StockError.h"

#include <iterator>

namespace {

struct StockErrorEntry
{
    StockError code;
    int number;
    const char *text; // UTF-8
};

// Numbers follow the run-time error numbers that spreadsheet users know where one exists.
constexpr StockErrorEntry kStockErrors[] = {
    {StockError::TooFewSheets, 9, "المصنف يجب أن يحتوي على ورقتي عمل على الأقل"},
    {StockError::TableFull, 1004, "الجدول ممتلئ: لا يوجد صف فارغ، ولم يكتب شيء"},
    {StockError::ComponentFailed, 429, "تعذر تشغيل مكون جداول البيانات"},
    {StockError::WindowLoadFailed, 1004, "تعذر تحميل النافذة الرئيسية"},
    {StockError::DuplicateCode, 1004, "كود الصنف موجود بالفعل في جدول الأصناف، ولم يكتب شيء"},
    {StockError::NotAnItem, 1004, "لا يوجد صنف بهذا الكود في جدول الأصناف"},
};

// One row for every code, in the order of the enum; a new code without its row stops the build.
constexpr bool stockTableFollowsTheCodes()
{
    if (std::size(kStockErrors) != size_t(kStockErrorCount))
        return false;
    for (int i = 0; i < kStockErrorCount; ++i) {
        if (kStockErrors[i].code != StockError(i) || kStockErrors[i].text[0] == '\0')
            return false;
    }
    return true;
}
static_assert(stockTableFollowsTheCodes(),
              "every stock error needs its row, in order, in kStockErrors");

const StockErrorEntry &stockEntry(int code)
{
    return kStockErrors[code >= 0 && code < kStockErrorCount ? code : 0];
}

int stockErrorNumber(int code)
{
    return stockEntry(code).number;
}

QString stockErrorText(int code)
{
    return QString::fromUtf8(stockEntry(code).text);
}

constexpr spreadsheet::ErrorCategory kCategory{stockErrorNumber, stockErrorText};

} // namespace

const spreadsheet::ErrorCategory &stockErrors()
{
    return kCategory;
}
