#!/usr/bin/env python3
"""Kills tbrx with SIGKILL at random moments of conversions into every writer family and checks
that the target is always either the previous output or a complete new one, read whole by a
reader of its format: the csv module, dbfread (tables with their memo files), a JSON and an XML
parser, openpyxl and xlrd for books.

usage: kill_during_write.py TBRX [KILLS]     (KILLS in all, spread over the forms; 200)
"""
import csv
import json
import math
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), 'fixtures', 'dbase'))

ROWS = 10_000
MEMO_EVERY = 50  # rows whose note is long enough for a memo field
NOTE = 'a remark long enough for a memo field, ' * 8


def note(r):
    return f'{r} {NOTE}' if r % MEMO_EVERY == 0 else ''


def make_workbook(path, rows_wanted=None):
    """A one-sheet workbook of Id, Name, Price and Note rows (ROWS of them unless told)."""
    count = ROWS if rows_wanted is None else rows_wanted
    rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>Id</t></is></c>'
            '<c r="B1" t="inlineStr"><is><t>Name</t></is></c>'
            '<c r="C1" t="inlineStr"><is><t>Price</t></is></c>'
            '<c r="D1" t="inlineStr"><is><t>Note</t></is></c></row>']
    for r in range(2, count + 2):
        text = note(r - 1)
        cell = f'<c r="D{r}" t="inlineStr"><is><t>{text}</t></is></c>' if text else ''
        rows.append(f'<row r="{r}"><c r="A{r}"><v>{r - 1}</v></c>'
                    f'<c r="B{r}" t="inlineStr"><is><t>name {r % 977}</t></is></c>'
                    f'<c r="C{r}"><v>{(r % 10007) / 4}</v></c>{cell}</row>')
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData>' + ''.join(rows) + '</sheetData></worksheet>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '</Types>')
        z.writestr('_rels/.rels',
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr('xl/workbook.xml',
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                   '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels',
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                   '</Relationships>')
        z.writestr('xl/worksheets/sheet1.xml', sheet)


def check_delimited(path, delimiter=','):
    with open(path, newline='', encoding='cp1252') as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    assert len(rows) == ROWS + 1, f'{path}: {len(rows)} lines'
    assert rows[-1][0] == str(ROWS) and rows[-1][1] == f'name {(ROWS + 1) % 977}', rows[-1]
    assert rows[MEMO_EVERY][3].rstrip() == note(MEMO_EVERY).rstrip(), rows[MEMO_EVERY]


def check_dbf(path):
    import dbfread
    import dbfread_dump
    with open(path, 'rb') as f:
        version = f.read(1)[0]
    dbase7 = version in (0x04, 0x8C)
    reader = dbfread_dump.Dbase7Table if dbase7 else dbfread.DBF
    options = {'parserclass': dbfread_dump.Dbase7Parser} if dbase7 else {}
    table = reader(path, encoding='cp1252', **options)
    records = list(table)
    assert len(records) == ROWS == len(table), f'{path}: {len(records)} records'
    size = os.path.getsize(path)
    assert size == table.header.headerlen + ROWS * table.header.recordlen + 1, size
    assert int(records[-1]['ID']) == ROWS
    # The memo file belongs to this very table: each text is its own row's.
    for record in records[MEMO_EVERY - 1::MEMO_EVERY]:
        text = (record['NOTE'] or '').rstrip('\0')
        assert text == note(int(record['ID'])), (path, record['ID'], text[:40])


def check_json(path):
    with open(path, encoding='cp1252') as f:
        objects = json.load(f)
    assert len(objects) == ROWS, f'{path}: {len(objects)} objects'


def check_xml(path):
    with open(path, 'rb') as f:
        document = xml.dom.minidom.parse(f)
    records = document.getElementsByTagName('Record')
    assert len(records) == ROWS, f'{path}: {len(records)} records'


def check_sql(path):
    with open(path, encoding='cp1252') as f:
        inserts = sum(1 for line in f if line.lower().startswith('insert into'))
    assert inserts == ROWS, f'{path}: {inserts} INSERT statements'


def check_xlsx(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = sum(1 for _ in sheet.iter_rows(values_only=True))
    assert rows == ROWS + 1, f'{path}: {rows} rows'


def check_xls(path):
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    assert sheet.nrows == ROWS + 1, f'{path}: {sheet.nrows} rows'


# (extension, options, check): every writer family.
FORMS = [
    ('csv', ['/HDR'], check_delimited),
    ('tsv', ['/HDR'], lambda p: check_delimited(p, '\t')),
    ('dbf', ['/DBASE3'], check_dbf),
    ('dbf', ['/VFP'], check_dbf),
    ('dbf', ['/dbase7'], check_dbf),
    ('json', [], check_json),
    ('xml', [], check_xml),
    ('sql', [], check_sql),
    ('xlsx', ['/HDR'], check_xlsx),
    ('xls', ['/HDR'], check_xls),
]


def main():
    tbrx = os.path.abspath(sys.argv[1])
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    per_form = math.ceil(kills / len(FORMS))
    random.seed(20261218)
    with tempfile.TemporaryDirectory(prefix='tabrix-kill-') as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder + '/config', XDG_STATE_HOME=folder + '/state',
                   LC_ALL='C.UTF-8')
        book = os.path.join(folder, 'rows.xlsx')
        make_workbook(book)
        for extension, options, check in FORMS:
            target = os.path.join(folder, f'out{"".join(options).replace("/", "_")}.{extension}')
            arguments = [tbrx, book, target] + options
            started = time.monotonic()
            subprocess.run(arguments, env=env, check=True, stderr=subprocess.DEVNULL)
            duration = time.monotonic() - started
            check(target)
            whole = 0
            for k in range(per_form):
                process = subprocess.Popen(arguments, env=env, stderr=subprocess.DEVNULL)
                time.sleep(random.uniform(0, duration * 1.1))
                process.send_signal(signal.SIGKILL)
                whole += process.wait() == 0
                check(target)
                # A killed run cannot remove its temporary files; nothing else may be left.
                for name in os.listdir(folder):
                    if '.tbrx-' in name:
                        os.remove(os.path.join(folder, name))
            print(f'{extension} {" ".join(options)}: {per_form} kills over a {duration:.2f} s run '
                  f'({whole} finished first), target always whole')


if __name__ == '__main__':
    main()
