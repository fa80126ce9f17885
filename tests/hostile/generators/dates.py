"""Date serials at the edges of the date systems, as number cells with a date, a time and a
date-and-time format: 0, the phantom 29 February 1900 (serial 60), negative serials, the last
day of year 9999 and the first past it, and times a hair below midnight that round to 24:00 and
must carry into the next day. Dates outside the range show as the number. ISO dates of cells of
type "d" at the same edges."""

from corpus import (DATE_XF, DATETIME_XF, INDETERMINATE, PASS, TIME_XF, Case, number,
                    sheet_xml, workbook_stream, xls_file, xlsx_file)

# value, then its text as general, date (14), time (21) and date and time, in the 1900 system
SERIALS_1900 = [
    (1, "1", "01/01/1900", "00:00:00", ("01/01/1900 00:00:00", "1900-01-01 00:00:00")),
    (59, "59", "02/28/1900", "00:00:00", ("02/28/1900 00:00:00", "1900-02-28 00:00:00")),
    (60, "60", "02/29/1900", "00:00:00", ("02/29/1900 00:00:00", "1900-02-29 00:00:00")),
    (61, "61", "03/01/1900", "00:00:00", ("03/01/1900 00:00:00", "1900-03-01 00:00:00")),
    (0, "0", "12/31/1899", "00:00:00", ("12/31/1899 00:00:00", "1899-12-31 00:00:00")),
    (-1, "-1", "-1", "-1", ("-1", "-1")),
    (-0.5, "-0.5", "-0.5", "-0.5", ("-0.5", "-0.5")),
    (-1e-9, "-0.000000001", "-0.000000001", "-0.000000001",
     ("-0.000000001", "-0.000000001")),
    (2958465, "2958465", "12/31/9999", "00:00:00", ("12/31/9999 00:00:00", "9999-12-31 00:00:00")),
    (2958465.99999, "2958465.99999", "12/31/9999", "23:59:59",
     ("12/31/9999 23:59:59", "9999-12-31 23:59:59")),
    (2958466, "2958466", "2958466", "2958466", ("2958466", "2958466")),
    (1e10, "10000000000", "10000000000", "10000000000", ("10000000000", "10000000000")),
    # 23:59:59.999: the time shows 00:00:00 of the next day; a date alone stays on its day.
    (45366.99999999, "45366.99999999", "03/15/2024", "00:00:00",
     ("03/16/2024 00:00:00", "2024-03-16 00:00:00")),
    # 23:59:59.499 and 23:59:59.500.
    (45366.9999942, "45366.9999942", "03/15/2024", "23:59:59",
     ("03/15/2024 23:59:59", "2024-03-15 23:59:59")),
    (45366.999994213, "45366.999994213", "03/15/2024", "00:00:00",
     ("03/16/2024 00:00:00", "2024-03-16 00:00:00")),
    (0.999999, "0.999999", "12/31/1899", "00:00:00", ("01/01/1900 00:00:00", "1900-01-01 00:00:00")),
    (0.5, "0.5", "12/31/1899", "12:00:00", ("12/31/1899 12:00:00", "1899-12-31 12:00:00")),
]

# The 1904 system: 0 is 1 January 1904, 1904 is a leap year, and its range ends 1,462 days
# earlier.
SERIALS_1904 = [
    (0, "0", "01/01/1904", "00:00:00", ("01/01/1904 00:00:00",)),
    (59, "59", "02/29/1904", "00:00:00", ("02/29/1904 00:00:00",)),
    (60, "60", "03/01/1904", "00:00:00", ("03/01/1904 00:00:00",)),
    (-1, "-1", "-1", "-1", ("-1",)),
    (2957003, "2957003", "12/31/9999", "00:00:00", ("12/31/9999 00:00:00",)),
    (2957004, "2957004", "2957004", "2957004", ("2957004",)),
    (45366.99999999, "45366.99999999", "03/16/2028", "00:00:00", ("03/17/2028 00:00:00",)),
]


def xls_book(serials, datemode):
    records = b""
    for r, (value, *_) in enumerate(serials):
        records += (number(r, 0, value) + number(r, 1, value, DATE_XF) +
                    number(r, 2, value, TIME_XF) + number(r, 3, value, DATETIME_XF))
    return xls_file(workbook_stream([("Dates", records)], datemode=datemode))


def xls_rows(serials):
    return [[general, date, time, both[0]] for _, general, date, time, both in serials]


def xlsx_book(serials, date1904=False):
    body = ""
    for r, (value, *_) in enumerate(serials):
        n = r + 1
        body += (f'<row r="{n}"><c r="A{n}"><v>{value!r}</v></c>'
                 f'<c r="B{n}" s="1"><v>{value!r}</v></c><c r="C{n}" s="2"><v>{value!r}</v></c>'
                 f'<c r="D{n}" s="3"><v>{value!r}</v></c></row>')
    return xlsx_file([("Dates", sheet_xml(body=body))], date1904=date1904)


# ISO dates in cells of type "d" (the date-and-time format of column B).
ISO = [
    ("2024-03-15T23:59:59.9999", "2024-03-16 00:00:00"),
    ("2024-03-15T23:59:59.4", "2024-03-15 23:59:59"),
    ("1900-03-01", "1900-03-01 00:00:00"),
    ("1899-12-31T12:00:00", "1899-12-31 12:00:00"),
    ("9999-12-31T23:59:59", "9999-12-31 23:59:59"),
    ("2024-02-29", "2024-02-29 00:00:00"),
]
ISO_ODD = ["1900-02-29", "10000-01-01", "-0001-01-01", "2023-02-29", "2024-13-01",
           "2024-03-15T24:00:00", "2024-03-15T25:61:61", "1899-12-29", "2024-03-15T12:00:00+25:00"]


def iso_book(values):
    body = "".join(f'<row r="{r + 1}"><c r="A{r + 1}" t="inlineStr"><is><t>{v}</t></is></c>'
                   f'<c r="B{r + 1}" s="3" t="d"><v>{v}</v></c></row>'
                   for r, v in enumerate(values))
    return xlsx_file([("Dates", sheet_xml(body=body))])


def cases():
    out = [
        Case("dates_1900.xls", PASS, xls_book(SERIALS_1900, None),
             sheets=[("Dates", xls_rows(SERIALS_1900))], oracle="xlrd"),
        Case("dates_1904.xls", PASS, xls_book(SERIALS_1904, 1),
             sheets=[("Dates", xls_rows(SERIALS_1904))], oracle="xlrd"),
        # openpyxl gives its own texts for dates it cannot hold, so no oracle here.
        Case("dates_1900.xlsx", PASS, xlsx_book(SERIALS_1900),
             sheets=[("Dates", [[g, d, t, b[1]] for _, g, d, t, b in SERIALS_1900])]),
        Case("dates_iso.xlsx", PASS, iso_book([v for v, _ in ISO]),
             sheets=[("Dates", [[v, want] for v, want in ISO])]),
    ]
    for i, value in enumerate(ISO_ODD):
        out.append(Case(f"dates_iso_odd_{i}.xlsx", INDETERMINATE, iso_book([value])))
    return out
