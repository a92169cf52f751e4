#include "workbook/StarterWorkbook.h"

#include "workbook/StockLayout.h"
#include "workbook/StockTables.h"

std::unique_ptr<spreadsheet::Workbook> StarterWorkbook::create()
{
    auto book = std::make_unique<spreadsheet::Workbook>();
    spreadsheet::Worksheet *items = book->addWorksheet(QStringLiteral("الأصناف"));
    spreadsheet::Worksheet *moves = book->addWorksheet(QStringLiteral("الحركة"));
    items->setRightToLeft(true);
    moves->setRightToLeft(true);

    // Each fits the box that shows it on the main window and on the splash at the design's
    // sizes: A2, A3, A5 and A6 the one-line boxes of the main window.
    const char16_t *headerTexts[] = {
        u"مخزن - سجل أصناف المحل وحركتها", u"مرحبًا بكم في برنامج المخزن",
        u"إدارة المخزون بسهولة ودقة",      u"مخزن",
        u"ملف واحد محمي بكلمة مرور",       u"للمساعدة: دليل الاستخدام",
    };
    for (int i = 0; i < 6; ++i)
        items->Cells(i + 1, 1).setValue(QString::fromUtf16(headerTexts[i]));
    const char16_t *itemHeadings[] = {u"كود الصنف", u"اسم الصنف", u"إجمالي الوارد",
                                      u"إجمالي المنصرف", u"الرصيد"};
    for (int i = 0; i < 5; ++i)
        items->Cells(1, StockLayout::kItemCode + i).setValue(QString::fromUtf16(itemHeadings[i]));
    const char16_t *moveHeadings[] = {u"التاريخ", u"كود الصنف", u"اسم الصنف",
                                      u"الوارد",  u"المنصرف",   u"الرصيد بعد"};
    for (int i = 0; i < 6; ++i)
        moves->Cells(1, StockLayout::kMoveDate + i).setValue(QString::fromUtf16(moveHeadings[i]));
    StockTables::mark(*book, items, moves);
    book->setSaved(true);
    return book;
}
