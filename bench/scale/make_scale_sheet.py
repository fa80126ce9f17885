#!/usr/bin/python3
"""Writes a 1,048,576-row x 10-column .xlsx (a header row and 1,048,575 data rows, the most a
sheet holds) directly as its XML parts, for the scale check.

    make_scale_sheet.py OUTPUT.xlsx [--rows N]

Columns alternate numbers and texts: id, word (one of 20,000), amount (two decimals), city (one
of 100), qty, code (one of 100,000), ratio, flag (Y or N), score, note (one of 1,000). Texts are
shared strings. Prints the shared strings' count and bytes, from which the string pool follows.
"""
import argparse
import random
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def col(c):
    return "ABCDEFGHIJ"[c]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--rows", type=int, default=1_048_575)
    args = parser.parse_args()
    rng = random.Random(7)
    words = ["".join(rng.choice(LETTERS) for _ in range(rng.randint(5, 10))) for _ in range(20_000)]
    cities = ["city%d" % i for i in range(100)]
    codes = ["C%06d" % i for i in range(100_000)]
    notes = ["note number %d" % i for i in range(1_000)]
    header = ["id", "word", "amount", "city", "qty", "code", "ratio", "flag", "score", "note"]
    strings = header + words + cities + codes + ["Y", "N"] + notes
    index = {s: i for i, s in enumerate(strings)}

    with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s"><Relationship Id="rId1" '
                   'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (PKG, RELS))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>'
                   '<sheet name="Scale" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, RELS))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>' % (PKG, RELS, RELS))
        with z.open("xl/sharedStrings.xml", "w") as out:
            out.write(('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="%d" uniqueCount="%d">'
                       % (MAIN, len(strings), len(strings))).encode())
            out.write("".join("<si><t>%s</t></si>" % s for s in strings).encode())
            out.write(b"</sst>")
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
            out.write(('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>' % MAIN).encode())
            out.write(('<row r="1">' + "".join('<c r="%s1" t="s"><v>%d</v></c>' % (col(c), c)
                                               for c in range(10)) + "</row>").encode())
            piece = []
            for r in range(2, args.rows + 2):
                values = (r - 1, index[rng.choice(words)], round(rng.uniform(-1e5, 1e5), 2),
                          index[rng.choice(cities)], rng.randrange(1000), index[rng.choice(codes)],
                          round(rng.random(), 4), index["Y" if rng.random() < 0.5 else "N"],
                          rng.randrange(100000) / 8, index[rng.choice(notes)])
                cells = "".join(
                    ('<c r="%s%d" t="s"><v>%d</v></c>' if c % 2 else '<c r="%s%d"><v>%s</v></c>')
                    % (col(c), r, v) for c, v in enumerate(values))
                piece.append('<row r="%d">%s</row>' % (r, cells))
                if len(piece) == 10_000:
                    out.write("".join(piece).encode())
                    piece = []
            out.write("".join(piece).encode())
            out.write(b"</sheetData></worksheet>")
    print("strings %d bytes %d" % (len(strings), sum(len(s.encode()) for s in strings)))


if __name__ == "__main__":
    main()
