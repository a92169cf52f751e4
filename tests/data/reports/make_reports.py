#!/usr/bin/python3
"""Makes the workbooks of the report tests and the figures the reports must give.

openpyxl writes reports.xlsx: an items table whose codes take every form the code-matching rule
knows (a number, digits kept as text, Arabic-Indic digits, letters in two cases) and movements
whose dates take every form the reports read (ISO, slashed day first, dashes, dots,
Arabic-Indic digits, real dates, one with a time of day) and some they cannot read, with an
empty row, a text quantity and an error among them. reports-1904.xlsx holds the same movements
in a workbook whose days count from 1904 (date1904), so that its real dates are other serial
numbers for the same days; both must give the same figures.

expected.json holds the item cards, stock reports and journals of CASES, and the balance of
every item as of each of BALANCE_DATES, as this script computes them, with its own code matching
and date reading, not the program's. A row whose date cannot be read belongs to no date: it is
left out of every balance as of a date and its quantities are summed apart.

Run by hand with /usr/bin/python3 when they must change. Needs python3-openpyxl.
"""
import datetime
import json
import os
import re

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))

ITEMS = [(35, "سكر"), ("AB-66", "أرز"), ("00042", "شاي"), ("١٢", "زيت"), (7, "ملح"),
         ("X-1", "صابون"), (8, "خل")]
# the items in the names of the test cases
LABELS = ["sugar35", "riceAB66", "tea00042", "oil12", "salt7", "soapX1", "vinegar8"]
# number formats of item codes, and the code as each shows it
CODE_FORMATS = {8: ("000", lambda n: "%03d" % n)}
# date, code, incoming, outgoing; None leaves the cell empty
MOVEMENTS = [
    ("2026-01-02", 35, 100, None),
    ("02/01/2026", "035", None, 10),
    (datetime.datetime(2026, 1, 5), "35 ", 5, None),
    ("١٠/٠١/٢٠٢٦", 35, None, 20),
    ("13.01.2026", "ab-66", 40, None),
    ("14-01-2026", "AB-66", None, 15),
    ("لا أعرف", 35, 7, None),
    (None, None, None, None),
    ("2026-02-01", "00042", 12, None),
    ("2026-02-01", 42, 3, None),
    ("2026/02/03", "١٢", 9, None),
    ("2026-02-04", 12, None, 4),
    ("2026-02-05", "x-1", None, 6),
    ("31/02/2026", "AB-66", 1, None),
    ("2026-03-01", 35, None, "5"),
    ("2026-03-02", 35, "=NA()", None),
    ("2026-01-20", 35, 2.5, None),
    ("32/13/2026", 7, None, 23),
    (datetime.datetime(2026, 3, 10), 7, 40, None),
    (datetime.datetime(2026, 3, 12, 15, 30), 7, None, 8),
    ("11/03/2026", 7, 5, None),
    (datetime.datetime(2026, 3, 12), "X-1", 10, None),
    ("2026-03-05", "008", 4, None),
]
# before every movement, the first day, inside the range, the day of the row beside an undated
# one, the days of the real dates, and after the last movement
BALANCE_DATES = ["2026-01-01", "2026-01-02", "2026-01-12", "2026-01-14", "2026-03-11",
                 "2026-03-12", "2026-12-31"]
CASES = {
    "cards": [
        {"code": 35, "from": "2026-01-03", "to": "2026-02-28"},
        {"code": "ab-66", "from": None, "to": None},
        {"code": "42", "from": "2026-01-01", "to": "2026-12-31"},
        {"code": 42, "from": None, "to": None},
        {"code": "00042", "from": None, "to": "2026-02-01"},
        {"code": "١٢", "from": None, "to": "2026-02-03"},
        {"code": 7, "from": "2026-03-01", "to": None},
        {"code": 99, "from": None, "to": None},
        {"code": 8, "from": None, "to": None},
    ],
    "stock": ["2026-01-31", "2026-12-31"],
    "journal": [{"from": "2026-01-01", "to": "2026-01-31"}, {"from": "2026-02-01", "to": None}],
}

