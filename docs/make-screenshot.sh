#!/usr/bin/env bash
# Takes docs/main-window.png: the program started under a virtual X display on a small sample
# workbook (a plain .xlsx, which the program opens as well as an encrypted one), its main window
# captured as the X server shows it.
# Usage: docs/make-screenshot.sh [BUILD_DIR]   (needs xvfb, imagemagick, x11-utils)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp "$build/bin/makhzan" "$work/"
/usr/bin/python3 - "$work/zovil.dat" <<'PY'
import sys
import openpyxl

path = sys.argv[1]
book = openpyxl.Workbook()
items = book.active
items.title = "الأصناف"
items.sheet_view.rightToLeft = True
for cell, text in [("A1", "مخزن الأمل للأدوات المنزلية"), ("A2", "شارع النيل - المنصورة"),
                   ("A3", "الفرع الرئيسي"), ("A4", "أهلاً بكم"), ("A5", "للاستفسار: 0100 555 0199"),
                   ("A6", "نعمل يومياً من 9 صباحاً"), ("B1", "الكود"), ("C1", "اسم الصنف")]:
    items[cell] = text
for row, (code, name) in enumerate([(1001, "سكر أبيض"), (1002, "أرز مصري"), (1003, "زيت ذرة"),
                                    (2001, "صابون سائل")], start=2):
    items.cell(row=row, column=2, value=code)
    items.cell(row=row, column=3, value=name)
moves = book.create_sheet("الحركة")
moves.sheet_view.rightToLeft = True
for col, text in enumerate(["التاريخ", "الكود", "الاسم", "الوارد", "المنصرف", "الرصيد بعد"], 1):
    moves.cell(row=1, column=col, value=text)
moves.append(["2024/01/05", 1001, "سكر أبيض", 40, None, 40])
moves.append(["2024/01/06", 1001, "سكر أبيض", None, 12, 28])
book.save(path)
PY

shot="$work/screen.png"
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c '
    "$1/makhzan" &
    app=$!
    sleep 8
    geometry=$(xwininfo -root -tree | grep -m1 " 826x682+" | grep -o "826x682+[0-9]*+[0-9]*")
    import -window root -crop "$geometry" +repage "$2"
    kill $app' _ "$work" "$shot"
cp "$shot" "$here/main-window.png"
echo "wrote $here/main-window.png"
