#!/usr/bin/python3
"""Compares a workbook after a row insertion or removal with LibreOffice's result of the same.

  /usr/bin/python3 compare_rows.py OURS THEIRS

openpyxl reads both: every cell's formula text and cached value, the merged blocks, and the
hidden and custom-height rows of each worksheet must agree. Formula texts are compared without
quotes around sheet names and with TRUE() and FALSE() as TRUE and FALSE, the two spellings
LibreOffice writes differently. Our #REF! matches LibreOffice's #VALUE!: LibreOffice turns a
#REF! met in arithmetic (=#REF!+D5) into #VALUE!, where spreadsheet programs keep #REF! (as we
do) down to every cell that reads it.
Exit 0 when they agree, 1 when not.
"""
import math
import sys

import openpyxl

DEFAULT_HEIGHTS = {None, 15.0, 13.8, 12.8}  # what the two programs write for a plain row
ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}


def formula(value):
    if isinstance(value, str) and value.startswith("="):
        return value.replace("'", "").replace("TRUE()", "TRUE").replace("FALSE()", "FALSE")
    return None


def same_value(a, b):
    if a in ERRORS or b in ERRORS:
        return a == b or (a == "#REF!" and b == "#VALUE!")
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) \
            and not isinstance(a, bool) and not isinstance(b, bool):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    return a == b


def rows_of(sheet):
    hidden = {r for r, d in sheet.row_dimensions.items() if d.hidden and r <= 1000}
    heights = {r: d.height for r, d in sheet.row_dimensions.items()
               if r <= 1000 and d.height not in DEFAULT_HEIGHTS}
    return hidden, heights


def main():
    ours_path, theirs_path = sys.argv[1], sys.argv[2]
    ours, theirs = openpyxl.load_workbook(ours_path), openpyxl.load_workbook(theirs_path)
    ours_v = openpyxl.load_workbook(ours_path, data_only=True)
    theirs_v = openpyxl.load_workbook(theirs_path, data_only=True)
    problems = []
    if ours.sheetnames != theirs.sheetnames:
        problems.append("sheets %s against %s" % (ours.sheetnames, theirs.sheetnames))
    for name in theirs.sheetnames:
        if name not in ours.sheetnames:
            continue
        a, b = ours[name], theirs[name]
        rows = max(a.max_row, b.max_row)
        columns = max(a.max_column, b.max_column)
        for r in range(1, rows + 1):
            for c in range(1, columns + 1):
                fa, fb = formula(a.cell(r, c).value), formula(b.cell(r, c).value)
                where = "%s!%s" % (name, a.cell(r, c).coordinate)
                if fa != fb:
                    problems.append("%s formula %r against %r" % (where, fa, fb))
                va, vb = ours_v[name].cell(r, c).value, theirs_v[name].cell(r, c).value
                if not same_value(va, vb):
                    problems.append("%s value %r against %r" % (where, va, vb))
        merges_a = sorted(str(m) for m in a.merged_cells.ranges)
        merges_b = sorted(str(m) for m in b.merged_cells.ranges)
        if merges_a != merges_b:
            problems.append("%s merges %s against %s" % (name, merges_a, merges_b))
        if rows_of(a) != rows_of(b):
            problems.append("%s rows %s against %s" % (name, rows_of(a), rows_of(b)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
