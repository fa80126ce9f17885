#!/usr/bin/env bash
# Builds the read benchmark (release) and runs it on bench/read/big.xlsx and big.xls (made by
# make_xlsx.py / make_xls.py when missing), with the inflate time of the sheet part as the floor.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="$top/build-bench"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target read_bench >/dev/null

[ -f "$here/big.xlsx" ] || "$here/make_xlsx.py"
[ -f "$here/big.xls" ] || { [ -x "$here/make_xls.py" ] && "$here/make_xls.py"; } || true

for f in "$here/big.xlsx" "$here/big.xls"; do
    [ -f "$f" ] || continue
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
