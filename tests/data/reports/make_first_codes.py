#!/usr/bin/python3
"""Makes the workbooks of `makhzan-tool check --measure` whose first item code is a number shown
with a number format.

openpyxl writes first-code-NAME.xlsx for each of CASES: an items table whose first code (B2) is
the number given, in the number format given, and a movements table with rows of that code, as
a number and as the text the format shows. The measure selects the first code, posts a movement
of it and refreshes the summary: each workbook must let it.

Run by hand with /usr/bin/python3 when they must change. Needs python3-openpyxl.
"""
import os

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

# name, first code, its number format, the code as that format shows it
CASES = [
    ("padded", 1001, "0000", "1001"),
    ("thousands", 1001, "#,##0", "1,001"),
    ("leading-zeros", 42, "00000", "00042"),
    ("barcode", 1234567890123456, "0", "1234567890123456"),
]


def main():
    for name, code, number_format, shown in CASES:
        book = openpyxl.Workbook()
        items = book.active
        items.title = "الأصناف"
        items.sheet_view.rightToLeft = True
        items["B1"], items["C1"] = "الكود", "الاسم"
        items["B2"], items["C2"] = code, "صنف أول"
        items["B2"].number_format = number_format
        items["B3"], items["C3"] = 7, "صنف ثان"
        moves = book.create_sheet("الحركة")
        moves.sheet_view.rightToLeft = True
        for c, text in enumerate(("التاريخ", "الكود", "الاسم", "الوارد", "المنصرف", "الرصيد"), 1):
            moves.cell(1, c, text)
        for row, (date, moved, incoming, outgoing) in enumerate(
                [("2026-01-02", code, 10, None), ("2026-01-03", shown, None, 4),
                 ("2026-01-04", 7, 3, None)], 2):
            moves.cell(row, 1, date)
            moves.cell(row, 2, moved)
            if incoming is not None:
                moves.cell(row, 4, incoming)
            if outgoing is not None:
                moves.cell(row, 5, outgoing)
        book.save(os.path.join(HERE, "first-code-%s.xlsx" % name))


if __name__ == "__main__":
    main()
