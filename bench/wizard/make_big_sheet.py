#!/usr/bin/python3
"""Writes bench/wizard/big.xlsx: one sheet of a header row and ROWS data rows (default
1,000,000) of five columns: an id, a name from a few shared strings, a price, a quantity and a
code. The worksheet part is written directly (no workbook library), so that a million rows take
seconds. Not committed: run it before bench/wizard/run.sh.

    bench/wizard/make_big_sheet.py [ROWS]
"""
import os
import sys
import zipfile

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "big.xlsx")

NAMES = ["north", "south", "east", "west", "centre", "online", "other", "Übersee"]
STRINGS = ["id", "name", "price", "qty", "code"] + NAMES

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Big" sheetId="1" r:id="rId1"/></sheets>
</workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""


def sheet_rows():
    yield ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
           '<dimension ref="A1:E%d"/><sheetData>' % (ROWS + 1))
    yield ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
           '<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c></row>')
    chunk = []
    for i in range(1, ROWS + 1):
        r = i + 1
        chunk.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c>'
                     '<c r="C%d"><v>%d.%02d</v></c><c r="D%d"><v>%d</v></c>'
                     '<c r="E%d" t="s"><v>%d</v></c></row>'
                     % (r, r, i, r, 5 + i % len(NAMES), r, i % 977, i % 100, r, i % 37, r,
                        5 + (i * 7) % len(NAMES)))
        if len(chunk) == 10000:
            yield "".join(chunk)
            chunk = []
    yield "".join(chunk)
    yield "</sheetData></worksheet>"


def main():
    strings = "".join("<si><t>%s</t></si>" % s for s in STRINGS)
    shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'count="%d" uniqueCount="%d">%s</sst>' % (len(STRINGS), len(STRINGS), strings))
    with zipfile.ZipFile(OUT, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/sharedStrings.xml", shared.encode("utf-8"))
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            for piece in sheet_rows():
                part.write(piece.encode("utf-8"))
    print(OUT)


if __name__ == "__main__":
    main()
