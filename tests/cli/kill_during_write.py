#!/usr/bin/env python3
"""Kills tbrx at random moments of a 200,000-row conversion to CSV and to DBF and checks that
the target is always either the previous output or a complete new one, read whole by Python's
csv module and by dbfread.

usage: kill_during_write.py TBRX [KILLS]
"""
import csv
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

ROWS = 200_000


def make_workbook(path):
    rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>Id</t></is></c>'
            '<c r="B1" t="inlineStr"><is><t>Name</t></is></c>'
            '<c r="C1" t="inlineStr"><is><t>Price</t></is></c></row>']
    for r in range(2, ROWS + 2):
        rows.append(f'<row r="{r}"><c r="A{r}"><v>{r - 1}</v></c>'
                    f'<c r="B{r}" t="inlineStr"><is><t>name {r % 977}</t></is></c>'
                    f'<c r="C{r}"><v>{(r % 10007) / 4}</v></c></row>')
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


def check_csv(path):
    with open(path, newline='', encoding='cp1252') as f:
        rows = list(csv.reader(f))
    assert len(rows) == ROWS + 1, f'{path}: {len(rows)} lines'
    assert rows[-1] == [str(ROWS), f'name {(ROWS + 1) % 977}', str(((ROWS + 1) % 10007) / 4).rstrip('0').rstrip('.')], rows[-1]


def check_dbf(path):
    import dbfread
    table = dbfread.DBF(path)
    records = list(table)
    assert len(records) == ROWS == len(table), f'{path}: {len(records)} records'
    size = os.path.getsize(path)
    assert size == table.header.headerlen + ROWS * table.header.recordlen + 1, size
    assert int(records[-1]['ID']) == ROWS


def main():
    tbrx = os.path.abspath(sys.argv[1])
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    random.seed(20261218)
    with tempfile.TemporaryDirectory(prefix='tabrix-kill-') as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder + '/config', XDG_STATE_HOME=folder + '/state',
                   LC_ALL='C.UTF-8')
        book = os.path.join(folder, 'rows.xlsx')
        make_workbook(book)
        for extension, check in (('csv', check_csv), ('dbf', check_dbf)):
            target = os.path.join(folder, 'out.' + extension)
            arguments = [tbrx, book, target, '/HDR'] if extension == 'csv' else [tbrx, book, target]
            started = time.monotonic()
            subprocess.run(arguments, env=env, check=True, stderr=subprocess.DEVNULL)
            duration = time.monotonic() - started
            check(target)
            for k in range(kills):
                process = subprocess.Popen(arguments, env=env, stderr=subprocess.DEVNULL)
                time.sleep(random.uniform(0, duration * 1.1))
                process.send_signal(signal.SIGKILL)
                process.wait()
                check(target)
                # A killed run cannot remove its temporary file; nothing else may be left.
                for name in os.listdir(folder):
                    if '.tbrx-' in name:
                        os.remove(os.path.join(folder, name))
            print(f'{extension}: {kills} kills over a {duration:.2f} s run, target always whole')


if __name__ == '__main__':
    main()
