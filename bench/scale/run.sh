#!/usr/bin/env bash
# The scale check: a 1,048,576 x 10 workbook (made by make_scale_sheet.py on first use, not
# committed) converted to CSV and to DBF by build/tbrx. For each it prints the wall time and
# the peak memory (max RSS) per cell, with the string pool's share taken off, and fails when
# that passes 40 bytes a cell; dbfread then counts every record of the table.
#   bench/scale/run.sh [TBRX]
# SCALE_BOOK_DIR, when set, is where the workbook is made and kept (the tests keep it in the
# build tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
tbrx=${1:-$top/build/tbrx}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

books=${SCALE_BOOK_DIR:-$here}
mkdir -p "$books"
book="$books/scale.xlsx"
info="$books/scale.strings"
if [ ! -f "$book" ] || [ ! -f "$info" ]; then
    echo "making $book ..." >&2
    /usr/bin/python3 "$here/make_scale_sheet.py" "$book" > "$info"
fi
read -r _ strings _ string_bytes < "$info"
rows=1048576
cells=$((rows * 10))
# The pool: each string's bytes, its NUL and length, and its entry in the index.
pool=$((string_bytes + strings * (1 + 4 + 8)))

status=0
for ext in csv dbf; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$tbrx" "$book" "$work/out.$ext" /HDR >/dev/null
    read -r seconds kb < "$work/time"
    per_cell=$(( (kb * 1024 - pool) * 100 / cells ))
    printf '%s: %s s, peak %d MiB, %d.%02d bytes a cell beyond the string pool (%d KiB)\n' \
        "$ext" "$seconds" $((kb / 1024)) $((per_cell / 100)) $((per_cell % 100)) $((pool / 1024))
    if [ "$per_cell" -gt 4000 ]; then
        echo "$ext: over 40 bytes a cell" >&2
        status=1
    fi
done
records=$(/usr/bin/python3 -c 'import sys, dbfread; print(sum(1 for _ in dbfread.DBF(sys.argv[1], load=False)))' "$work/out.dbf")
echo "dbf: dbfread counts $records records"
if [ "$records" -ne $((rows - 1)) ]; then
    echo "dbf: expected $((rows - 1)) records" >&2
    status=1
fi
exit $status
