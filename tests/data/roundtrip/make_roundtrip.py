#!/usr/bin/python3
"""Writes the shop workbooks of the round-trip check into this folder.

- openpyxl.xlsx: made by openpyxl, with a picture, a chart, comments, an autofilter, data
  validation, conditional formats, frozen panes, print settings, a table on the movements sheet,
  a hidden, a very hidden and a protected sheet. openpyxl 3.0 writes no rich text: the names of
  items 1001 and 1002 are then made rich inline strings in the XML, as openpyxl 3.1 writes them.
- libreoffice.xlsx: openpyxl.xlsx opened and saved by LibreOffice, which writes every text, the
  rich ones too, as a shared string.

Needs python3-openpyxl, python3-pil, libreoffice-calc-nogui and python3-uno.
Run: /usr/bin/python3 make_roundtrip.py
"""
import io
import os
import re
import sys
import tempfile
import zipfile

from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.table import Table, TableStyleInfo
from PIL import Image as Picture

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "corpus"))
from office import Office  # noqa: E402
from random_workbook import new_stock_workbook, put  # noqa: E402

ITEMS = [(1001, "هاتف نقال"), (1002, "شاحن سريع"), (1003, "سماعة"), (1004, "بطارية")]
# Made rich after openpyxl wrote the file: (text, runs as the inline string holds them)
RICH_RED = ("هاتف نقال",
               '<r><rPr><b/><sz val="11"/><color rgb="FFFF0000"/><rFont val="Arial"/></rPr>'
               '<t>هاتف</t></r><r><rPr><sz val="11"/><rFont val="Arial"/></rPr>'
               '<t xml:space="preserve"> نقال</t></r>')
RICH_INLINE = ("شاحن سريع",
               '<r><rPr><i/><u/><sz val="14"/><color theme="4"/><rFont val="Arial"/></rPr>'
               '<t>شاحن</t></r><r><rPr><vertAlign val="superscript"/><sz val="11"/>'
               '<rFont val="Arial"/></rPr><t xml:space="preserve"> سريع</t></r>')


def picture():
    out = io.BytesIO()
    Picture.new("RGB", (24, 16), (200, 30, 30)).save(out, "PNG")
    out.seek(0)
    return out


def make_openpyxl(path):
    book, items, movements = new_stock_workbook()
    for row, (code, name) in enumerate(ITEMS, start=2):
        put(items, row, 2, code)
        put(items, row, 3, name)
    for row, (code, incoming, outgoing) in enumerate([(1001, 10, None), (1002, 4, 1)], start=2):
        put(movements, row, 1, "2024/01/0%d" % row)
        put(movements, row, 2, code)
        put(movements, row, 3, dict(ITEMS)[code])
        put(movements, row, 4, incoming)
        put(movements, row, 5, outgoing)
    movements.add_table(Table(displayName="Moves", ref="A1:F3", tableStyleInfo=TableStyleInfo(
        name="TableStyleMedium2", showRowStripes=True)))
    movements.freeze_panes = "A2"
    items.freeze_panes = "C2"
    items.auto_filter.ref = "B1:F5"
    items["B2"].comment = Comment("صنف الواجهة", "سعيد")
    movements["D2"].comment = Comment("أول وارد", "سعيد")
    valid = DataValidation(type="whole", operator="greaterThanOrEqual", formula1="0",
                           showErrorMessage=True)
    valid.add("D2:E200")
    items.add_data_validation(valid)
    items.conditional_formatting.add(
        "F2:F200", CellIsRule(operator="lessThan", formula=["0"],
                              font=Font(color="9C0006"), fill=PatternFill("solid", fgColor="FFC7CE")))
    items.add_image(Image(picture()), "H2")
    items.page_setup.orientation = "landscape"
    items.page_setup.paperSize = items.PAPERSIZE_A4
    items.page_setup.fitToWidth = 1
    items.sheet_properties.pageSetUpPr.fitToPage = True
    items.print_title_rows = "1:1"
    items.print_area = "A1:F40"
    items.oddHeader.center.text = "جرد المخزن"
    items.page_margins.left = 0.4

    chart_sheet = book.create_sheet("رسم")
    chart = BarChart()
    chart.title = "الأرصدة"
    chart.add_data(Reference(items, min_col=3, min_row=1, max_row=5), titles_from_data=True)
    chart_sheet.add_chart(chart, "B2")
    notes = book.create_sheet("ملاحظات")
    notes["A1"] = "لا تعدل هذه الورقة"
    notes.protection.sheet = True
    notes.protection.password = "1234"
    book.create_sheet("مخفية")["A1"] = 1
    book["مخفية"].sheet_state = "hidden"
    book.create_sheet("مخفية جدا")["A1"] = 2
    book["مخفية جدا"].sheet_state = "veryHidden"
    book.save(path)
    make_rich(path)


def make_rich(path):
    """The names of items 1001 and 1002 made rich inline strings (openpyxl writes every text
    inline); LibreOffice makes them shared strings."""
    with zipfile.ZipFile(path) as z:
        parts = {i.filename: z.read(i.filename) for i in z.infolist()}
    items = parts["xl/worksheets/sheet1.xml"].decode()
    for ref, runs in (("C2", RICH_RED[1]), ("C3", RICH_INLINE[1])):
        cell = re.search(r'<c r="%s"([^>]*) t="inlineStr"><is><t>[^<]*</t></is></c>' % ref, items)
        items = items.replace(cell.group(0), '<c r="%s"%s t="inlineStr"><is>%s</is></c>'
                              % (ref, cell.group(1), runs))
    parts["xl/worksheets/sheet1.xml"] = items.encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), data,
                       zipfile.ZIP_DEFLATED)


def make_libreoffice(office, source, path):
    office.save(office.open(source), path, None)


def main():
    make_openpyxl(os.path.join(HERE, "openpyxl.xlsx"))
    with tempfile.TemporaryDirectory() as tmp:
        office = Office(tmp)
        try:
            make_libreoffice(office, os.path.join(HERE, "openpyxl.xlsx"),
                             os.path.join(HERE, "libreoffice.xlsx"))
        finally:
            office.quit()


if __name__ == "__main__":
    main()