ARABIC = str.maketrans("٠١٢٣٤٥٦٧٨٩۰۱۲۳۴۵۶۷۸۹", "01234567890123456789")


def plain_number(text):
    t = text.strip(" \t").translate(ARABIC).replace("٫", ".")
    if re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", t):
        return float(t)
    return None


def matches(code, cell):
    """The code-matching rule, written again."""
    if cell is None or isinstance(cell, bool):
        return False
    if isinstance(code, (int, float)):
        if isinstance(cell, (int, float)):
            return float(cell) == float(code)
        return plain_number(cell) == float(code)
    if isinstance(cell, str):
        return cell.casefold() == code.casefold()
    return plain_number(code) == float(cell)


def read_date(value):
    if isinstance(value, datetime.datetime):
        return value.date()
    if not isinstance(value, str):
        return None
    t = value.strip().translate(ARABIC)
    m = re.fullmatch(r"(\d{4})([-/.])(\d{1,2})\2(\d{1,2})", t)
    if m:
        y, mo, d = int(m.group(1)), int(m.group(3)), int(m.group(4))
    else:
        m = re.fullmatch(r"(\d{1,2})([-/.])(\d{1,2})\2(\d{4})", t)
        if not m:
            return None
        d, mo, y = int(m.group(1)), int(m.group(3)), int(m.group(4))
    try:
        return datetime.date(y, mo, d)
    except ValueError:
        return None


def quantity(value):
    if isinstance(value, str) and value.startswith("="):
        return "error"
    return float(value) if isinstance(value, (int, float)) else 0.0


def rows():
    out = []
    for i, (date, code, inc, out_) in enumerate(MOVEMENTS, 2):
        if date is None and code is None:
            continue
        out.append({"row": i, "date": read_date(date), "code": code,
                    "in": quantity(inc), "out": quantity(out_)})
    return out


def parse(iso):
    return datetime.date.fromisoformat(iso) if iso else None


def amounts(r):
    """A row's incoming and outgoing, an error counting nothing."""
    return (0.0 if r["in"] == "error" else r["in"], 0.0 if r["out"] == "error" else r["out"])


def shown(code):
    """An item's code as the items table shows it."""
    if code in CODE_FORMATS and not isinstance(code, str):
        return CODE_FORMATS[code][1](code)
    return str(code)


def item_of(code):
    """The first item of the table whose code the code matches, or None."""
    for i, (item_code, name) in enumerate(ITEMS):
        if matches(code, item_code):
            return i
    return None


def card(case):
    code, start, end = case["code"], parse(case["from"]), parse(case["to"])
    lines, undated, carried, errors = [], [], 0.0, 0
    undated_in = undated_out = 0.0
    for r in rows():
        if not matches(code, r["code"]):
            continue
        if "error" in (r["in"], r["out"]):
            errors += 1
        inc, out = amounts(r)
        if r["date"] is None:
            undated.append(r["row"])
            undated_in += inc
            undated_out += out
        elif start and r["date"] < start:
            carried += inc - out
        elif not end or r["date"] <= end:
            lines.append((r["date"], r["row"], inc, out))
    lines.sort(key=lambda l: (l[0], l[1]))
    balance, result = carried, []
    for date, row, inc, out in lines:
        balance += inc - out
        result.append({"row": row, "date": date.isoformat(), "in": inc, "out": out,
                       "balance": balance})
    item = item_of(code)
    return {"item": item is not None, "itemCode": "" if item is None else shown(ITEMS[item][0]),
            "carried": carried, "lines": result, "undated": undated, "closing": balance,
            "in": sum(l["in"] for l in result), "out": sum(l["out"] for l in result),
            "undatedIn": undated_in, "undatedOut": undated_out, "errors": errors}


