#!/usr/bin/python3
"""Writes the fixtures of a worksheet as shops type their movements into other programs: dates as
texts in several forms, codes of mixed kinds ("A-48", numbers typed as text), Arabic names, a
cleared cell and stray columns, as openpyxl writes it (inline strings, character references) and
as LibreOffice saves that file again (shared strings, a style on every cell, row attributes).

Run: /usr/bin/python3 make_realistic.py   (needs openpyxl and soffice)
"""
import os
import shutil
import subprocess
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
MONTHS = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec")


def typed_date(day, month, row):
    form = row % 5
    if form == 0:
        return "2025-%02d-%02d" % (month, day)
    if form == 1:
        return "%d/%d/2025" % (day, month)
    if form == 2:
        return "%02d.%02d.2025" % (day, month)
    if form == 3:
        return "2025/%d/%d" % (month, day)
    return "%d-%s-2025" % (day, MONTHS[month - 1])


def code(item):
    n = 1001 + item
    if item % 10 == 9:
        return "%dA" % n
    if n % 7 == 3:
        return "A-%d" % (n - 1000)
    if n % 11 == 5:
        return str(n)
    return n


def main():
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "الحركة"
    ws.sheet_view.rightToLeft = True
    ws.append(["التاريخ", "كود الصنف", "اسم الصنف", "الوارد", "المنصرف", "الرصيد بعد"])
    for row in range(2, 42):
        item = (row * 37) % 23
        name = "صنف رقم %d" % (item + 1) + (" & شركاه" if item == 5 else "")
        qty = 1 + (row * 13) % 50
        values = [typed_date(1 + row % 28, 1 + row % 12, row), code(item), name,
                  qty if row % 3 else None, None if row % 3 else qty, (row * 7) % 500]
        if row % 9 == 0:
            values += [None, ""]  # a cleared text
        if row % 7 == 0:
            values += [None] * (8 - len(values)) + ["نقل من المخزن %d" % (row % 4)]
        if row % 11 == 0:
            values += [None] * (11 - len(values)) + [row * 10]
        ws.append(values)
    plain = os.path.join(HERE, "realistic_openpyxl.xlsx")
    book.save(plain)
    with tempfile.TemporaryDirectory() as tmp:
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", tmp, plain],
                       check=True, capture_output=True)
        shutil.copy(os.path.join(tmp, "realistic_openpyxl.xlsx"),
                    os.path.join(HERE, "realistic_libreoffice.xlsx"))


if __name__ == "__main__":
    main()
