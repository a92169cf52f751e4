"""Writes, with openpyxl, the workbooks the export test reads, each with the CSV it must print.

python3 make_export_workbooks.py DIR writes DIR/NAME.xlsx and DIR/NAME.csv for:
- dates1900: dates, times, date-times, numbers with their formats, a text and a boolean;
- dates1904: dates and times in a workbook whose days count from 1904;
- nostyles: dates1900 without its styles part (and the cells' references to it), where every
  number prints in the default way.

Each expected line is the label and the value openpyxl reads back, formatted here by hand the
way the cell's format shows it, dates and times in ISO form.
"""
import csv
import datetime as dt
import os
import re
import sys
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904


def iso_date(v):
    return v.date().isoformat()


def iso(v):
    return v.isoformat()


def elapsed(v):
    seconds = int(v.total_seconds())
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def bracketed(v):
    return "(%s)" % format(-v, ",.2f") if v < 0 else format(v, ",.2f")


def general(v):
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, (int, float)):
        return "%.15g" % v
    return v


# label, value written, number format (None: left as it is), how the cell shows it
CELLS_1900 = [
    ("date", dt.datetime(2026, 1, 1), "yyyy-mm-dd", iso_date),
    ("built-in date", dt.datetime(2025, 12, 31), "mm-dd-yy", iso_date),
    ("month name", dt.datetime(2024, 2, 29), "d-mmm-yy", iso_date),
    ("before March 1900", dt.datetime(1900, 2, 10), "dd/mm/yyyy", iso_date),
    ("time", dt.time(13, 45), "h:mm", iso),
    ("time with seconds", dt.time(8, 5, 30), "h:mm:ss AM/PM", iso),
    ("date and time", dt.datetime(2026, 1, 1, 12, 0), "m/d/yy h:mm", iso),
    ("last second", dt.datetime(2024, 2, 29, 23, 59, 59), "yyyy-mm-dd hh:mm:ss", iso),
    ("elapsed", dt.timedelta(hours=36, minutes=5), "[h]:mm:ss", elapsed),
    ("two decimals", 2.5, "0.00", lambda v: format(v, ".2f")),
    ("thousands", 1234567.4, "#,##0", lambda v: format(v, ",.0f")),
    ("thousands, decimals", 9876.54321, "#,##0.00", lambda v: format(v, ",.2f")),
    ("percent", 0.25, "0%", lambda v: format(v, ".0%")),
    ("percent, decimals", 0.0735, "0.00%", lambda v: format(v, ".2%")),
    ("negative in brackets", -1234.5, "#,##0.00;[Red](#,##0.00)", bracketed),
    ("pieces", 12, '0 "pcs"', lambda v: "%d pcs" % v),
    ("zero", 0, '0;(0);"none"', lambda v: "none"),
    ("scientific", 12345, "0.00E+00", lambda v: format(v, ".2E")),
    ("general", 0.1 + 0.2, "General", general),
    ("text", "قلم رصاص", None, general),
    ("boolean", True, None, general),
]

CELLS_1904 = [
    ("date", dt.datetime(2026, 1, 1), "yyyy-mm-dd", iso_date),
    ("second day", dt.datetime(1904, 1, 2), "yyyy-mm-dd", iso_date),
    ("date and time", dt.datetime(2025, 6, 30, 6, 30, 15), "yyyy-mm-dd h:mm:ss", iso),
    ("time", dt.time(18, 0), "h:mm:ss", iso),
    ("number", 1234.5, "#,##0.00", lambda v: format(v, ",.2f")),
]


def write(path, cells, epoch=None):
    wb = openpyxl.Workbook()
    if epoch is not None:
        wb.epoch = epoch
    ws = wb.active
    for row, (label, value, number_format, _) in enumerate(cells, start=1):
        ws.cell(row=row, column=1, value=label)
        cell = ws.cell(row=row, column=2, value=value)
        if number_format is not None:
            cell.number_format = number_format
    wb.save(path)


def expect(xlsx, csv_path, render):
    ws = openpyxl.load_workbook(xlsx).active
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        for row, show in enumerate(render, start=1):
            out.writerow([ws.cell(row=row, column=1).value, show(ws.cell(row=row, column=2).value)])


def without_styles(source, target):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/styles.xml":
                continue
            if item.filename in ("[Content_Types].xml", "xl/_rels/workbook.xml.rels"):
                text = data.decode("utf-8")
                for tag in text.split("<")[1:]:
                    if "styles" in tag:
                        text = text.replace("<" + tag, "")
                data = text.encode("utf-8")
            if item.filename.startswith("xl/worksheets/"):
                data = re.sub(rb' s="[0-9]+"', b"", data)  # no styles to refer to
            zout.writestr(item, data)


def main():
    out = sys.argv[1]
    path = lambda name, ext: os.path.join(out, name + ext)
    write(path("dates1900", ".xlsx"), CELLS_1900)
    expect(path("dates1900", ".xlsx"), path("dates1900", ".csv"), [c[3] for c in CELLS_1900])
    write(path("dates1904", ".xlsx"), CELLS_1904, CALENDAR_MAC_1904)
    expect(path("dates1904", ".xlsx"), path("dates1904", ".csv"), [c[3] for c in CELLS_1904])
    without_styles(path("dates1900", ".xlsx"), path("nostyles", ".xlsx"))
    with zipfile.ZipFile(path("nostyles", ".xlsx")) as z:
        assert "xl/styles.xml" not in z.namelist() and b"styles" not in z.read(
            "xl/_rels/workbook.xml.rels"
        )
    expect(path("nostyles", ".xlsx"), path("nostyles", ".csv"), [general] * len(CELLS_1900))


if __name__ == "__main__":
    main()
