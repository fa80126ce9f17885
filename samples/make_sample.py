#!/usr/bin/python3
"""Makes samples/sample.xlsx, the workbook `./scripts/dev run` converts (python3-openpyxl).

Three sheets: every column type with a header row, a sheet of times and percentages, and a
hidden sheet that conversions skip.
"""
import datetime
import os

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

book = openpyxl.Workbook()
orders = book.active
orders.title = "Orders"
orders.append(["Customer", "Quantity", "Price", "Ordered", "Paid", "Comment"])
comment = ("A memo-length remark: the customer asked for delivery to the back door, "
           "a call one hour before arrival, no deliveries on public holidays, an invoice "
           "in two copies, and the pallets to be taken back on the next visit; "
           "all of this was agreed on the phone and confirmed by letter afterwards.")
rows = [
    ["M\u00fcller & S\u00f6hne", 12, 4.5, datetime.date(2024, 3, 15), "T", "first order"],
    ["Smith, John", 3, 19.99, datetime.date(2024, 4, 1), "F", 'said "urgent"'],
    ["Caf\u00e9 du Nord", 250, 0.35, datetime.date(2023, 12, 31), "T", comment],
    ["Zebra Ltd", 1, 1200, datetime.date(2024, 2, 29), "F", ""],
]
for row in rows:
    orders.append(row)
for r in range(2, 2 + len(rows)):
    orders.cell(row=r, column=4).number_format = "mm-dd-yy"
    orders.cell(row=r, column=3).number_format = "0.00"

times = book.create_sheet("Times")
times.append(["Event", "When", "Share"])
times.append(["Start", datetime.datetime(2024, 3, 15, 14, 30, 0), 0.25])
times.append(["Finish", datetime.datetime(2024, 3, 15, 18, 5, 30), 0.75])
for r in (2, 3):
    times.cell(row=r, column=2).number_format = "m/d/yyyy h:mm"
    times.cell(row=r, column=3).number_format = "0%"

hidden = book.create_sheet("Notes")
hidden.append(["Kept out of conversions"])
hidden.sheet_state = "hidden"

book.save(os.path.join(HERE, "sample.xlsx"))
