#!/usr/bin/env bash
# Generates stock workbooks of 20,000 and 1,000,000 movements with our own writer, measures the
# whole process of `makhzan-tool check` (open: decrypt and parse), times the program's own work
# inside it with `check --measure` (running totals, selection, posting, refresh, save, memory)
# and runs the benchmarks. The same workbooks with their balance column as one shared formula
# (a running balance, and independent rows): open, memory and a posting below the formulas. Then the same workbooks as LibreOffice saves them and with inline
# strings, and as shops type them (texts for dates, mixed codes, stray columns) written by openpyxl
# and saved again by LibreOffice (bench/make_forms.py): open, memory and save for each form, and
# how long LibreOffice takes to open each file where it is installed. Last, a kept shop book as
# openpyxl writes it (20,000 items, 300,000 movements, real dates, every cell styled).
# Prints small tables. Usage: bench/run_all.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
# One password for our programs and the Python scripts, whatever makhzan.ini says.
export MAKHZAN_PASSWORD=${MAKHZAN_PASSWORD:-58402638514}
python=/usr/bin/python3 # the one LibreOffice's uno module belongs to
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAKHZAN_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target makhzan-tool make-sample-workbook bench_stock \
    bench_xlsx bench_crypto bench_sheet_window >/dev/null
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Three whole-process opens (seconds, peak memory) and three runs of the program's own work,
# timed inside one process: lines "<measure> <value> <unit>", into $work/{open,mem,measure}-TAG.
measure_file() {
    local file=$1 tag=$2 t m i
    for i in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/t" "$bin/makhzan-tool" check "$file" >/dev/null
        read -r t m <"$work/t"
        echo "$t" >>"$work/open-$tag"
        echo $((m / 1024)) >>"$work/mem-$tag"
        "$bin/makhzan-tool" check --measure "$file" | awk '/^[a-z ]+ [0-9.]+ [a-zA-Z]+$/' >>"$work/measure-$tag"
    done
}

printf '%-34s %12s %12s\n' "measure" "20,000 rows" "1,000,000 rows"
declare -A cell
measures=("open, whole process (s)" "open, 400 SUMIFs, whole process (s)" "open, peak memory (MB)"
    "open, balance formulas, whole process (s)" "open, balance formulas, peak memory (MB)"
    "posting below balance formulas" "open, independent formulas, whole process (s)"
    "open, independent formulas, peak memory (MB)" "posting below independent formulas")
for rows in 20000 1000000; do
    "$bin/make-sample-workbook" "$work/$rows.dat" 400 "$rows"
    cell["file size (MB)",$rows]=$(du -m "$work/$rows.dat" | cut -f1)
    measure_file "$work/$rows.dat" "$rows"
    # the same workbook with a SUMIF per item over the whole movement columns, computed at open
    "$bin/make-sample-workbook" "$work/$rows-sums.dat" 400 "$rows" --item-sums
    for i in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/t" "$bin/makhzan-tool" check "$work/$rows-sums.dat" >/dev/null
        read -r t m <"$work/t"
        echo "$t" >>"$work/open-sums-$rows"
    done
    cell["open, 400 SUMIFs, whole process (s)",$rows]=$(median <"$work/open-sums-$rows")
    # the balance column as one shared formula: a running balance (each row reads the one above)
    # and independent rows; open, memory, and a posting below them recomputed
    for kind in balance independent; do
        "$bin/make-sample-workbook" "$work/$rows-$kind.dat" 400 "$rows" --$kind-formulas
        for i in 1 2 3; do
            /usr/bin/time -f '%e %M' -o "$work/t" "$bin/makhzan-tool" check "$work/$rows-$kind.dat" >/dev/null
            read -r t m <"$work/t"
            echo "$t" >>"$work/open-$kind-$rows"
            echo $((m / 1024)) >>"$work/mem-$kind-$rows"
            "$bin/makhzan-tool" check --measure "$work/$rows-$kind.dat" |
                awk '/^posting [0-9.]+ [a-z]+$/ {print $2, $3}' >>"$work/post-$kind-$rows"
        done
        cell["open, $kind formulas, whole process (s)",$rows]=$(median <"$work/open-$kind-$rows")
        cell["open, $kind formulas, peak memory (MB)",$rows]=$(median <"$work/mem-$kind-$rows")
        cell["posting below $kind formulas",$rows]=$(awk '{print $1}' "$work/post-$kind-$rows" | median)" $(awk 'NR == 1 {print $2}' "$work/post-$kind-$rows")"
    done
    cell["open, whole process (s)",$rows]=$(median <"$work/open-$rows")
    cell["open, peak memory (MB)",$rows]=$(median <"$work/mem-$rows")
    while read -r name; do
        values=$(grep "^$name [0-9]" "$work/measure-$rows" | awk '{print $(NF-1)}')
        unit=$(grep -m1 "^$name [0-9]" "$work/measure-$rows" | awk '{print $NF}')
        cell["$name ($unit), in process",$rows]=$(median <<<"$values")
        [ "$rows" = 20000 ] && measures+=("$name ($unit), in process")
    done < <(awk '{$NF=""; $(NF-1)=""; sub(/ +$/,""); print}' "$work/measure-$rows" | awk '!seen[$0]++')
