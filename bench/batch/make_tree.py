#!/usr/bin/python3
"""Writes a folder tree of small workbooks for batch runs: make_tree.py FOLDER COUNT [SEED].

Each workbook has 1 to 4 sheets of 50 to 500 rows and six columns (a number, a text with
letters outside ASCII, an amount, a date, a flag, a note that is often empty); three in four
are .xlsx (written here, straight into the zip: fast, and byte for byte the same for the same
seed), one in four .xls (xlwt). They lie in sub-folders two levels deep, about ten to a folder.
FOLDER/manifest.txt lists every workbook with its sheets and their row counts:
    PATH<TAB>SHEET:ROWS<TAB>SHEET:ROWS...
(rows below the header; PATH relative to FOLDER). The tests import this file for its writers.
"""

import datetime
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

HEADER = ["id", "name", "amount", "day", "paid", "note"]
NAMES = ["Anna", "Bjørn", "Çelik", "Dvořák", "Émile", "Fátima", "Günther", "Håkon", "Ines",
         "Jürgen", "Łucja", "Miloš", "Nuño", "Øyvind", "Peña", "Šárka"]
EPOCH = datetime.date(1899, 12, 30)
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def column_letter(index):
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def sheet_rows(rng, count, start):
    """The rows of one sheet below the header: lists of Python values (None = no cell)."""
    rows = []
    for i in range(count):
        n = start + i
        day = datetime.date(2000, 1, 1) + datetime.timedelta(days=rng.randrange(9000))
        note = None if rng.random() < 0.6 else "note %d, \"quoted\" & <marked>" % n
        rows.append([n, "%s %d" % (rng.choice(NAMES), rng.randrange(1000)),
                     round(rng.uniform(-5000, 5000), 2), day, rng.random() < 0.5, note])
    return rows


def write_xlsx(path, sheets):
    """sheets: [(name, rows)] with rows as lists of int, float, str, bool, date or None; the
    header row is the first of rows when the caller wants one."""
    strings = {}
    string_list = []

    def string_index(text):
        if text not in strings:
            strings[text] = len(string_list)
            string_list.append(text)
        return strings[text]

    parts = []
    for number, (_, rows) in enumerate(sheets, start=1):
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<sheetData>']
        for r, row in enumerate(rows, start=1):
            out.append('<row r="%d">' % r)
            for c, value in enumerate(row):
                if value is None:
                    continue
                ref = "%s%d" % (column_letter(c), r)
                if isinstance(value, bool):
                    out.append('<c r="%s" t="b"><v>%d</v></c>' % (ref, value))
                elif isinstance(value, (int, float)):
                    out.append('<c r="%s"><v>%r</v></c>' % (ref, value))
                elif isinstance(value, datetime.date):
                    out.append('<c r="%s" s="1"><v>%d</v></c>' % (ref, (value - EPOCH).days))
                else:
                    out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, string_index(value)))
            out.append("</row>")
        out.append("</sheetData></worksheet>")
        parts.append(("xl/worksheets/sheet%d.xml" % number, "".join(out)))

    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    types = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.spreadsheetml.styles+xml"/>'
             '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.'
             'openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>']
    for number in range(1, len(sheets) + 1):
        types.append('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                     'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % number)
    types.append("</Types>")
    book = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="%s" xmlns:r="%s"><sheets>' % (main, rel)]
    book_rels = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                 'relationships">']
    for number, (name, _) in enumerate(sheets, start=1):
        book.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>'
                    % (escape(name, {'"': "&quot;"}), number, number))
        book_rels.append('<Relationship Id="rId%d" Type="%s/worksheet" '
                         'Target="worksheets/sheet%d.xml"/>' % (number, rel, number))
    book.append("</sheets></workbook>")
    count = len(sheets)
    book_rels.append('<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/>'
                     '<Relationship Id="rId%d" Type="%s/sharedStrings" '
                     'Target="sharedStrings.xml"/></Relationships>'
                     % (count + 1, rel, count + 2, rel))
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<styleSheet xmlns="%s"><fonts count="1"><font/></fonts>'
              '<fills count="1"><fill/></fills><borders count="1"><border/></borders>'
              '<cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf/>'
              '<xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>' % main)
    shared = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="%s" count="%d" uniqueCount="%d">'
              % (main, len(string_list), len(string_list))]
    shared.extend("<si><t>%s</t></si>" % escape(text) for text in string_list)
    shared.append("</sst>")
    root_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                 'relationships"><Relationship Id="rId1" Type="%s/officeDocument" '
                 'Target="xl/workbook.xml"/></Relationships>' % rel)

    entries = [("[Content_Types].xml", "".join(types)), ("_rels/.rels", root_rels),
               ("xl/workbook.xml", "".join(book)), ("xl/_rels/workbook.xml.rels",
                                                    "".join(book_rels)),
               ("xl/styles.xml", styles), ("xl/sharedStrings.xml", "".join(shared))] + parts
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in entries:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(info, text.encode("utf-8"))


def write_xls(path, sheets):
    """As write_xlsx, through xlwt."""
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for name, rows in sheets:
        sheet = book.add_sheet(name)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is None:
                    continue
                if isinstance(value, datetime.date):
                    sheet.write(r, c, value, date_style)
                else:
                    sheet.write(r, c, value)
    book.save(path)


def make_tree(folder, count, seed=1):
    """Writes `count` workbooks under `folder`; returns the manifest entries
    (relative path, [(sheet, rows)])."""
    manifest = []
    for index in range(count):
        rng = random.Random(seed * 1_000_003 + index)
        relative = os.path.join("g%02d" % (index // 100), "s%02d" % (index // 10 % 10),
                                "book%04d.%s" % (index, "xls" if index % 4 == 3 else "xlsx"))
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        sheets = []
        start = 1
        for s in range(rng.randint(1, 4)):
            rows = rng.randint(50, 500)
            sheets.append(("Sheet%d" % (s + 1), [HEADER] + sheet_rows(rng, rows, start)))
            start += rows
        (write_xls if path.endswith(".xls") else write_xlsx)(path, sheets)
        manifest.append((relative, [(name, len(rows) - 1) for name, rows in sheets]))
    with open(os.path.join(folder, "manifest.txt"), "w", encoding="utf-8") as out:
        for relative, sheets in manifest:
            out.write(relative + "".join("\t%s:%d" % sheet for sheet in sheets) + "\n")
    return manifest


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: make_tree.py FOLDER COUNT [SEED]")
    make_tree(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) == 4 else 1)


if __name__ == "__main__":
    main()
