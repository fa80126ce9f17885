#!/usr/bin/python3
"""Writes a large .xlsx directly as its XML parts (openpyxl takes minutes for this size).

    make_big_sheet.py OUTPUT.xlsx [--rows N] [--sheets K]

Each sheet has a header row and N data rows (default 1,000,000) of six columns: Word (a
shared string of 6 to 12 letters from 50,000), Amount (a number with two decimals), Id (a whole
number), Day (a date, styled yyyy-mm-dd), Flag (a boolean) and Note (an inline string on every
tenth row). About one row in ten repeats an earlier row, half of them with the word in another
letter case, so the duplicate test has something to find. K sheets (default 1) hold the same
rows. Not committed: bench/csv/bench_csv.py makes what it needs.
"""
import argparse
import random
import zipfile
from xml.sax.saxutils import escape

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def rows_data(count, rng):
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(6, 12)))
                  for _ in range(50_000)]
    data = []
    for r in range(count):
        if r > 10 and rng.random() < 0.1:
            word, amount, ident, day, flag = data[rng.randrange(len(data))]
            if rng.random() < 0.5:
                word = word.swapcase()
        else:
            word = rng.choice(vocabulary)
            amount = round(rng.uniform(-1e6, 1e6), 2)
            ident = rng.randrange(1, 10_000_000)
            day = 36526 + rng.randrange(9000)
            flag = rng.random() < 0.5
        data.append((word, amount, ident, day, flag))
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--sheets", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(20240315)
    data = rows_data(args.rows, rng)

    strings = ["Word", "Amount", "Id", "Day", "Flag", "Note"]
    index = {s: i for i, s in enumerate(strings)}

    def string_index(text):
        i = index.get(text)
        if i is None:
            i = index[text] = len(strings)
            strings.append(text)
        return i

    pieces = []
    chunk = []
    for r, (word, amount, ident, day, flag) in enumerate(data, start=2):
        note = ('<c r="F%d" t="inlineStr"><is><t>note %d</t></is></c>' % (r, r)
                if r % 10 == 0 else "")
        chunk.append(
            f'<row r="{r}"><c r="A{r}" t="s"><v>{string_index(word)}</v></c>'
            f'<c r="B{r}"><v>{amount!r}</v></c><c r="C{r}"><v>{ident}</v></c>'
            f'<c r="D{r}" s="1"><v>{day}</v></c><c r="E{r}" t="b"><v>{int(flag)}</v></c>'
            f'{note}</row>')
        if len(chunk) == 10000:
            pieces.append("".join(chunk).encode())
            chunk = []
    pieces.append("".join(chunk).encode())
    head = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<worksheet xmlns="{MAIN}"><sheetData><row r="1">' +
            "".join(f'<c r="{c}1" t="s"><v>{i}</v></c>' for i, c in enumerate("ABCDEF")) +
            "</row>").encode()
    tail = b"</sheetData></worksheet>"

    with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        overrides = "".join(
            f'<Override PartName="/xl/worksheets/sheet{k}.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            for k in range(1, args.sheets + 1))
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   + overrides + '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{RELS}/'
                   'officeDocument" Target="xl/workbook.xml"/></Relationships>')
        sheets = "".join(f'<sheet name="Rows{k}" sheetId="{k}" r:id="rId{k}"/>'
                         for k in range(1, args.sheets + 1))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets>{sheets}</sheets>'
                   '</workbook>')
        rels = "".join(f'<Relationship Id="rId{k}" Type="{RELS}/worksheet" '
                       f'Target="worksheets/sheet{k}.xml"/>' for k in range(1, args.sheets + 1))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<Relationships xmlns="{PKG}">{rels}'
                   f'<Relationship Id="rIdS" Type="{RELS}/sharedStrings" Target="sharedStrings.xml"/>'
                   f'<Relationship Id="rIdT" Type="{RELS}/styles" Target="styles.xml"/>'
                   '</Relationships>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<styleSheet xmlns="{MAIN}"><numFmts count="1"><numFmt numFmtId="164" '
                   'formatCode="yyyy-mm-dd"/></numFmts><cellXfs count="2"><xf numFmtId="0"/>'
                   '<xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>')
        for k in range(1, args.sheets + 1):
            with z.open(f"xl/worksheets/sheet{k}.xml", "w", force_zip64=True) as part:
                part.write(head)
                for piece in pieces:
                    part.write(piece)
                part.write(tail)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
            part.write(('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                        f'<sst xmlns="{MAIN}" count="{len(strings)}" '
                        f'uniqueCount="{len(strings)}">').encode())
            for k in range(0, len(strings), 10000):
                part.write("".join(f"<si><t>{escape(s)}</t></si>"
                                   for s in strings[k:k + 10000]).encode())
            part.write(b"</sst>")


if __name__ == "__main__":
    main()
