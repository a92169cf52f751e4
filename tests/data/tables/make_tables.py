#!/usr/bin/python3
"""Makes the stock workbooks whose movements lie in a table or under a filter.

Run by hand with /usr/bin/python3 when they must change; README.md says what each holds.
Needs python3-openpyxl.
"""
import datetime
import os

import openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.filters import AutoFilter
from openpyxl.worksheet.table import Table, TableStyleInfo

HERE = os.path.dirname(os.path.abspath(__file__))
ITEMS = [(35, "سكر"), (40, "أرز")]
HEADINGS = ["التاريخ", "الكود", "الاسم", "وارد", "منصرف", "الرصيد"]
# date, code, name, incoming, outgoing, balance after
MOVEMENTS = [
    (datetime.date(2026, 1, 1), 35, "سكر", 100, None, 100),
    (datetime.date(2026, 1, 2), 40, "أرز", 50, None, 50),
    (datetime.date(2026, 1, 3), 35, "سكر", None, 30, 70),
    (datetime.date(2026, 1, 4), 40, "أرز", 20, None, 70),
    (datetime.date(2026, 1, 5), 35, "سكر", 5, None, 75),
]
DATE_FORMAT = "yyyy-mm-dd"
MONEY_FORMAT = '"$"#,##0.00'


def stock_book():
    book = openpyxl.Workbook()
    items = book.active
    items.title = "الأصناف"
    items.sheet_view.rightToLeft = True
    movements = book.create_sheet("الحركة")
    movements.sheet_view.rightToLeft = True
    for col, text in enumerate(["الكود", "الاسم", "الوارد", "المنصرف", "الرصيد"], start=2):
        items.cell(1, col, text)
    for r, (code, name) in enumerate(ITEMS, start=2):
        items.cell(r, 2, code)
        items.cell(r, 3, name)
    for col, text in enumerate(HEADINGS, start=1):
        movements.cell(1, col, text)
    for r, row in enumerate(MOVEMENTS, start=2):
        for col, value in enumerate(row, start=1):
            if value is None:
                continue
            cell = movements.cell(r, col, value)
            if col == 1:
                cell.number_format = DATE_FORMAT
            elif col in (4, 5):
                cell.number_format = MONEY_FORMAT
    # a taller row among the movements: its height moves with it
    movements.row_dimensions[4].height = 24
    for name, sheet, cells in (("Makhzan_Items", "الأصناف", "$B:$F"),
                               ("Makhzan_Movements", "الحركة", "$A:$F")):
        book.defined_names.append(DefinedName(name, attr_text="'%s'!%s" % (sheet, cells)))
    return book, items, movements


def add_table(movements, totals):
    last = len(MOVEMENTS) + 1
    table = Table(displayName="Moves", ref="A1:F%d" % (last + int(totals)))
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
    table._initialise_columns()
    for column, heading in zip(table.tableColumns, HEADINGS):
        column.name = heading
    if totals:
        table.totalsRowCount = 1
        table.autoFilter = AutoFilter(ref="A1:F%d" % last)
        table.tableColumns[0].totalsRowLabel = "الإجمالي"
        movements.cell(last + 1, 1, "الإجمالي")
        for index, col in ((3, "D"), (4, "E")):
            table.tableColumns[index].totalsRowFunction = "sum"
            movements["%s%d" % (col, last + 1)] = "=SUBTOTAL(109,Moves[%s])" % HEADINGS[index]
    movements.add_table(table)


def summary(book, table):
    sheet = book.create_sheet("ملخص")
    sheet["A1"] = "الوارد"
    sheet["B1"] = "=SUM(Moves[وارد])" if table else "=SUM(الحركة!D2:D100)"
    sheet["A2"] = "المنصرف"
    sheet["B2"] = "=SUM(Moves[منصرف])" if table else "=SUM(الحركة!E2:E100)"


def main():
    for name, kind in (("movements-table.xlsx", "table"),
                       ("movements-table-totals.xlsx", "totals"),
                       ("movements-filter.xlsx", "filter")):
        book, items, movements = stock_book()
        if kind == "filter":
            movements.auto_filter.ref = "A1:F%d" % (len(MOVEMENTS) + 1)
        else:
            add_table(movements, kind == "totals")
        summary(book, kind != "filter")
        book.save(os.path.join(HERE, name))


if __name__ == "__main__":
    main()
