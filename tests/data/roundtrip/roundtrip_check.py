#!/usr/bin/python3
"""Compares shop workbooks with the same workbooks after a posting and a save by the program,
feature by feature, with openpyxl, LibreOffice and the package's XML, and prints every
difference other than the intended ones: the rows posted on the movements sheet (their name
cells plain texts), the item code chosen in the selection cell (items K2), the marks of the two
tables, the modification date. A table on the
movements sheet may have grown over the new rows.

Run: /usr/bin/python3 roundtrip_check.py ORIGINAL SAVED FIRST_NEW_ROW [ORIGINAL SAVED ROW ...]
Exit status 0 when nothing else differs. Needs python3-openpyxl, python3-pil,
libreoffice-calc-nogui and python3-uno.
"""
import os
import re
import sys
import tempfile
import warnings
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from office import Office  # noqa: E402

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"
# Parts a save writes anew; every other part comes back byte for byte.
REWRITTEN = re.compile(r"^(\[Content_Types\]\.xml|xl/workbook\.xml|xl/_rels/workbook\.xml\.rels|"
                       r"xl/sharedStrings\.xml|xl/calcChain\.xml|xl/worksheets/sheet\d+\.xml|"
                       r"docProps/core\.xml|xl/tables/table\d+\.xml)$")
MARKS = {"Makhzan_Items", "Makhzan_Movements"}
MOVEMENTS = 1  # the movements sheet's index (the second sheet)
SELECTION = (0, 2, 11)  # the items sheet's K2, where the program puts the code chosen


class Report:
    def __init__(self):
        self.problems = []

    def same(self, what, a, b):
        if a != b:
            self.problems.append("%s: %r != %r" % (what, a, b))

    def check(self, what, ok):
        if not ok:
            self.problems.append(what)


def new_row(sheet_index, row, first_new):
    return sheet_index == MOVEMENTS and row >= first_new


def written(sheet_index, row, column, first_new):
    """Whether the posting wrote the cell (1-based row and column)."""
    return new_row(sheet_index, row, first_new) or (sheet_index, row, column) == SELECTION


# --- the package's XML ------------------------------------------------------------------

def rich_runs(path):
    """{(sheet name, cell ref): [(properties XML, text)]} for every cell holding runs."""
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    shared = []
    if "xl/sharedStrings.xml" in names:
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(MAIN + "si"):
            shared.append(runs_of(si))
    book = ET.fromstring(z.read("xl/workbook.xml"))
    rels = {r.get("Id"): r.get("Target") for r in
            ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(PKG + "Relationship")}
    out = {}
    for s in book.iter(MAIN + "sheet"):
        target = rels[s.get(REL + "id")].lstrip("/")
        target = target if target.startswith("xl/") else "xl/" + target
        if "worksheets" not in target:
            continue
        row_number = 0
        for row in ET.fromstring(z.read(target)).iter(MAIN + "row"):
            row_number = int(row.get("r", row_number + 1))
            column = 0
            for c in row.iter(MAIN + "c"):
                ref = c.get("r")
                column = column_of(ref) if ref else column + 1
                runs = []
                if c.get("t") == "s":
                    runs = shared[int(c.find(MAIN + "v").text)]
                elif c.get("t") == "inlineStr" and c.find(MAIN + "is") is not None:
                    runs = runs_of(c.find(MAIN + "is"))
                if runs:
                    out[(s.get("name"), row_number, column)] = runs
    return out


def column_of(ref):
    n = 0
    for ch in ref:
        if not ch.isalpha():
            break
        n = n * 26 + ord(ch.upper()) - 64
    return n


def runs_of(item):
    runs = []
    for r in item.findall(MAIN + "r"):
        properties = r.find(MAIN + "rPr")
        text = "".join(t.text or "" for t in r.findall(MAIN + "t"))
        runs.append((ET.tostring(properties, encoding="unicode") if properties is not None else "",
                     text))
    for phonetic in item.findall(MAIN + "rPh"):
        runs.append(("rPh", ET.tostring(phonetic, encoding="unicode")))
    return runs


