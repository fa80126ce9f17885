#!/usr/bin/python3
"""Writes bench/read/big.xlsx: 200,000 rows x 12 mixed columns (openpyxl, write-only mode).

Columns: row id, a price, a category (few distinct strings), a unique name, a date, a time
stamp, a flag, a percentage, a quantity, a code (zero-padded format), a ratio and a note that is
empty on most rows. Not committed: run it before bench/read/run.sh.
"""

import datetime
import os
import random
import sys

import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import NamedStyle

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 200_000
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "big.xlsx")


def main():
    rng = random.Random(42)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Big")
    date_style = NamedStyle(name="d", number_format="yyyy-mm-dd")
    stamp_style = NamedStyle(name="ts", number_format="yyyy-mm-dd hh:mm:ss")
    pct_style = NamedStyle(name="p", number_format="0.00%")
    code_style = NamedStyle(name="c", number_format="00000")
    for s in (date_style, stamp_style, pct_style, code_style):
        wb.add_named_style(s)
    categories = ["north", "south", "east", "west", "centre", "Übersee", "online", "other"]
    ws.append(["id", "price", "category", "name", "date", "stamp", "flag", "share", "qty",
               "code", "ratio", "note"])
    base = datetime.date(2000, 1, 1)
    for i in range(1, ROWS + 1):
        d = WriteOnlyCell(ws, value=base + datetime.timedelta(days=i % 9000))
        d.style = "d"
        t = WriteOnlyCell(ws, value=datetime.datetime(2020, 1, 1) + datetime.timedelta(seconds=i * 37))
        t.style = "ts"
        p = WriteOnlyCell(ws, value=rng.random())
        p.style = "p"
        c = WriteOnlyCell(ws, value=i % 100000)
        c.style = "c"
        ws.append([i, round(rng.uniform(0, 10000), 2), categories[i % len(categories)],
                   "customer %06d" % i, d, t, i % 3 == 0, p, rng.randint(1, 500), c,
                   rng.random() * 1e6, "see note %d" % i if i % 10 == 0 else None])
    wb.save(OUT)


if __name__ == "__main__":
    main()
