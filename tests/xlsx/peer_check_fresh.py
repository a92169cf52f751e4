#!/usr/bin/python3
"""Checks with openpyxl a workbook our component wrote from nothing.

Usage: peer_check_fresh.py WRITTEN.xlsx
"""
import datetime
import sys
import zipfile

from openpyxl import load_workbook

EXPECTED = {
    "الأصناف": {"A1": "مخزن الأدوات", "B2": 101, "C2": "مسمار", "D2": 50.5, "B3": 12,
                "C3": "123456789012345678", "K2": True},
    "الحركات": {"A2": "2024/01/05", "B2": 101, "D2": 1e-05, "E2": -3, "F2": 1e15},
}


def main(path):
    wb = load_workbook(path)
    problems = []
    if wb.sheetnames != list(EXPECTED):
        problems.append(f"sheets {wb.sheetnames}")
    for name, cells in EXPECTED.items():
        if name not in wb.sheetnames:
            continue
        ws = wb[name]
        if ws.sheet_view.rightToLeft is not True:
            problems.append(f"{name} is not right to left")
        for address, value in cells.items():
            got = ws[address].value
            if got != value or type(got) not in (type(value), float if type(value) is int else type(value)):
                problems.append(f"{name}!{address}: {got!r} ({type(got).__name__}), expected {value!r}")
        others = [c.coordinate for row in ws.iter_rows() for c in row
                  if c.value is not None and c.coordinate not in cells]
        if others:
            problems.append(f"{name}: unexpected cells {others}")
    # Some spreadsheet programs refuse zip64 headers that a package of this size does not need.
    for entry in zipfile.ZipFile(path).infolist():
        if entry.extract_version > 20 or entry.extra:
            problems.append(f"{entry.filename}: zip version {entry.extract_version}, extra {entry.extra!r}")
    now = datetime.datetime.utcnow()
    for what in ("created", "modified"):
        when = getattr(wb.properties, what)
        if when is None or not now - datetime.timedelta(minutes=5) <= when <= now:
            problems.append(f"{what} {when!r}, written at {now!r}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
