#!/usr/bin/env bash
# Takes the pictures of the reports on a shop's year (tests/data/reports-print): the first and
# last page of the stock report's PDF as makhzan-tool writes it, and the stock report's window
# and the item card of an item with a long name as they open, drawn under a virtual X display by
# the report windows' test (MAKHZAN_PICTURES).
# Usage: docs/make-report-pictures.sh [BUILD_DIR]   (needs poppler-utils and xvfb; the build
# holding makhzan-tool and ReportWindowTest)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

year="$here/../tests/data/reports-print/reports-print.xlsx"
"$build/bin/makhzan-tool" report stock "$year" --as-of 2025-12-31 --pdf "$work/stock.pdf"
pages=$(pdfinfo "$work/stock.pdf" | awk '/^Pages:/ {print $2}')
pdftoppm -png -r 60 -singlefile -f 1 -l 1 "$work/stock.pdf" "$here/report-stock-pdf-first-page"
pdftoppm -png -r 60 -singlefile -f "$pages" -l "$pages" "$work/stock.pdf" \
    "$here/report-stock-pdf-last-page"

MAKHZAN_PICTURES="$here" QT_QPA_PLATFORM=xcb MAKHZAN_PASSWORD= \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    "$build/bin/ReportWindowTest" figuresWholeOnScreen >/dev/null
echo "wrote report-stock-pdf-first-page.png, report-stock-pdf-last-page.png," \
    "report-stock-window.png and report-card-long-name.png in $here"