def check_package(original, saved, first_new, report):
    a, b = zipfile.ZipFile(original), zipfile.ZipFile(saved)
    for name in a.namelist():
        if REWRITTEN.match(name):
            continue
        report.check("part %s lost" % name, name in b.namelist())
        if name in b.namelist():
            report.check("part %s changed" % name, a.read(name) == b.read(name))
    before, after = rich_runs(original), rich_runs(saved)
    report.check("no rich text in " + original, len(before) >= 2)
    sheets = openpyxl.load_workbook(original, read_only=True).sheetnames
    for key in set(before) | set(after):
        if written(sheets.index(key[0]), key[1], key[2], first_new):
            report.check("posted cell %s with runs" % (key,), key not in after)
        else:
            report.same("runs of %s" % (key,), before.get(key), after.get(key))


# --- openpyxl ---------------------------------------------------------------------------

def font(f):
    return (f.b, f.i, f.u, f.strike, f.vertAlign, f.sz, f.name,
            f.color.rgb if f.color is not None else None)


def load(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            return openpyxl.load_workbook(path, rich_text=True)
        except TypeError:  # openpyxl before 3.1 reads no runs: the XML check compares them
            return openpyxl.load_workbook(path)


def sheet_features(ws):
    return {
        "state": ws.sheet_state,
        "protected": (ws.protection.sheet, ws.protection.password),
        "freeze": ws.freeze_panes,
        "autofilter": ws.auto_filter.ref,
        "right to left": ws.sheet_view.rightToLeft,
        "page setup": (ws.page_setup.orientation, ws.page_setup.paperSize,
                       ws.page_setup.fitToWidth, ws.page_setup.fitToHeight,
                       ws.sheet_properties.pageSetUpPr.fitToPage
                       if ws.sheet_properties.pageSetUpPr else None),
        "margins": (ws.page_margins.left, ws.page_margins.right, ws.page_margins.top,
                    ws.page_margins.bottom),
        "header": (ws.oddHeader.center.text, ws.oddFooter.center.text),
        "print titles": ws.print_title_rows,
        "print area": ws.print_area,
        "validation": sorted((str(v.sqref), v.type, v.operator, v.formula1)
                             for v in ws.data_validations.dataValidation),
        "conditional": sorted((str(r.sqref), x.type, x.operator, tuple(x.formula or ()),
                               x.dxf.fill.fgColor.rgb if x.dxf and x.dxf.fill else None)
                              for r in ws.conditional_formatting for x in r.rules),
        "merged": sorted(str(m) for m in ws.merged_cells.ranges),
        "widths": sorted((k, v.width) for k, v in ws.column_dimensions.items() if v.width),
        "images": [(i.anchor._from.col, i.anchor._from.row) for i in ws._images],
        "charts": [(type(c).__name__, c.anchor._from.col, c.anchor._from.row)
                   for c in ws._charts],
    }


def check_openpyxl(original, saved, first_new, report):
    a, b = load(original), load(saved)
    report.same("sheets", a.sheetnames, b.sheetnames)
    names_a = {n.name: n.attr_text for n in a.defined_names.definedName}
    names_b = {n.name: n.attr_text for n in b.defined_names.definedName}
    for name, text in names_a.items():
        report.same("defined name " + name, text, names_b.get(name))
    report.same("new defined names", set(names_b) - set(names_a), MARKS - set(names_a))
    for key in ("creator", "title", "created"):
        report.same("property " + key, getattr(a.properties, key), getattr(b.properties, key))
    for index, (wa, wb) in enumerate(zip(a.worksheets, b.worksheets)):
        fa, fb = sheet_features(wa), sheet_features(wb)
        for key in fa:
            report.same("%s: %s" % (wa.title, key), fa[key], fb[key])
        ta, tb = wa.tables, wb.tables
        report.same("%s: tables" % wa.title, sorted(ta), sorted(tb))
        for name in ta:
            if name not in tb:
                continue
            x, y = ta[name], tb[name]
            report.same("table %s columns" % name, [c.name for c in x.tableColumns],
                        [c.name for c in y.tableColumns])
            grown = re.sub(r"\d+$", "", y.ref) == re.sub(r"\d+$", "", x.ref) and \
                int(re.search(r"\d+$", y.ref).group()) >= int(re.search(r"\d+$", x.ref).group())
            report.check("table %s: %s became %s" % (name, x.ref, y.ref), y.ref == x.ref or grown)
        last_row = max(wa.max_row, wb.max_row)
        for row in range(1, last_row + 1):
            if new_row(index, row, first_new):
                continue
            for column in range(1, max(wa.max_column, wb.max_column) + 1):
                if written(index, row, column, first_new):
                    continue
                ca, cb = wa.cell(row, column), wb.cell(row, column)
                where = "%s!%s" % (wa.title, ca.coordinate)
                report.same(where, str(ca.value), str(cb.value))
                report.same(where + " format", ca.number_format, cb.number_format)
                report.same(where + " font", font(ca.font), font(cb.font))
                report.same(where + " fill", ca.fill.fgColor.rgb, cb.fill.fgColor.rgb)
                report.same(where + " comment",
                            (ca.comment.text, ca.comment.author) if ca.comment else None,
                            (cb.comment.text, cb.comment.author) if cb.comment else None)
        if index == MOVEMENTS:
            # the posted rows: names of items as plain texts
            for row in range(first_new, wb.max_row + 1):
                report.check("%s row %d: no code" % (wb.title, row), wb.cell(row, 2).value)
                name = wb.cell(row, 3).value
                report.check("%s row %d: name %r not a plain text" % (wb.title, row, name),
                             isinstance(name, str))


# --- LibreOffice ------------------------------------------------------------------------

def portions(cell):
    out = []
    paragraphs = cell.getText().createEnumeration()
    while paragraphs.hasMoreElements():
        pieces = paragraphs.nextElement().createEnumeration()
        while pieces.hasMoreElements():
            p = pieces.nextElement()
            out.append((p.getString(), p.CharWeight, p.CharPosture.value, p.CharUnderline,
                        p.CharColor, p.CharHeight, p.CharFontName, p.CharEscapement,
                        p.CharStrikeout))
    return out


def office_features(document, first_new):
    sheets = document.Sheets
    out = {}
    for index in range(sheets.getCount()):
        sheet = sheets.getByIndex(index)
        name = sheet.getName()
        out[(name, "visible")] = sheet.IsVisible
        out[(name, "protected")] = sheet.isProtected()
        out[(name, "charts")] = sheet.getCharts().getCount()
        page = sheet.getDrawPage()
        out[(name, "shapes")] = sorted(page.getByIndex(i).getShapeType()
                                       for i in range(page.getCount()))
        notes = sheet.getAnnotations()
        out[(name, "comments")] = sorted(
            (n.getPosition().Row, n.getPosition().Column, n.getString())
            for n in (notes.getByIndex(i) for i in range(notes.getCount())))
        out[(name, "print areas")] = [(r.StartRow, r.EndRow, r.StartColumn, r.EndColumn)
                                      for r in sheet.getPrintAreas()]
        out[(name, "conditional")] = len(sheet.ConditionalFormats.getConditionalFormats())
        out[(name, "autofilter")] = sheet.AutoFilter if hasattr(sheet, "AutoFilter") else None
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        for row in range(cursor.RangeAddress.EndRow + 1):
            for column in range(cursor.RangeAddress.EndColumn + 1):
                if written(index, row + 1, column + 1, first_new):
                    continue
                cell = sheet.getCellByPosition(column, row)
                out[(name, row, column)] = (cell.getString(), cell.getFormula(),
                                           cell.Validation.Type.value, portions(cell)
                                           if cell.getString() else None)
    return out


def check_office(office, original, saved, first_new, report):
    a = office.open(os.path.abspath(original))
    b = office.open(os.path.abspath(saved))
    try:
        fa, fb = office_features(a, first_new), office_features(b, first_new)
        empty = ("", "", "ANY", None)  # a cell within one file's used area only
        for key in sorted(set(fa) | set(fb), key=str):
            report.same("LibreOffice %s" % (key,), fa.get(key, empty), fb.get(key, empty))
        ranges_a = sorted(a.DatabaseRanges.getElementNames())
        ranges_b = sorted(b.DatabaseRanges.getElementNames())
        report.same("LibreOffice database ranges", ranges_a, ranges_b)
    finally:
        a.close(True)
        b.close(True)


def main():
    args = sys.argv[1:]
    if not args or len(args) % 3:
        sys.exit(__doc__)
    report = Report()
    cases = [(args[i], args[i + 1], int(args[i + 2])) for i in range(0, len(args), 3)]
    for original, saved, first_new in cases:
        check_package(original, saved, first_new, report)
        check_openpyxl(original, saved, first_new, report)
    with tempfile.TemporaryDirectory() as tmp:
        office = Office(tmp)
        try:
            for original, saved, first_new in cases:
                check_office(office, original, saved, first_new, report)
        finally:
            office.quit()
    for problem in report.problems:
        print(problem)
    sys.exit(1 if report.problems else 0)


if __name__ == "__main__":
    main()
