#!/usr/bin/python3
"""Checks a stock workbook the program saved after postings under its movements table or filter.

  /usr/bin/python3 table_peer_check.py FILE [--password P] [--table NAME --ref A1:F9]
      [--sheet-filter A1:F8] [--sum B1=205 ...]

msoffcrypto-tool decrypts the file; openpyxl reads the movements sheet's table (its block and its
filter's, which leaves out a totals row) and the sheet's own filter; LibreOffice opens the same
file, computes every formula and gives the summary cells named by --sum (SUM(Moves[وارد]) and
the like) and the table's block as its database range. Exit 0 when all holds, 1 when not, 77
when LibreOffice or python3-uno is missing.
"""
import argparse
import io
import os
import shutil
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))

from office import plain_bytes  # noqa: E402


def filter_of(ref, totals):
    """The block of a table's filter: the table's without its totals rows."""
    from openpyxl.utils.cell import range_boundaries, get_column_letter
    c1, r1, c2, r2 = range_boundaries(ref)
    return "%s%d:%s%d" % (get_column_letter(c1), r1, get_column_letter(c2), r2 - totals)


def check_openpyxl(data, args, faults):
    book = openpyxl.load_workbook(io.BytesIO(data))
    moves = book.worksheets[1]
    if args.table:
        if args.table not in moves.tables:
            faults.append("openpyxl: no table %s" % args.table)
        else:
            table = moves.tables[args.table]
            if table.ref != args.ref:
                faults.append("openpyxl: table %s is %s, not %s" % (args.table, table.ref, args.ref))
            totals = table.totalsRowCount or 0
            wanted = filter_of(args.ref, totals)
            got = table.autoFilter.ref if table.autoFilter is not None else None
            if got != wanted:
                faults.append("openpyxl: the table's filter is %s, not %s" % (got, wanted))
    if args.sheet_filter:
        if moves.auto_filter.ref != args.sheet_filter:
            faults.append("openpyxl: the sheet's filter is %s, not %s"
                          % (moves.auto_filter.ref, args.sheet_filter))


def check_libreoffice(data, args, faults):
    try:
        import uno  # noqa: F401
    except ImportError:
        return False
    if not shutil.which("soffice"):
        return False
    from office import Office
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "plain.xlsx")
        with open(plain, "wb") as f:
            f.write(data)
        office = Office(tmp)
        try:
            document = office.open(plain)
            document.calculateAll()
            summary = document.Sheets.getByIndex(2)
            for wanted in args.sum:
                cell, value = wanted.split("=")
                got = summary.getCellRangeByName(cell).getValue()
                if abs(got - float(value)) > 1e-9:
                    faults.append("LibreOffice: %s is %s, not %s" % (cell, got, value))
            if args.table:
                ranges = document.DatabaseRanges
                if not ranges.hasByName(args.table):
                    faults.append("LibreOffice: no database range %s" % args.table)
                else:
                    area = ranges.getByName(args.table).DataArea
                    from openpyxl.utils.cell import range_boundaries
                    c1, r1, c2, r2 = range_boundaries(args.ref)
                    got = (area.StartRow + 1, area.EndRow + 1)
                    if got != (r1, r2):
                        faults.append("LibreOffice: %s takes rows %s, not %s"
                                      % (args.table, got, (r1, r2)))
            document.close(True)
        finally:
            office.quit()
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--password", default="")
    parser.add_argument("--table")
    parser.add_argument("--ref")
    parser.add_argument("--sheet-filter")
    parser.add_argument("--sum", action="append", default=[])
    args = parser.parse_args()
    data = plain_bytes(args.file, args.password)
    faults = []
    check_openpyxl(data, args, faults)
    if not check_libreoffice(data, args, faults):
        print("\n".join(faults))
        print("LibreOffice or python3-uno missing")
        return 77
    print("\n".join(faults) if faults else "all holds")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
