#!/usr/bin/env bash
# Builds the preview benchmark in a release build (build-bench-wizard/) and runs it on
# bench/wizard/big.xlsx (made by make_big_sheet.py when missing): the book loaded alone, then
# the wizard's sheet page over it, opened, scrolled to the end and paged through.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="$top/build-bench-wizard"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABRIX_BENCH=ON \
    -DBUILD_TESTING=OFF -DTABRIX_GUI=ON >/dev/null
cmake --build "$build" --target preview_bench -j "${JOBS:-4}" >/dev/null
[ -f "$here/big.xlsx" ] || /usr/bin/python3 "$here/make_big_sheet.py"
export QT_QPA_PLATFORM=offscreen
echo "== the book alone"
"$build/preview_bench" --book-only "$here/big.xlsx"
echo "== the wizard's preview"
"$build/preview_bench" "$here/big.xlsx"
