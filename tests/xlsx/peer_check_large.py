#!/usr/bin/python3
"""Checks with openpyxl a large worksheet our component wrote, whose deflating it does itself:
every entry's CRC, no zip64 headers, and the cells, against figures made here.

Usage: peer_check_large.py WRITTEN.xlsx ROWS
Row r holds r in A, "صنف <r mod 97>" in B and r / 4 in C.
"""
import sys
import zipfile

from openpyxl import load_workbook


def main(path, rows):
    problems = []
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            problems.append(f"{bad}: CRC or data broken")
        for entry in z.infolist():
            if entry.extract_version > 20 or entry.extra:
                problems.append(f"{entry.filename}: zip version {entry.extract_version}, extra {entry.extra!r}")
    ws = load_workbook(path, read_only=True).worksheets[0]
    seen = 0
    for r, (a, b, c) in enumerate(ws.iter_rows(min_row=1, max_col=3, values_only=True), start=1):
        seen += 1
        expected = (r, f"صنف {r % 97}", r / 4)
        if (a, b, c) != expected and len(problems) < 10:
            problems.append(f"row {r}: {(a, b, c)!r}, expected {expected!r}")
    if seen != rows:
        problems.append(f"{seen} rows, expected {rows}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