done
for m in "file size (MB)" "${measures[@]}"; do
    printf '%-34s %12s %12s\n' "$m" "${cell[$m,20000]}" "${cell[$m,1000000]}"
done

# The same workbooks in the forms others write. The libreoffice form needs soffice and uno; the
# inline form only msoffcrypto.
forms=()
if "$python" -c 'import msoffcrypto' 2>/dev/null; then
    forms=(inline)
    haveOpenpyxl=
    "$python" -c 'import openpyxl' 2>/dev/null && haveOpenpyxl=1
    if command -v soffice >/dev/null && "$python" -c 'import uno' 2>/dev/null; then
        forms=(libreoffice inline)
        [ -n "$haveOpenpyxl" ] && forms+=(realistic realistic-libreoffice)
    elif [ -n "$haveOpenpyxl" ]; then
        forms+=(realistic)
    fi
fi
columns=(own libreoffice inline realistic realistic-libreoffice)
if [ ${#forms[@]} -gt 0 ]; then
    list=$(IFS=,; echo "${forms[*]}")
    # Every form of a small workbook has to read back as the same cells before any is measured.
    "$bin/make-sample-workbook" "$work/1000.dat" 400 1000
    "$python" bench/make_forms.py "$bin" "$work/1000.dat" --forms="$list" --verify | sed 's|^.*/||'
    files=()
    for rows in 20000 1000000; do
        "$python" bench/make_forms.py "$bin" "$work/$rows.dat" --forms="$list" >/dev/null
        for form in "${forms[@]}"; do
            measure_file "$work/$rows-$form.dat" "$rows-$form"
            files+=("$work/$rows-$form.dat")
        done
        files+=("$work/$rows.dat")
    done
    lo=
    if [[ " ${forms[*]} " == *" libreoffice "* ]]; then
        lo=1
        "$python" bench/libreoffice_open.py "${files[@]}" >"$work/lo"
    fi
    echo
    printf '%-26s %10s %12s %12s %12s %12s %12s\n' "measure" "rows" "own" "libreoffice" "inline" \
        "realistic" "realistic-lo"
    for rows in 20000 1000000; do
        for m in size open mem save lo ratio; do
            [ -z "$lo" ] && [[ $m == lo || $m == ratio ]] && continue
            case $m in
                size) label="file size (MB)" ;;
                open) label="open, whole process (s)" ;;
                mem) label="open, peak memory (MB)" ;;
                save) label="save, in process (ms)" ;;
                lo) label="LibreOffice open (s)" ;;
                ratio) label="LibreOffice / ours" ;;
            esac
            row=()
            for form in "${columns[@]}"; do
                if [ $form = own ]; then tag=$rows; else tag=$rows-$form; fi
                file="$work/$tag.dat"
                if [ ! -e "$file" ]; then
                    row+=("-")
                    continue
                fi
                case $m in
                    size) row+=("$(stat -c %s "$file" | awk '{printf "%.1f", $1 / 1e6}')") ;;
                    open) row+=("$(median <"$work/open-$tag")") ;;
                    mem) row+=("$(median <"$work/mem-$tag")") ;;
                    save) row+=("$(grep '^save [0-9]' "$work/measure-$tag" | awk '{print $2}' | median)") ;;
                    lo) row+=("$(awk -v f="$file" '$1 == f {print $2}' "$work/lo")") ;;
                    ratio) row+=("$(awk -v f="$file" '$1 == f {print $2}' "$work/lo" |
                        awk -v ours="$(median <"$work/open-$tag")" '{printf "%.1f", $1 / ours}')") ;;
                esac
            done
            printf '%-26s %10s %12s %12s %12s %12s %12s\n' "$label" "$(sed -E ':a;s/([0-9])([0-9]{3})($|,)/\1,\2\3/;ta' <<<"$rows")" "${row[@]}"
        done
    done
    echo
fi

# A kept shop book: 20,000 items with their names, 300,000 movements with real dates in a date
# format and every cell styled, as openpyxl writes it.
if [ -n "${haveOpenpyxl:-}" ]; then
    "$bin/make-sample-workbook" "$work/shop.dat" 20000 300000
    "$python" bench/make_forms.py "$bin" "$work/shop.dat" --forms=shop >/dev/null
    measure_file "$work/shop-shop.dat" shop
    line="shop book (openpyxl, 300,000 movements): open $(median <"$work/open-shop") s, peak memory $(median <"$work/mem-shop") MB"
    if [ -n "${lo:-}" ]; then
        t=$("$python" bench/libreoffice_open.py "$work/shop-shop.dat" | awk '{print $2}')
        line+=", LibreOffice open $t s ($(awk -v t="$t" -v o="$(median <"$work/open-shop")" 'BEGIN {printf "%.1f", t / o}')x)"
    fi
    echo "$line"
    echo
fi

"$bin/bench_stock" --benchmark_format=csv 2>/dev/null | awk -F, '/^"/ {gsub(/"/,"",$1); printf "%-34s %12s %s\n", $1, $3, $5}'
for b in bench_xlsx bench_crypto bench_sheet_window; do
    [ -x "$bin/$b" ] && "$bin/$b" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"/ {gsub(/"/,"",$1); printf "%-34s %12s %s\n", $1, $3, $5}'
done
exit 0
