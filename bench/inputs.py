#!/usr/bin/python3
"""The benchmark's workbooks, made on first use and kept in a cache folder between runs.

    bench/inputs.py [FOLDER]      make every input that is missing (default bench/.inputs)

- wide.xlsx: 200,000 rows x 12 mixed columns: a whole number, a price, a category (a few
  shared strings, some with non-ASCII letters, a comma or a double quote), a unique name with
  non-ASCII letters, a date, a time stamp, a boolean, a percentage, a quantity, a zero-padded
  code, a ratio and a note that holds a long text (300 to 600 characters) on every tenth row;
- wide.xls: 65,000 rows of the same columns (xlwt, python3-xlwt);
- tall.xlsx: 1,000,000 rows x 6: a word (a shared string from 50,000, some with non-ASCII
  letters), an amount, an id, a date, a boolean and a short inline note on every tenth row.
  About one row in ten repeats an earlier row, half of them with the word in another letter
  case, so that the duplicate test has something to find.

The .xlsx files are written as their XML parts directly (a general writer takes minutes for
these sizes); the names carry a version, so a changed generator makes new files.
"""
import datetime
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

VERSION = 1
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_FOLDER = os.path.join(HERE, ".inputs")

WIDE_ROWS = 200_000
XLS_ROWS = 65_000
TALL_ROWS = 1_000_000

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

CATEGORIES = ["north", "south", "east", "west", "Übersee", "Köln, Nord", 'the "online" shop',
              "São Paulo"]
WIDE_HEADER = ["id", "price", "category", "name", "date", "stamp", "flag", "share", "qty", "code",
               "ratio", "note"]
SURNAMES = ["Müller", "Øster", "García", "Dvořák", "Łukasz", "Ἀθηνᾶ", "Smith", "Černý"]
NOTE_WORDS = ["Lieferung", "überfällig", "naïve", "café", "résumé", "straße", "jalapeño",
              "Ångström", "delivery", "pending", "invoice", "crème", "brûlée", "smörgåsbord"]
EPOCH = datetime.date(1899, 12, 30)


def names(folder):
    return {
        "wide.xlsx": os.path.join(folder, "wide-v%d.xlsx" % VERSION),
        "wide.xls": os.path.join(folder, "wide-v%d.xls" % VERSION),
        "tall.xlsx": os.path.join(folder, "tall-v%d.xlsx" % VERSION),
    }


def long_note(rng, i):
    words = []
    length = rng.randint(300, 600)
    while sum(len(w) + 1 for w in words) < length:
        words.append(rng.choice(NOTE_WORDS))
    return ("note %d: " % i) + " ".join(words)


def wide_rows(count, seed=42):
    """The 200,000-row sheet's values, row by row: Python values plus a style per cell."""
    rng = random.Random(seed)
    base = datetime.date(2000, 1, 1)
    stamp0 = datetime.datetime(2020, 1, 1)
    for i in range(1, count + 1):
        yield [
            i,
            round(rng.uniform(0, 10000), 2),
            CATEGORIES[i % len(CATEGORIES)],
            "customer %06d %s" % (i, SURNAMES[i % len(SURNAMES)]),
            base + datetime.timedelta(days=i % 9000),
            stamp0 + datetime.timedelta(seconds=i * 37),
            i % 3 == 0,
            rng.random(),
            rng.randint(1, 500),
            i % 100000,
            rng.random() * 1e6,
            long_note(rng, i) if i % 10 == 0 else None,
        ]


# Styles of the .xlsx: 0 general, 1 date, 2 time stamp, 3 percentage, 4 zero-padded code.
WIDE_STYLES = [0, 0, 0, 0, 1, 2, 0, 3, 0, 4, 0, 0]
STYLES_XML = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    f'<styleSheet xmlns="{MAIN}"><numFmts count="3">'
    '<numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>'
    '<numFmt numFmtId="165" formatCode="yyyy-mm-dd hh:mm:ss"/>'
    '<numFmt numFmtId="166" formatCode="00000"/></numFmts>'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
    '<borders count="1"><border/></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '<xf numFmtId="10" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '<xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '</cellXfs></styleSheet>')


def column_letter(c):
    text = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        text = chr(65 + r) + text
    return text


class SharedStrings:
    def __init__(self):
        self.strings = []
        self.index = {}

    def __call__(self, text):
        i = self.index.get(text)
        if i is None:
            i = self.index[text] = len(self.strings)
            self.strings.append(text)
        return i


def cell_xml(ref, value, style, strings):
    s = ' s="%d"' % style if style else ""
    if value is None:
        return ""
    if isinstance(value, bool):
        return '<c r="%s" t="b"%s><v>%d</v></c>' % (ref, s, int(value))
    if isinstance(value, datetime.datetime):
        delta = value - datetime.datetime(1899, 12, 30)
        serial = delta.days + delta.seconds / 86400.0
        return '<c r="%s"%s><v>%r</v></c>' % (ref, s, serial)
    if isinstance(value, datetime.date):
        return '<c r="%s"%s><v>%d</v></c>' % (ref, s, (value - EPOCH).days)
    if isinstance(value, (int, float)):
        return '<c r="%s"%s><v>%r</v></c>' % (ref, s, value)
    return '<c r="%s" t="s"%s><v>%d</v></c>' % (ref, s, strings(value))


