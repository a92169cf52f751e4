#!/usr/bin/env bash
# Generates stock workbooks of 20,000 and 1,000,000 movements with our own writer, measures the
# whole process of `makhzan-tool check` (open: decrypt and parse) and runs the benchmarks.
# Prints a small table. Usage: bench/run_all.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAKHZAN_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target makhzan-tool make-sample-workbook bench_stock \
    $(ls bench | grep -q '^xlsx$' && echo bench_xlsx) $(ls bench | grep -q '^crypto$' && echo bench_crypto) >/dev/null
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-34s %12s %12s\n' "measure" "20,000 rows" "1,000,000 rows"
declare -A open_s open_mb size_mb
for rows in 20000 1000000; do
    "$bin/make-sample-workbook" "$work/$rows.dat" 400 "$rows"
    size_mb[$rows]=$(du -m "$work/$rows.dat" | cut -f1)
    times=() ; mem=()
    for i in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/t" "$bin/makhzan-tool" check "$work/$rows.dat" >/dev/null
        read -r t m <"$work/t"
        times+=("$t"); mem+=("$m")
    done
    open_s[$rows]=$(printf '%s\n' "${times[@]}" | median)
    open_mb[$rows]=$(( $(printf '%s\n' "${mem[@]}" | median) / 1024 ))
done
printf '%-34s %12s %12s\n' "file size (MB)" "${size_mb[20000]}" "${size_mb[1000000]}"
printf '%-34s %12s %12s\n' "open, whole process (s)" "${open_s[20000]}" "${open_s[1000000]}"
printf '%-34s %12s %12s\n' "open, peak memory (MB)" "${open_mb[20000]}" "${open_mb[1000000]}"

"$bin/bench_stock" --benchmark_format=csv 2>/dev/null | awk -F, '/^"/ {gsub(/"/,"",$1); printf "%-34s %12s %s\n", $1, $3, $5}'
for b in bench_xlsx bench_crypto; do
    [ -x "$bin/$b" ] && "$bin/$b" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"/ {gsub(/"/,"",$1); printf "%-34s %12s %s\n", $1, $3, $5}'
done
exit 0
