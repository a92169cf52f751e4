#!/usr/bin/python3
"""Makes the workbook of the row insertion and removal tests, and LibreOffice's own result of
each insertion and removal that the tests make.

openpyxl writes the workbook; LibreOffice computes it and saves it as rows.xlsx, the file the
tests open. LibreOffice then opens rows.xlsx again for each change in CHANGES, inserts or removes
the rows itself, computes, and saves the result as rows-<name>.xlsx: what our program must give
after the same change (compare_rows.py compares the two).

Run by hand with /usr/bin/python3 when they must change. Needs python3-openpyxl,
libreoffice-calc-nogui and python3-uno.
"""
import os
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from office import Office  # noqa: E402

MOVES = "الحركة"
SUMMARY = "ملخص"
# name: (first row, rows: inserted when positive, removed when negative); on the movements sheet
CHANGES = {
    "removed": (5, -2),      # two movements from the middle
    "inserted": (4, 3),      # three empty rows inside the sums' ranges
    "removed-end": (12, -3), # the last two movements and the empty row under them
    "removed-top": (2, -1),  # the first movement: the first row of every range
}
MOVEMENTS = [
    ("2026-01-02", 35, "سكر", 100, None), ("2026-01-03", "AB-66", "أرز", 40, None),
    ("2026-01-03", 35, "سكر", None, 30), ("2026-01-04", "00042", "شاي", 12, None),
    ("2026-01-05", 35, "سكر", 20, None), ("2026-01-05", "ab-66", "أرز", None, 5),
    ("2026-01-06", "00042", "شاي", None, 2), ("2026-01-07", 35, "سكر", None, 8),
    ("2026-01-08", "AB-66", "أرز", 15, None), ("2026-01-09", "00042", "شاي", 30, None),
    ("2026-01-10", 35, "سكر", 5, None), ("2026-01-11", "AB-66", "أرز", None, 9),
]


def make_source(path):
    book = openpyxl.Workbook()
    moves = book.active
    moves.title = MOVES
    moves.sheet_view.rightToLeft = True
    for col, text in enumerate(("التاريخ", "الكود", "الصنف", "الوارد", "المنصرف", "الرصيد"), 1):
        moves.cell(1, col, text)
    for r, (date, code, name, inc, out) in enumerate(MOVEMENTS, 2):
        moves.cell(r, 1, date)
        moves.cell(r, 2, code)
        moves.cell(r, 3, name)
        if inc is not None:
            moves.cell(r, 4, inc)
        if out is not None:
            moves.cell(r, 5, out)
        moves.cell(r, 6, "=D%d-E%d" % (r, r) if r == 2 else "=F%d+D%d-E%d" % (r - 1, r, r))
    total = len(MOVEMENTS) + 3  # 15: one empty row between
    moves.cell(total, 1, "الإجمالي")
    moves.merge_cells(start_row=total, start_column=1, end_row=total, end_column=3)
    moves.cell(total, 4, "=SUM(D2:D%d)" % (total - 2))
    moves.cell(total, 5, "=SUM(E2:E%d)" % (total - 2))
    moves.cell(total, 6, "=D%d-E%d" % (total, total))
    moves.merge_cells("H5:I9")   # crossed by the removals and insertions
    moves.merge_cells("H12:I12")
    moves["H5"] = "ملاحظة"
    moves.row_dimensions[8].height = 30
    moves.row_dimensions[11].hidden = True
    moves.row_dimensions[total].height = 24

    summary = book.create_sheet(SUMMARY)
    summary.sheet_view.rightToLeft = True
    for col, text in enumerate(("الكود", "الوارد", "خلية", "العمود", "الإجمالي", "جزء",
                                "صفوف", "بحث"), 1):
        summary.cell(1, col, text)
    q = "'%s'!" % MOVES
    for r, code in enumerate((35, "AB-66", "00042"), 2):
        summary.cell(r, 1, code)
        summary.cell(r, 2, "=SUMIF(%sB2:B13,A%d,%sD2:D13)" % (q, r, q))
    summary["C2"] = "=%sD5" % q            # a cell of the first removal
    summary["C3"] = "=%sD9*2" % q          # a cell below it
    summary["D2"] = "=SUM(%sD:D)" % q      # whole columns never move
    summary["E2"] = "=%sF15" % q           # the totals row
    summary["F2"] = "=SUM(%sD4:D6)" % q    # a block cut by the removal
    summary["G2"] = "=SUM(%s5:6)" % q      # whole rows
    summary["H2"] = '=VLOOKUP("00042",%sB2:F13,5,FALSE)' % q
    book.save(path)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.xlsx")
        make_source(source)
        office = Office(tmp)
        try:
            doc = office.open(source)
            doc.calculateAll()
            office.save(doc, os.path.join(HERE, "rows.xlsx"), None)
            for name, (first, rows) in CHANGES.items():
                doc = office.open(os.path.join(HERE, "rows.xlsx"))
                sheet_rows = doc.Sheets.getByName(MOVES).getRows()
                if rows > 0:
                    sheet_rows.insertByIndex(first - 1, rows)
                else:
                    sheet_rows.removeByIndex(first - 1, -rows)
                doc.calculateAll()
                office.save(doc, os.path.join(HERE, "rows-%s.xlsx" % name), None)
        finally:
            office.quit()


if __name__ == "__main__":
    main()
