#!/usr/bin/python3
"""Makes the workbook whose reports the printing tests put on paper, and the figures they hold.

openpyxl writes reports-print.xlsx: a shop's year of movements (2025) over 220 items with Arabic
names, some of them long (one a single word of over forty letters), codes of four to six digits,
quantities with halves, a few very large ones (123456.5) and items that end below zero, so that
the reports run over several pages with five- to seven-digit figures and negative balances.
expected.json holds, as this script computes them on its own: the stock report as of
2025-12-31, the item card of 1192 (an item with a long name) and the journal's totals, every
number written as the reports write it (at most 15 significant digits, no trailing zeros).

Two small workbooks try the page's width: wide-codes.xlsx has codes of 75 digits, which stand
whole only on a landscape page, and too-wide.xlsx a code of 250 digits, which no page holds.

Run by hand with /usr/bin/python3 when they must change. Needs python3-openpyxl.
"""
import datetime
import json
import os
import random

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = ["مخزن النور للمواد الغذائية والأدوات المنزلية", "شارع الجمهورية - أسيوط",
          "هاتف 088 234 5678"]
CARD_CODE = 1192

PRODUCTS = ["سكر", "أرز", "زيت", "شاي", "صابون", "مكرونة", "عدس", "فول", "دقيق", "ملح", "خل",
            "جبن", "مربى", "بسكويت", "منظف", "مناديل", "كبريت", "شمع", "قهوة", "حليب"]
KINDS = ["أبيض", "مصري", "ذرة", "ناعم", "سائل", "بلدي", "أحمر", "مجروش", "فاخر", "خشن", "طبيعي",
         "رومي", "مشمش", "بالشوكولاتة", "للأرضيات", "معطر", "صغير", "أبيض طويل", "محوج", "مجفف"]
SIZES = ["١ كيلو", "٥ كيلو", "نصف كيلو", "عبوة ٢٥٠ جرام", "كرتونة ١٢ قطعة", "جركن ٥ لتر"]
LONG = ("عبوة اقتصادية كبيرة للمحلات والمطاعم والفنادق مع غطاء محكم وعلامة الجودة المصرية "
        "صالحة لمدة سنتين من تاريخ الإنتاج تحفظ في مكان جاف بعيدا عن الشمس")


def code_of(i):
    """Codes of four digits, every 17th of five, every 23rd of six."""
    if i % 23 == 5:
        return 300000 + i * 1111
    if i % 17 == 3:
        return 20000 + i * 37
    return 1001 + i


def name_of(i):
    name = "%s %s %s" % (PRODUCTS[i % 20], KINDS[(i * 7) % 20], SIZES[i % 6])
    if code_of(i) == CARD_CODE:
        return "زيت زيتون بكر ممتاز مستورد من إسبانيا " + LONG
    if i % 11 == 0:
        return name + " " + LONG[: 40 + (i * 13) % 90]
    if i == 77:
        return "سوبرماركتالنورللمواداالغذائيةوالمنظفاتوالعطور"
    return name


ITEMS = [(code_of(i), name_of(i)) for i in range(220)]


def quantity(rnd, big):
    if big and rnd.random() < 0.3:
        return rnd.choice([123456.5, 98765.5, 45000, 654321, 250000.5])
    return rnd.randint(1, 400) + rnd.choice([0, 0, 0.5])


def movements():
    """(date, code, name, incoming, outgoing) in date order; None leaves a cell empty."""
    rnd = random.Random(2025)
    start = datetime.date(2025, 1, 1)
    out = []
    for n in range(900):
        i = rnd.randrange(220) if n % 10 else 191  # a tenth of them for the card's item
        code, name = ITEMS[i]
        big = i % 13 == 0 or code == CARD_CODE
        # items i % 9 == 4 sell more than comes in, and end below zero
        selling = rnd.random() < (0.8 if i % 9 == 4 else 0.3)
        q = quantity(rnd, big and (not selling or rnd.random() < 0.15))
        day = start + datetime.timedelta(days=rnd.randrange(365))
        out.append((day, code, name, None if selling else q, q if selling else None))
    # one large sale takes the card's item below zero for the summer
    out.append((datetime.date(2025, 4, 20), CARD_CODE, ITEMS[191][1], None, 2500000.5))
    out.sort(key=lambda m: m[0])
    return out


