#!/usr/bin/python3
"""Checks the formula values a saved workbook carries against LibreOffice's own computation.

  /usr/bin/python3 recalc_peer_check.py FILE [--password P] [--expect-missing SHEET!A1,...]

openpyxl (data_only) reads the cached value of every formula cell, as readers that do not
compute see it; LibreOffice opens the same file, recomputes every formula and gives its
values. They must agree. A formula cell saved without a cached value is no stale value: the
next program to open the file computes it; such cells are listed apart. With --expect-missing,
exactly the cells named must lack a cached value ('' for none). Exit 0 when all holds, 1 when
not, 77 when LibreOffice or python3-uno is missing.
"""
import argparse
import io
import math
import os
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))

from office import plain_bytes  # noqa: E402

ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}


def cached_values(data):
    """{(sheet, 'H2'): value} for every formula cell, as openpyxl reads the cached values, and
    the set of formula cells that carry none."""
    formulas = openpyxl.load_workbook(io.BytesIO(data))
    values = openpyxl.load_workbook(io.BytesIO(data), data_only=True)
    out = {}
    for ws in formulas.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                if cell.data_type == "f":
                    out[(ws.title, cell.coordinate)] = values[ws.title][cell.coordinate].value
    return out, uncached_cells(data)


def uncached_cells(data):
    """The formula cells written without a <v>. openpyxl reads those and a cached empty text
    alike as None, so the sheet parts are read as they stand."""
    import re
    import zipfile
    from xml.etree import ElementTree
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
          "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
    rel_ns = "{http://schemas.openxmlformats.org/package/2006/relationships}"
    out = set()
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        book = ElementTree.fromstring(z.read("xl/workbook.xml"))
        rels = ElementTree.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.iter(rel_ns + "Relationship")}
        for sheet in book.iterfind("m:sheets/m:sheet", ns):
            target = targets[sheet.get("{%s}id" % ns["r"])]
            part = target.lstrip("/") if target.startswith("/") else "xl/" + target
            root = ElementTree.fromstring(z.read(re.sub(r"/\./", "/", part)))
            for c in root.iterfind("m:sheetData/m:row/m:c", ns):
                if c.find("m:f", ns) is not None and c.find("m:v", ns) is None:
                    out.add((sheet.get("name"), c.get("r")))
    return out


def libreoffice_values(path, cells):
    from office import Office
    with tempfile.TemporaryDirectory() as tmp:
        office = Office(tmp)
        try:
            document = office.open(path)
            document.calculateAll()
            out = {}
            # com.sun.star.sheet.FormulaResult: VALUE 1, STRING 2, ERROR 4
            for sheet, address in cells:
                cell = document.Sheets.getByName(sheet).getCellRangeByName(address)
                kind = cell.FormulaResultType2
                if cell.getError() or kind == 4:
                    out[(sheet, address)] = cell.getString()
                elif kind == 2:
                    out[(sheet, address)] = cell.getString()
                else:
                    out[(sheet, address)] = cell.getValue()
            document.close(True)
            return out
        finally:
            office.quit()


def same(ours, theirs):
    if isinstance(ours, bool):
        ours = float(ours)
    if isinstance(ours, (int, float)) and isinstance(theirs, (int, float)):
        return math.isclose(ours, theirs, rel_tol=1e-12, abs_tol=1e-12)
    if isinstance(ours, str) and ours in ERRORS:
        # LibreOffice names its errors its own way (Err:522, #VALUE!)
        return isinstance(theirs, str) and (theirs == ours or theirs.startswith("Err:"))
    return (ours if ours is not None else "") == theirs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--password")
    parser.add_argument("--expect-missing", metavar="SHEET!A1,...",
                        help="the formula cells that must lack a cached value, '' for none")
    args = parser.parse_args()
    try:
        import uno  # noqa: F401
    except ImportError:
        print("python3-uno is not installed")
        return 77
    if not any(os.access(os.path.join(d, "soffice"), os.X_OK)
               for d in os.environ.get("PATH", "").split(os.pathsep)):
        print("LibreOffice is not installed")
        return 77
    data = plain_bytes(args.file, args.password)
    ours, missing = cached_values(data)
    if not ours:
        print("no formula cells")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "plain.xlsx")
        with open(plain, "wb") as f:
            f.write(data)
        theirs = libreoffice_values(plain, ours.keys())
    bad = [(k, ours[k], theirs[k]) for k in sorted(ours)
           if k not in missing and not same(ours[k], theirs[k])]
    for (sheet, address), a, b in bad:
        print("%s!%s: saved %r, LibreOffice computes %r" % (sheet, address, a, b))
    for sheet, address in sorted(missing):
        print("%s!%s: no cached value, LibreOffice computes %r"
              % (sheet, address, theirs[(sheet, address)]))
    print("%d formula cells, %d differ, %d without a cached value, which the next program "
          "computes" % (len(ours), len(bad), len(missing)))
    failed = bool(bad)
    if args.expect_missing is not None:
        expected = {cell_key(text) for text in args.expect_missing.split(",") if text.strip()}
        if expected != missing:
            print("expected without a cached value: %s; found: %s"
                  % (names(expected), names(missing)))
            failed = True
    return 1 if failed else 0


def cell_key(text):
    """'ملخص!B20' or "'my sheet'!B20" as (sheet, 'B20')."""
    sheet, _, address = text.strip().rpartition("!")
    if len(sheet) > 1 and sheet[0] == sheet[-1] == "'":
        sheet = sheet[1:-1].replace("''", "'")
    return sheet, address.replace("$", "").upper()


def names(cells):
    return ", ".join("%s!%s" % c for c in sorted(cells)) or "none"


if __name__ == "__main__":
    sys.exit(main())
