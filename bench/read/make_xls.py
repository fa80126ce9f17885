#!/usr/bin/python3
"""Writes bench/read/big.xls: 65,000 rows x 12 mixed columns (xlwt), the .xls counterpart of
make_xlsx.py's workbook with the same columns: row id, a price, a category (few distinct
strings), a unique name, a date, a time stamp, a flag, a percentage, a quantity, a code
(zero-padded format), a ratio and a note that is empty on most rows. Not committed: run it
before the read benchmark.
"""

import datetime
import os
import random
import sys

import xlwt

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 65_000
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "big.xls")


def main():
    # The header takes one row, and a sheet of this form holds 65,536.
    rows = min(ROWS, 65_535)
    rng = random.Random(42)
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Big")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    pct = xlwt.easyxf(num_format_str="0.00%")
    code = xlwt.easyxf(num_format_str="00000")
    categories = ["north", "south", "east", "west", "centre", "Übersee", "online", "other"]
    for c, name in enumerate(["id", "price", "category", "name", "date", "stamp", "flag", "share",
                              "qty", "code", "ratio", "note"]):
        ws.write(0, c, name)
    base = datetime.date(2000, 1, 1)
    for i in range(1, rows):
        row = ws.row(i)
        row.write(0, i)
        row.write(1, round(rng.uniform(0, 10000), 2))
        row.write(2, categories[i % len(categories)])
        row.write(3, "customer %06d" % i)
        row.write(4, base + datetime.timedelta(days=i % 9000), date)
        row.write(5, datetime.datetime(2020, 1, 1) + datetime.timedelta(seconds=i * 37), stamp)
        row.write(6, i % 3 == 0)
        row.write(7, rng.random(), pct)
        row.write(8, rng.randint(1, 500))
        row.write(9, i % 100000, code)
        row.write(10, rng.random() * 1e6)
        if i % 10 == 0:
            row.write(11, "see note %d" % i)
        if i % 1000 == 0:
            ws.flush_row_data()
    wb.save(OUT)


if __name__ == "__main__":
    main()
