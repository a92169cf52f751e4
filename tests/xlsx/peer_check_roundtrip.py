#!/usr/bin/python3
"""Checks with openpyxl that our component changed exactly three cells and kept the rest.

Usage: peer_check_roundtrip.py ORIGINAL.xlsx WRITTEN.xlsx
Exit status 0 when everything matches; each difference is printed.
"""
import datetime
import sys

from openpyxl import load_workbook

# (sheet position, cell): value expected after the change.
CHANGED = {
    (1, "C3"): "قلم أحمر",  # typed text
    (2, "D3"): 12,  # typed "١٢": a number
    (0, "K2"): None,  # emptied
}


def style_of(cell):
    return (cell.font.name, cell.font.sz, cell.font.b, cell.font.color.rgb if cell.font.color else None,
            cell.fill.fill_type, cell.fill.fgColor.rgb, cell.number_format, cell.alignment.horizontal,
            cell.border.bottom.style)


def main(original_path, written_path):
    before = load_workbook(original_path)
    after = load_workbook(written_path)
    problems = []

    def check(what, a, b):
        if a != b:
            problems.append(f"{what}: {a!r} became {b!r}")

    check("sheet names", before.sheetnames, after.sheetnames)
    for position, (old, new) in enumerate(zip(before.worksheets, after.worksheets)):
        name = old.title
        check(f"{name} right to left", old.sheet_view.rightToLeft, new.sheet_view.rightToLeft)
        check(f"{name} freeze panes", old.freeze_panes, new.freeze_panes)
        check(f"{name} merged cells", sorted(map(str, old.merged_cells.ranges)),
              sorted(map(str, new.merged_cells.ranges)))
        for key, dim in old.column_dimensions.items():
            check(f"{name} width of {key}", dim.width, new.column_dimensions[key].width)
        for key, dim in old.row_dimensions.items():
            check(f"{name} height of row {key}", dim.height, new.row_dimensions[key].height)
        rows = max(old.max_row, new.max_row)
        columns = max(old.max_column, new.max_column)
        for row in old.iter_rows(min_row=1, max_row=rows, max_col=columns):
            for cell in row:
                other = new[cell.coordinate]
                where = f"{name}!{cell.coordinate}"
                expected = CHANGED.get((position, cell.coordinate), cell.value)
                check(f"{where} value", expected, other.value)
                if expected is not None:
                    check(f"{where} type", type(expected), type(other.value))
                check(f"{where} style", style_of(cell), style_of(other))
                check(f"{where} comment", cell.comment.text if cell.comment else None,
                      other.comment.text if other.comment else None)
    check("defined names", [(d.name, d.attr_text) for d in before.defined_names.definedName],
          [(d.name, d.attr_text) for d in after.defined_names.definedName])
    # The save is the document's last change; its creation stays.
    check("created", before.properties.created, after.properties.created)
    now = datetime.datetime.utcnow()
    modified = after.properties.modified
    if modified is None or not now - datetime.timedelta(minutes=5) <= modified <= now:
        problems.append(f"modified {modified!r}, saved at {now!r}")
    if after.calculation.fullCalcOnLoad is not True:
        problems.append("workbook not marked for recalculation on load")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