def as_of(code, day):
    """An item's figures as of a day: its dated rows up to the day; its undated rows apart."""
    f = {"in": 0.0, "out": 0.0, "undated": 0, "undatedIn": 0.0, "undatedOut": 0.0, "errors": 0}
    for r in rows():
        if not matches(code, r["code"]):
            continue
        inc, out = amounts(r)
        if r["date"] is None:
            f["undated"] += 1
            f["undatedIn"] += inc
            f["undatedOut"] += out
        elif r["date"] <= day:
            f["in"] += inc
            f["out"] += out
        else:
            continue
        f["errors"] += "error" in (r["in"], r["out"])
    f["balance"] = f["in"] - f["out"]
    return f


def stock(day):
    items = [dict(code=shown(code), **as_of(code, parse(day))) for code, name in ITEMS]
    return dict({k: sum(i[k] for i in items)
                 for k in ("in", "out", "balance", "undated", "undatedIn", "undatedOut")},
                items=items)


def balances():
    out = []
    for (code, name), label in zip(ITEMS, LABELS):
        for day in BALANCE_DATES:
            f = as_of(code, parse(day))
            out.append({"name": "%s_on_%s" % (label, day.replace("-", "_")), "code": code,
                        "date": day, "balance": f["balance"], "undatedIn": f["undatedIn"],
                        "undatedOut": f["undatedOut"]})
    return out


def journal(case):
    start, end = parse(case["from"]), parse(case["to"])
    days, undated = {}, []
    undated_in = undated_out = 0.0
    for r in rows():
        inc, out = amounts(r)
        if r["date"] is None:
            undated.append(r["row"])
            undated_in += inc
            undated_out += out
            continue
        if (start and r["date"] < start) or (end and r["date"] > end):
            continue
        d = days.setdefault(r["date"].isoformat(), {"rows": [], "in": 0.0, "out": 0.0})
        d["rows"].append(r["row"])
        d["in"] += inc
        d["out"] += out
    return {"days": [dict(date=k, **v) for k, v in sorted(days.items())], "undated": undated,
            "undatedIn": undated_in, "undatedOut": undated_out}


def write_book(path, epoch=None):
    book = openpyxl.Workbook()
    if epoch is not None:
        book.epoch = epoch
    items = book.active
    items.title = "الأصناف"
    items.sheet_view.rightToLeft = True
    items["A1"] = "مخزن الاختبار"
    items["A2"] = "شارع التحرير - القاهرة"
    items["B1"], items["C1"] = "الكود", "الاسم"
    for i, (code, name) in enumerate(ITEMS, 2):
        items.cell(i, 2, code)
        items.cell(i, 3, name)
        if code in CODE_FORMATS and not isinstance(code, str):
            items.cell(i, 2).number_format = CODE_FORMATS[code][0]
    moves = book.create_sheet("الحركة")
    moves.sheet_view.rightToLeft = True
    for c, text in enumerate(("التاريخ", "الكود", "الاسم", "الوارد", "المنصرف", "الرصيد"), 1):
        moves.cell(1, c, text)
    for i, (date, code, inc, out) in enumerate(MOVEMENTS, 2):
        for c, v in ((1, date), (2, code), (4, inc), (5, out)):
            if v is not None:
                moves.cell(i, c, v)
        if isinstance(date, datetime.datetime):
            moves.cell(i, 1).number_format = "yyyy-mm-dd"
    book.save(path)


def main():
    write_book(os.path.join(HERE, "reports.xlsx"))
    write_book(os.path.join(HERE, "reports-1904.xlsx"), CALENDAR_MAC_1904)
    expected = {"cards": [dict(case, **card(case)) for case in CASES["cards"]],
                "stock": [dict(asOf=d, **stock(d)) for d in CASES["stock"]],
                "journal": [dict(case, **journal(case)) for case in CASES["journal"]],
                "balances": balances()}
    with open(os.path.join(HERE, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(expected, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
