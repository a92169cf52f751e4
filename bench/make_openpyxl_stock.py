#!/usr/bin/python3
"""Writes a big stock workbook the way openpyxl writes one, for the whole-process measures of
the summary refresh: Arabic item names, real dates in a date format, and a style on the cells
(a font, a fill, number formats), as a shop's own script would leave them.

  /usr/bin/python3 make_openpyxl_stock.py OUT.xlsx ITEMS MOVEMENTS [TEXT_SHARE [SEED]]

writes a plain .xlsx; `make-sample-workbook --encrypt OUT.xlsx OUT.dat` encrypts it for
makhzan-tool. Every tenth code is a text ("1010A"), the others numbers; TEXT_SHARE (0 to 1,
default 0.1) of the movements hold their number code as a text ("1001"), as a cell formatted
as text or a script that read a CSV file leaves it."""

import datetime
import random
import sys

import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Alignment, Font, PatternFill

NAMES = ["سكر", "أرز", "زيت", "شاي", "قهوة", "عدس", "فول", "ملح", "طحين", "معكرونة", "صابون",
         "حليب", "جبن", "تمر", "عسل", "بسكويت"]
DATE = "yyyy/mm/dd"
BOLD = Font(bold=True)
BLUE = Font(color="1F4E79")
FILL = PatternFill("solid", fgColor="FFF2CC")
RIGHT = Alignment(horizontal="right")


def code(i):
    c = 1001 + i
    return "%dA" % c if i % 10 == 9 else c


def name(i):
    return "%s صنف رقم %d" % (NAMES[i % len(NAMES)], i + 1)


def styled(sheet, value, font=None, fill=None, number_format=None, alignment=None):
    cell = WriteOnlyCell(sheet, value=value)
    if font:
        cell.font = font
    if fill:
        cell.fill = fill
    if number_format:
        cell.number_format = number_format
    if alignment:
        cell.alignment = alignment
    return cell


def main():
    out, items_count, moves_count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    text_share = float(sys.argv[4]) if len(sys.argv) > 4 else 0.1
    rnd = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 7)
    book = openpyxl.Workbook(write_only=True)
    items = book.create_sheet("الأصناف")
    moves = book.create_sheet("الحركات")
    items.sheet_view.rightToLeft = True
    moves.sheet_view.rightToLeft = True

    items.append([styled(items, t, BOLD, FILL) if t else None
                  for t in ["مخزن", "الرمز", "الاسم", "الوارد", "الصادر", "الرصيد"]])
    for i in range(items_count):
        items.append([None, styled(items, code(i), BLUE, alignment=RIGHT),
                      styled(items, name(i), alignment=RIGHT),
                      styled(items, 0, number_format="#,##0.00"),
                      styled(items, 0, number_format="#,##0.00"),
                      styled(items, 0, BOLD, number_format="#,##0.00")])

    moves.append([styled(moves, t, BOLD, FILL)
                  for t in ["التاريخ", "الرمز", "الاسم", "الوارد", "الصادر", "الرصيد"]])
    start = datetime.datetime(2024, 1, 1)
    for r in range(moves_count):
        i = rnd.randrange(items_count)
        qty = rnd.randint(1, 50)
        incoming = rnd.randrange(3) != 0
        moves.append([styled(moves, start + datetime.timedelta(days=r // 300), number_format=DATE),
                      styled(moves, str(code(i)) if rnd.random() < text_share else code(i), BLUE),
                      styled(moves, name(i)),
                      styled(moves, qty if incoming else None, number_format="0.00"),
                      styled(moves, None if incoming else qty, number_format="0.00"),
                      styled(moves, rnd.randrange(500), number_format="#,##0")])
    book.save(out)


if __name__ == "__main__":
    main()
