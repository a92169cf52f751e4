#include "spreadsheet/base/ErrorCode.h"

#include "spreadsheet/base/ErrorTable.h"

#include <algorithm>
#include <iterator>

namespace spreadsheet {

namespace {

// Numbers follow the run-time error numbers that spreadsheet users know where one exists.
constexpr ErrorRow<ErrorCode> kErrors[] = {
    {ErrorCode::None, 0, ""},
    {ErrorCode::Overflow, 6, "فيض: الناتج أكبر من أن يحسب"},
    {ErrorCode::TypeMismatch, 13, "عدم تطابق النوع: قيمة الخلية لا تتحول إلى نص أو رقم"},
    {ErrorCode::LookupFailed, 1004, "تعذر العثور على الصنف في جدول الأصناف"},
    {ErrorCode::BadAddress, 1004, "عنوان الخلية غير صالح"},
    {ErrorCode::SheetMissing, 9, "الفهرس خارج النطاق: ورقة العمل غير موجودة"},
    {ErrorCode::FileMissing, 53, "الملف غير موجود"},
    {ErrorCode::FileUnreadable, 75, "تعذر الوصول إلى الملف"},
    {ErrorCode::WrongPassword, 1004, "كلمة المرور غير صحيحة"},
    {ErrorCode::NotAWorkbook, 1004, "الملف ليس مصنف جداول بيانات"},
    {ErrorCode::DamagedFile, 1004, "الملف تالف ولا يمكن فتحه"},
    {ErrorCode::SaveFailed, 1004, "تعذر حفظ الملف، وبقي الملف السابق كما كان"},
    {ErrorCode::TextTooLong, 1004, "النص أطول من أن تحمله خلية (32767 حرفًا على الأكثر)"},
    {ErrorCode::Locked, 70, "الملف مفتوح في نسخة أخرى من البرنامج"},
    {ErrorCode::ChangedOnDisk, 1004, "تغير الملف على القرص منذ فتحه"},
    {ErrorCode::JournalFailed, 75, "تعذر حفظ بيانات الاسترجاع بجانب المصنف؛ احفظ المصنف الآن"},
    {ErrorCode::ReadOnlyFile, 75,
     "الملف للقراءة فقط: يمكن العمل عليه، لكن لن يمكن حفظ أي تغيير فيه"},
    {ErrorCode::OutOfMemory, 7, "الذاكرة غير كافية لإتمام العملية"},
    {ErrorCode::BadFormula, 1004, "الصيغة غير صحيحة"},
    {ErrorCode::SheetFull, 1004,
     "لا يمكن إدراج الصفوف: ستخرج خلايا غير فارغة من آخر الورقة، ولم يتغير شيء"},
    {ErrorCode::BackupFailed, 75,
     "تعذر حفظ نسخة احتياطية من الملف قبل حفظه، فلم يحفظ شيء وبقي الملف كما كان.\n"
     "تأكد من وجود مساحة كافية على القرص، ومن أن مجلد النسخ الاحتياطية بجانب المصنف يمكن "
     "الكتابة فيه، ثم احفظ مرة أخرى."},
    // %1: the two names.
    {ErrorCode::DuplicateSheetName, 1004,
     "في المصنف ورقتان بالاسم نفسه: %1 (لا فرق في أسماء الأوراق بين الحروف الكبيرة والصغيرة)، "
     "وتعد برامج الجداول مثل هذا الملف تالفًا. لم يفتح الملف ولم يتغير فيه شيء؛ غيّر اسم إحدى "
     "الورقتين في برنامج الجداول ثم افتحه من جديد"},
    // Shown only when a program's error comes without its list.
    {ErrorCode::Program, 1004, "خطأ في البرنامج"},
};

// A new code without its row stops the build.
static_assert(rowsFollowTheCodes(kErrors, kErrorCodeCount, true),
              "every error code needs its row, in order, in kErrors");

// Told plainly: the program declines, or the user has the way forward.
// (A file another copy holds is not among them: its detail names that copy's process.)
constexpr ErrorCode kPlainRefusals[] = {
    ErrorCode::TextTooLong,  ErrorCode::ReadOnlyFile,       ErrorCode::SheetFull,
    ErrorCode::BackupFailed, ErrorCode::DuplicateSheetName,
};

} // namespace

int errorNumber(ErrorCode code)
{
    return rowOf(kErrors, int(code)).number;
}

QString errorText(ErrorCode code)
{
    return QString::fromUtf8(rowOf(kErrors, int(code)).text);
}

bool isPlainRefusal(ErrorCode code)
{
    return std::find(std::begin(kPlainRefusals), std::end(kPlainRefusals), code) !=
           std::end(kPlainRefusals);
}

} // namespace spreadsheet
