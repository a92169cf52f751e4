#!/usr/bin/env bash
# Takes docs/table-after-postings.png: the program started under a virtual X display on
# tests/data/tables/movements-table-totals.xlsx (movements in the table Moves, A1:F7, with a
# totals row), encrypted as its workbook; two movements typed into the main window and posted as
# a user does it (item 35, 10 then 20 in), saved. msoffcrypto-tool decrypts the saved file and
# LibreOffice (headless) opens it, filters the table Moves to leave out item 40 and prints the
# movements sheet: the two new rows are in the table and its filter, above its totals row.
# Then table_peer_check.py checks the table with openpyxl and LibreOffice.
# Usage: docs/make-table-screenshot.sh [BUILD_DIR]
#   (needs xvfb, xdotool, imagemagick, poppler-utils, LibreOffice, python3-uno,
#   python3-msoffcrypto-tool)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
work="$(mktemp -d)"
trap '[ -n "${MAKHZAN_KEEP:-}" ] || rm -rf "$work"' EXIT
password="shop-pass"

cp "$here/../tests/data/tables/movements-table-totals.xlsx" "$work/zovil.dat"
# A plain .xlsx opens with any password; passwd encrypts it with the new one.
echo "$password" | MAKHZAN_PASSWORD=unused "$build/bin/makhzan-tool" passwd "$work/zovil.dat"
rm -rf "$work/backups"

cat > "$work/render.py" <<'PY'
# LibreOffice, headless: the movements sheet of the saved file, the table's own filter set to
# leave out item 40 (its rows hide, the totals row's SUBTOTALs count what is shown), as a PDF.
import sys
import uno
from com.sun.star.sheet import TableFilterField
from com.sun.star.sheet.FilterOperator import NOT_EQUAL
sys.path.insert(0, sys.argv[1])
from office import Office
work, plain, out = sys.argv[2], sys.argv[3], sys.argv[4]
office = Office(work)
try:
    document = office.open(plain)
    moves = document.Sheets.getByIndex(1)
    table = document.DatabaseRanges.getByName("Moves")
    print("LibreOffice: table Moves, rows %d to %d"
          % (table.DataArea.StartRow + 1, table.DataArea.EndRow + 1))
    cells = table.ReferredCells
    descriptor = cells.createFilterDescriptor(True)
    field = TableFilterField()
    field.Field = 1
    field.Operator = NOT_EQUAL
    field.IsNumeric = True
    field.NumericValue = 40
    descriptor.FilterFields = (field,)
    descriptor.ContainsHeader = True
    cells.filter(descriptor)
    document.calculateAll()
    moves.Columns.getByIndex(0).Width = 2600
    for r in range(1, 10):
        print(r, "shown" if moves.getRows().getByIndex(r - 1).IsVisible else "hidden",
              [moves.getCellByPosition(c, r - 1).getString() for c in range(6)])
    data = uno.Any("[]com.sun.star.beans.PropertyValue",
                   (office.prop("Selection", moves.getCellRangeByName("A1:F9")),))
    arguments = (office.prop("FilterName", "calc_pdf_Export"), office.prop("FilterData", data))
    uno.invoke(document, "storeToURL", (uno.systemPathToFileUrl(out),
               uno.Any("[]com.sun.star.beans.PropertyValue", arguments)))
    document.close(True)
finally:
    office.quit()
PY

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c '
    set -u
    MAKHZAN_PASSWORD="$3" "$1/bin/makhzan" "$2/zovil.dat" &
    app=$!
    sleep 8
    # the main window at 0,0, laid out in twips at 96 dpi (15 a pixel)
    click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
    enter() { click "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 120 "$3"; sleep 0.5; }
    day=1
    for incoming in 10 20; do
        enter 444 349 35                # item code
        enter 388 316 2026-02-0$day     # date
        enter 444 380 $incoming         # incoming
        click 120 380                   # post
        sleep 1
        xdotool key Return              # the message box that says it went through
        sleep 0.5
        day=$((day + 1))
    done
    click 172 608              # save
    sleep 2
    import -window root -crop 960x640+0+0 +repage "$2/program.png"
    kill $app
    wait $app 2>/dev/null || true' _ "$build" "$work" "$password"

/usr/bin/python3 -c "
import sys, msoffcrypto
f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))
f.load_key(password=sys.argv[2])
f.decrypt(open(sys.argv[3], 'wb'))" "$work/zovil.dat" "$password" "$work/plain.xlsx"
/usr/bin/python3 "$work/render.py" "$here/../tests/data" "$work" "$work/plain.xlsx" \
    "$work/moves.pdf" | tee "$work/listed.txt"
pdftoppm -r 110 -png -singlefile "$work/moves.pdf" "$work/moves"
convert "$work/moves.png" -trim +repage -bordercolor white -border 16 \
    -gravity north -background white -splice 0x34 -fill black -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 15 \
    -annotate +0+10 "LibreOffice: $(head -1 "$work/listed.txt" | cut -d' ' -f2-), filter: code <> 40" \
    "$work/screen.png"
cp "$work/screen.png" "$here/table-after-postings.png"
echo "wrote $here/table-after-postings.png"
/usr/bin/python3 "$here/../tests/data/tables/table_peer_check.py" "$work/zovil.dat" \
    --password "$password" --table Moves --ref A1:F9 --sum B1=205 --sum B2=30