def write_xlsx(path, sheet_name, header, rows, styles, inline=None):
    """A one-sheet .xlsx of the header and rows; `inline` names the columns whose strings are
    written inline (the rest go to the shared strings)."""
    strings = SharedStrings()
    letters = [column_letter(c) for c in range(len(header))]
    inline = inline or set()
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            part.write(('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                        f'<worksheet xmlns="{MAIN}" xmlns:r="{RELS}"><sheetData><row r="1">'
                        + "".join('<c r="%s1" t="s"><v>%d</v></c>' % (letters[c], strings(h))
                                  for c, h in enumerate(header)) + "</row>").encode())
            chunk = []
            for r, values in enumerate(rows, start=2):
                cells = []
                for c, value in enumerate(values):
                    ref = "%s%d" % (letters[c], r)
                    if c in inline and isinstance(value, str):
                        cells.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>'
                                     % (ref, escape(value)))
                    else:
                        cells.append(cell_xml(ref, value, styles[c], strings))
                chunk.append('<row r="%d">%s</row>' % (r, "".join(cells)))
                if len(chunk) == 10000:
                    part.write("".join(chunk).encode())
                    chunk = []
            part.write("".join(chunk).encode())
            part.write(b"</sheetData></worksheet>")
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                   'package.relationships+xml"/><Default Extension="xml" ContentType="'
                   'application/xml"/><Override PartName="/xl/workbook.xml" ContentType="'
                   'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.'
                   'openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName='
                   '"/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/'
                   'worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.worksheet+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{RELS}/'
                   'officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets><sheet name="{sheet_name}"'
                   ' sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{RELS}/'
                   'worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="'
                   f'{RELS}/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" '
                   f'Type="{RELS}/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/styles.xml", STYLES_XML)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
            part.write(('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                        f'<sst xmlns="{MAIN}" count="{len(strings.strings)}" '
                        f'uniqueCount="{len(strings.strings)}">').encode())
            for k in range(0, len(strings.strings), 10000):
                part.write("".join("<si><t>%s</t></si>" % escape(s)
                                   for s in strings.strings[k:k + 10000]).encode())
            part.write(b"</sst>")
    os.replace(temporary, path)


def make_wide_xlsx(path):
    write_xlsx(path, "Wide", WIDE_HEADER, wide_rows(WIDE_ROWS), WIDE_STYLES)


def make_wide_xls(path):
    import xlwt

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Wide")
    formats = {1: xlwt.easyxf(num_format_str="yyyy-mm-dd"),
               2: xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"),
               3: xlwt.easyxf(num_format_str="0.00%"),
               4: xlwt.easyxf(num_format_str="00000")}
    for c, name in enumerate(WIDE_HEADER):
        ws.write(0, c, name)
    for r, values in enumerate(wide_rows(XLS_ROWS), start=1):
        row = ws.row(r)
        for c, value in enumerate(values):
            if value is None:
                continue
            style = formats.get(WIDE_STYLES[c])
            if style:
                row.write(c, value, style)
            else:
                row.write(c, value)
        if r % 1000 == 0:
            ws.flush_row_data()
    temporary = path + ".part"
    wb.save(temporary)
    os.replace(temporary, path)


def tall_rows(count, seed=20240315):
    rng = random.Random(seed)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZäöüéñß"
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
            day = EPOCH + datetime.timedelta(days=36526 + rng.randrange(9000))
            flag = rng.random() < 0.5
        data.append((word, amount, ident, day, flag))
    for r, row in enumerate(data, start=2):
        yield list(row) + ["note %d" % r if r % 10 == 0 else None]


def make_tall_xlsx(path):
    write_xlsx(path, "Tall", ["Word", "Amount", "Id", "Day", "Flag", "Note"],
               tall_rows(TALL_ROWS), [0, 0, 0, 1, 0, 0], inline={5})


MAKERS = {"wide.xlsx": make_wide_xlsx, "wide.xls": make_wide_xls, "tall.xlsx": make_tall_xlsx}


def ensure(folder, which=None):
    """The paths of the inputs by their short names, made where missing."""
    os.makedirs(folder, exist_ok=True)
    paths = names(folder)
    for key, path in paths.items():
        if which is not None and key not in which:
            continue
        if not os.path.exists(path):
            print("making %s ..." % os.path.basename(path), file=sys.stderr, flush=True)
            MAKERS[key](path)
    return paths


if __name__ == "__main__":
    for key, path in ensure(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_FOLDER).items():
        print("%-10s %s (%.1f MB)" % (key, path, os.path.getsize(path) / 1e6))