MOVEMENTS = movements()


def text(n):
    """A number as the reports write it."""
    n = n + 0.0
    return "%.15g" % (0.0 if n == 0 else n)


def stock():
    items = []
    for code, _ in ITEMS:
        inc = sum(m[3] or 0 for m in MOVEMENTS if m[1] == code)
        out = sum(m[4] or 0 for m in MOVEMENTS if m[1] == code)
        items.append({"code": str(code), "in": text(inc), "out": text(out),
                      "balance": text(inc - out)})
    inc = sum(m[3] or 0 for m in MOVEMENTS)
    out = sum(m[4] or 0 for m in MOVEMENTS)
    return {"asOf": "2025-12-31", "items": items, "in": text(inc), "out": text(out),
            "balance": text(inc - out)}


def card():
    lines, balance = [], 0.0
    for row, m in enumerate(MOVEMENTS, start=2):
        if m[1] != CARD_CODE:
            continue
        balance += (m[3] or 0) - (m[4] or 0)
        lines.append({"date": m[0].isoformat(), "row": row, "in": text(m[3] or 0),
                      "out": text(m[4] or 0), "balance": text(balance)})
    return {"code": str(CARD_CODE), "lines": lines, "closing": text(balance),
            "lowest": text(min(float(l["balance"]) for l in lines))}


def journal():
    days = sorted({m[0] for m in MOVEMENTS})
    return {"days": len(days), "lines": len(MOVEMENTS),
            "in": text(sum(m[3] or 0 for m in MOVEMENTS)),
            "out": text(sum(m[4] or 0 for m in MOVEMENTS))}


def write(path, items_list, movements_list):
    book = openpyxl.Workbook()
    items = book.active
    items.title = "الأصناف"
    items.sheet_view.rightToLeft = True
    for row, line in enumerate(HEADER, start=1):
        items.cell(row, 1, line)
    items["B1"], items["C1"] = "الكود", "اسم الصنف"
    for row, (code, name) in enumerate(items_list, start=2):
        items.cell(row, 2, code)
        items.cell(row, 3, name)
    moves = book.create_sheet("الحركة")
    moves.sheet_view.rightToLeft = True
    for col, heading in enumerate(("التاريخ", "الكود", "الاسم", "الوارد", "المنصرف", "الرصيد"), 1):
        moves.cell(1, col, heading)
    for row, (day, code, name, inc, out) in enumerate(movements_list, start=2):
        for col, value in ((1, day.isoformat()), (2, code), (3, name), (4, inc), (5, out)):
            if value is not None:
                moves.cell(row, col, value)
    for name, sheet, columns in (("Makhzan_Items", items, "$B:$F"),
                                 ("Makhzan_Movements", moves, "$A:$F")):
        ref = "'%s'!%s" % (sheet.title, columns)
        book.defined_names.append(DefinedName(name, attr_text=ref))
    book.save(os.path.join(HERE, path))


def wide(digits):
    """Three items, one with a code of so many digits (kept as text), and their movements."""
    code = ("1234567890" * 30)[:digits]
    items = [(1001, "سكر أبيض"), (code, "أرز مصري ٥ كيلو"), (1003, "زيت ذرة")]
    day = datetime.date(2025, 3, 1)
    moves = [(day, 1001, "سكر أبيض", 120.5, None), (day, code, "أرز مصري ٥ كيلو", 123456.5, None),
             (day, code, "أرز مصري ٥ كيلو", None, 200000), (day, 1003, "زيت ذرة", None, 7)]
    return items, moves


def main():
    write("reports-print.xlsx", ITEMS, MOVEMENTS)
    write("wide-codes.xlsx", *wide(75))
    write("too-wide.xlsx", *wide(250))
    expected = {"stock": stock(), "card": card(), "journal": journal()}
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
