/*
 * Builds the shared strings part that a save writes. collect() walks each worksheet's columns and
 * gives each pool string its table index in order of first use, counting every reference on the
 * way. xml() then writes the strings in that order. m_indexes maps a pool index to a table index
 * and holds -1 until the string is collected, so indexOf gives final answers only after every
 * sheet has been collected.
 */
#include "spreadsheet/xlsx/SharedStringTable.h"

#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

SharedStringTable::SharedStringTable(const StringPool &strings)
    : m_strings(strings), m_indexes(strings.size(), -1)
{
}

void SharedStringTable::collect(const Worksheet &sheet)
{
    const int columns = sheet.lastColumn();
    for (int c = 1; c <= columns; ++c) {
        const ColumnStore *store = sheet.column(c);
        if (!store)
            continue;
        store->forEachValue(1, kMaxRows, [&](int, const CellSlot &slot) {
            // Only text cells without a formula go into the table.
            if (slot.kind != CellSlot::Text || slot.hasFormula)
                return;
            // count is the number of referencing cells and uniqueCount the number of distinct
            // strings. For example, cells holding "a", "b" and "a" give count 3, uniqueCount 2,
            // with a at 0 and b at 1.
            ++m_references;
            int &index = m_indexes[slot.string];
            if (index < 0) {
                index = int(m_order.size());
                m_order.push_back(slot.string);
            }
        });
    }
}

QByteArray SharedStringTable::xml(const QByteArray &mainNamespace, const Package *package) const
{
    QByteArray out;
    out.reserve(qsizetype(m_order.size()) * 32 + 256);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"");
    XmlText::appendAttribute(
        out, std::string_view(mainNamespace.constData(), size_t(mainNamespace.size())));
    out.append("\" count=\"");
    out.append(QByteArray::number(m_references));
    out.append("\" uniqueCount=\"");
    out.append(QByteArray::number(qsizetype(m_order.size())));
    out.append("\">");
    for (const quint32 index : m_order) {
        out.append("<si>");
        const QByteArray *rich = nullptr;
        if (package) {
            const auto it = package->richTexts().constFind(index);
            if (it != package->richTexts().cend())
                rich = &it.value();
        }
        if (rich) {
            // Rich markup that was read from the package is written as it came, in place of a <t>
            // element.
            out.append(*rich);
        } else {
            const QString &text = m_strings.at(index);
            // needsPreserve decides whether the text gets xml:space="preserve".
            out.append(XmlText::needsPreserve(text) ? "<t xml:space=\"preserve\">" : "<t>");
            XmlText::appendCellText(out, text);
            out.append("</t>");
        }
        out.append("</si>");
    }
    out.append("</sst>");
    return out;
}

} // namespace spreadsheet::xlsx
