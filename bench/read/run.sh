#!/usr/bin/env bash
# Builds the read benchmark (release) and runs it on the suite's 200,000-row .xlsx and 65,000-row
# .xls (bench/inputs.py makes them when missing), with the inflate time of the sheet part as the
# floor. A tool for profiling the readers; bench/run times whole conversions.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="$top/build-bench"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target read_bench >/dev/null

mapfile -t books < <(/usr/bin/python3 "$top/bench/inputs.py" | awk '$1 ~ /^wide/ {print $2}')
for f in "${books[@]}"; do
    echo "== $(basename "$f")"
    if [ "${f##*.}" = xlsx ]; then
        start=$(date +%s.%N)
        unzip -p "$f" xl/worksheets/sheet1.xml >/dev/null
        end=$(date +%s.%N)
        echo "floor       $(echo "$end - $start" | bc) s (unzip -p of the sheet part)"
    fi
    "$build/read_bench" "$f"
    if [ "${f##*.}" = xlsx ]; then
        echo "-- the same with one parser per sheet"
        "$build/read_bench" --one-parser "$f" | grep -E '^(load|walk|peak)'
    fi
done
