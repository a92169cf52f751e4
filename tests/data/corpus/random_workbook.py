#!/usr/bin/python3
"""Writes a random stock workbook for a seed, with openpyxl (plain .xlsx).

  /usr/bin/python3 random_workbook.py SEED OUT.xlsx

The same seed gives the same cells. Codes come from a pool that holds the same code in
several forms (35, "35", "035", "٣٥", "35 "; "ab-7", "AB-7"), and quantities are numbers
(fractions and negatives too), texts, empties and now and then an error value.
"""
import datetime
import random
import sys

import openpyxl
import openpyxl.cell._writer
from openpyxl.compat import safe_string
from openpyxl.styles import Font, PatternFill


def _exact_number(value):
    """openpyxl writes numbers with 16 digits ("%.16g"), which loses 0.1 + 0.2 and the like;
    repr gives the shortest text that reads back as the same double."""
    if isinstance(value, float) and value == value and abs(value) != float("inf"):
        return repr(value)
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    return safe_string(value)


openpyxl.cell._writer.safe_string = _exact_number

ITEMS_TITLE = "الأصناف"
MOVEMENTS_TITLE = "الحركات"
HEADER = ["مخزن زوفيل", "محل الأمانة للمواد الغذائية", "شارع الجمهورية", "هاتف ٠١٢٣٤٥",
          "جرد عام ٢٠٢٤", "المسؤول: سعيد"]
ITEM_HEADINGS = [None, "الرمز", "الاسم", "الوارد", "الصادر", "الرصيد"]
MOVEMENT_HEADINGS = ["التاريخ", "الرمز", "الاسم", "الوارد", "الصادر", "الرصيد"]
NAMES = ["سكر", "أرز", "زيت", "شاي", "قهوة", "عدس", "فول", "ملح", "طحين", "معكرونة", "صابون",
         "حليب", "جبن", "تمر", "عسل", "بسكويت"]
ERRORS = ["#N/A", "#VALUE!", "#DIV/0!", "#REF!"]
BOLD = Font(bold=True)
FILL = PatternFill("solid", fgColor="FFF2CC")


def arabic_digits(text, base=0x0660):
    return "".join(chr(base + int(c)) if c.isdigit() else c for c in text)


def new_stock_workbook(header=HEADER, items_title=ITEMS_TITLE, movements_title=MOVEMENTS_TITLE):
    """A workbook with the items sheet and the movements sheet, headings written."""
    book = openpyxl.Workbook()
    items = book.active
    items.title = items_title
    items.sheet_view.rightToLeft = True
    movements = book.create_sheet(movements_title)
    movements.sheet_view.rightToLeft = True
    for row, text in enumerate(header, start=1):
        items.cell(row, 1, text)
    items["A1"].font = BOLD
    for col, text in enumerate(ITEM_HEADINGS, start=1):
        if text:
            items.cell(1, col, text).font = BOLD
    for col, text in enumerate(MOVEMENT_HEADINGS, start=1):
        cell = movements.cell(1, col, text)
        cell.font = BOLD
        cell.fill = FILL
    items.column_dimensions["C"].width = 24
    movements.column_dimensions["A"].width = 12
    return book, items, movements


def mark(book, items, movements):
    """The marks by which the program finds its two tables."""
    from openpyxl.workbook.defined_name import DefinedName
    for name, sheet, columns in (("Makhzan_Items", items, "$B:$F"),
                                 ("Makhzan_Movements", movements, "$A:$F")):
        ref = "'%s'!%s" % (sheet.title.replace("'", "''"), columns)
        book.defined_names.append(DefinedName(name, attr_text=ref))


def put(ws, row, col, value, number_format=None):
    """Writes a value; a str among ERRORS becomes an error value (openpyxl's rule)."""
    cell = ws.cell(row, col)
    cell.value = value
    if number_format:
        cell.number_format = number_format
    return cell


