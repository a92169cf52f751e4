#!/usr/bin/python3
"""Builds with openpyxl the workbook that our component reads, changes and writes back.

Usage: peer_make_workbook.py OUT.xlsx
"""
import datetime
import sys

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName


def main(path):
    wb = Workbook()
    items = wb.active
    items.title = "الأصناف"
    items.sheet_view.rightToLeft = True
    items["A1"] = "مخزن الأدوات"
    items["A1"].font = Font(name="Arial", size=16, bold=True, color="FF0000FF")
    items["A1"].fill = PatternFill("solid", fgColor="FFFFFF00")
    items["A1"].alignment = Alignment(horizontal="center")
    items.merge_cells("H1:J2")
    for row, text in enumerate(["شارع الملك", "الهاتف ٠١٢٣", "سطر رابع", "سطر خامس", "سطر سادس"], 2):
        items.cell(row, 1, text)
    for column, heading in enumerate(["الرمز", "الاسم", "وارد", "صادر", "الرصيد"], 2):
        items.cell(1, column, heading).border = Border(bottom=Side(style="thin"))
    for row, (code, name, incoming, outgoing) in enumerate(
            [(101, "مسمار", 50, 20), (102, "مفك", 10, 3), (103, "شريط", 7.5, 0.25)], 2):
        items.cell(row, 2, code)
        items.cell(row, 3, name)
        items.cell(row, 4, incoming).number_format = "#,##0.00"
        items.cell(row, 5, outgoing).number_format = "#,##0.00"
        items.cell(row, 6, f"=D{row}-E{row}")
    items["K2"] = 102
    items["C4"].comment = Comment("ملاحظة على الصنف", "makhzan")
    items.column_dimensions["A"].width = 30
    items.column_dimensions["C"].width = 22.5
    items.row_dimensions[1].height = 28

    movements = wb.create_sheet("الحركات")
    movements.sheet_view.rightToLeft = True
    for column, heading in enumerate(["التاريخ", "الرمز", "الاسم", "وارد", "صادر", "الرصيد"], 1):
        movements.cell(1, column, heading).font = Font(bold=True)
    rows = [("2024/01/05", 101, "مسمار", 50, 0, 50), ("2024/01/06", 102, "مفك", 10, 0, 10),
            ("2024/01/07", 101, "مسمار", 0, 20, 30), ("2024/01/08", 103, "شريط", 7.5, 0, 7.5)]
    for r, values in enumerate(rows, 2):
        for c, v in enumerate(values, 1):
            movements.cell(r, c, v)
    movements["G2"] = datetime.datetime(2024, 1, 5)
    movements["G2"].number_format = "yyyy-mm-dd"
    movements.column_dimensions["C"].width = 18

    notes = wb.create_sheet("Notes")
    notes["A1"] = "third sheet, left to right"
    notes["B2"] = True
    notes["C3"] = 3.25
    notes.freeze_panes = "B2"
    wb.defined_names.append(DefinedName("Codes", attr_text="'الأصناف'!$B$2:$B$4"))
    # Left off here, so that the check sees our writer ask for recalculation on load.
    wb.calculation.fullCalcOnLoad = False
    # An old date, so that the save that follows shows in it.
    wb.properties.created = datetime.datetime(2020, 1, 2, 3, 4, 5)
    wb.properties.modified = datetime.datetime(2020, 1, 2, 3, 4, 5)
    wb.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
