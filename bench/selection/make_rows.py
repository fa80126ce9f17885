#!/usr/bin/python3
"""Writes a workbook of 1,000,000 data rows for the row-selection benchmark, as the minimal
xlsx parts written directly (openpyxl takes minutes for this size).

Columns: Word (a random text of 6 to 12 letters), Amount (a random number), Id (a whole
number). About one row in ten repeats an earlier row, half of them with the word in another
letter case, so the duplicate test has something to find.

usage: /usr/bin/python3 make_rows.py OUTPUT.xlsx [ROWS]"""

import random
import sys
import zipfile
from xml.sax.saxutils import escape

path = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
random.seed(20240315)

letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
strings = ["Word", "Amount", "Id"]
index = {s: i for i, s in enumerate(strings)}


def string_index(text):
    i = index.get(text)
    if i is None:
        i = index[text] = len(strings)
        strings.append(text)
    return i


data = []
for r in range(rows):
    if r > 10 and random.random() < 0.1:
        word, amount, ident = data[random.randrange(len(data))]
        if random.random() < 0.5:
            word = word.swapcase()
    else:
        word = "".join(random.choice(letters) for _ in range(random.randint(6, 12)))
        amount = round(random.uniform(-1e6, 1e6), 2)
        ident = random.randrange(1, 10_000_000)
    data.append((word, amount, ident))


def sheet_xml():
    yield ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
           '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
           '<c r="C1" t="s"><v>2</v></c></row>')
    chunk = []
    for r, (word, amount, ident) in enumerate(data, start=2):
        chunk.append(f'<row r="{r}"><c r="A{r}" t="s"><v>{string_index(word)}</v></c>'
                     f'<c r="B{r}"><v>{amount!r}</v></c><c r="C{r}"><v>{ident}</v></c></row>')
        if len(chunk) == 10000:
            yield "".join(chunk)
            chunk = []
    yield "".join(chunk)
    yield "</sheetData></worksheet>"


with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
               '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
               '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
               '</Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
               '</Relationships>')
    z.writestr("xl/workbook.xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
               '<sheets><sheet name="Rows" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
               '</Relationships>')
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
        for piece in sheet_xml():
            part.write(piece.encode())
    with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
        part.write(('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                    f'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                    f'count="{len(strings)}" uniqueCount="{len(strings)}">').encode())
        for k in range(0, len(strings), 10000):
            part.write("".join(f"<si><t>{escape(s)}</t></si>"
                               for s in strings[k:k + 10000]).encode())
        part.write(b"</sst>")