def code_pool(rnd):
    """Several hundred codes, many of them the same code in another form."""
    pool = []
    for n in rnd.sample(range(1, 2000), 70):
        digits = str(n)
        forms = [float(n) if rnd.random() < 0.2 else n, digits, digits.zfill(3),
                 digits.zfill(5), arabic_digits(digits), arabic_digits(digits, 0x06F0),
                 digits + " ", " " + digits, "\t" + digits]
        pool.extend(rnd.sample(forms, rnd.randint(2, 5)))
    for _ in range(70):
        stem = rnd.choice(["AB", "ab", "Ab", "X", "x", "qa", "QA", "كود", "Straße", "STRASSE"])
        code = "%s-%d" % (stem, rnd.randint(1, 300))
        forms = [code, code.upper(), code.lower(), code.swapcase(), code + " ", " " + code]
        pool.extend(rnd.sample(forms, rnd.randint(1, 4)))
    for _ in range(25):
        tenths = rnd.randint(1, 999)
        value = tenths / 10
        text = repr(value)
        pool.extend(rnd.sample([value, text, arabic_digits(text).replace(".", "\u066b"),
                                tenths * 0.1, "%se0" % text], 2))
    pool += [35, 35.0, "35", "035", "00035", "٣٥", "۳۵", "35 ", " 35", "ab", "AB", "Ab", "ab "]
    pool += [0.1 + 0.2, 0.3, "0.3", 1e15, "1E+15", 1e-6, "1E-06", -7, "-7", "+7",
             123456789012345678, "1234567890123456", 1234567890123456, True, False,
             "TRUE", "true", "false", "<5", "A*", "?", "=", " "]
    return pool


def quantity(rnd):
    r = rnd.random()
    if r < 0.40:
        return rnd.randint(0, 100)
    if r < 0.55:
        return rnd.randint(1, 500) / 10          # 0.1-style fractions
    if r < 0.60:
        return -rnd.randint(1, 50) * rnd.choice((1, 0.1))
    if r < 0.66:
        return rnd.choice(["7 علب", "7 boxes", str(rnd.randint(1, 40)), "٣", " ", "؟"])
    if r < 0.998:
        return None
    return rnd.choice(ERRORS)


def write_random(seed, path):
    rnd = random.Random(seed)
    book, items, movements = new_stock_workbook()
    pool = code_pool(rnd)

    item_count = rnd.randint(200, 320)
    item_codes = []
    row = 2
    for _ in range(item_count):
        r = rnd.random()
        if r < 0.03 and item_codes:
            code = rnd.choice(item_codes)          # a code already in the table
        elif r < 0.05:
            code = None                           # a row with a name and no code
        elif r < 0.055:
            code = rnd.choice(ERRORS)
        else:
            code = rnd.choice(pool)
        if code is not None and code not in ERRORS:
            item_codes.append(code)
        put(items, row, 2, code)
        name = rnd.choice(NAMES) + " " + arabic_digits(str(rnd.randint(1, 99)))
        put(items, row, 3, name if rnd.random() > 0.01 else rnd.choice(ERRORS))
        if rnd.random() < 0.3:                     # totals of an earlier summary refresh
            put(items, row, 4, rnd.randint(0, 90))
            put(items, row, 5, rnd.randint(0, 90))
            put(items, row, 6, items.cell(row, 4).value - items.cell(row, 5).value)
        if rnd.random() < 0.1:
            items.cell(row, 2).fill = FILL
        row += rnd.choice((1, 1, 1, 1, 1, 1, 2))
    put(items, 2, 11, "35")

    movement_count = rnd.randint(2500, 4000)
    day = datetime.datetime(2023, 1, 1)
    for row in range(2, movement_count + 2):
        day += datetime.timedelta(days=rnd.choice((0, 0, 0, 1, 2)))
        if rnd.random() < 0.1:
            put(movements, row, 1, day.strftime("%Y/%m/%d"))
        else:
            put(movements, row, 1, day, "yyyy/mm/dd")
        r = rnd.random()
        if r < 0.6 and item_codes:
            code = rnd.choice(item_codes)
        elif r < 0.97:
            code = rnd.choice(pool)
        elif r < 0.99:
            code = None
        else:
            code = rnd.choice(ERRORS)
        put(movements, row, 2, code)
        put(movements, row, 3, rnd.choice(NAMES))
        side = rnd.random()
        if side < 0.45:
            put(movements, row, 4, quantity(rnd), "0.0" if rnd.random() < 0.1 else None)
        elif side < 0.9:
            put(movements, row, 5, quantity(rnd))
        else:
            put(movements, row, 4, quantity(rnd))
            put(movements, row, 5, quantity(rnd))
        if rnd.random() < 0.2:
            put(movements, row, 6, rnd.randint(-20, 200))
    book.save(path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: random_workbook.py SEED OUT.xlsx")
    write_random(int(sys.argv[1]), sys.argv[2])


if __name__ == "__main__":
    main()
