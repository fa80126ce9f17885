#!/usr/bin/env python3
"""Runs tbrx over the fixtures into every output form and reads back every file it wrote with a
reader of that format: dbfread for tables and memo files (and our own count check), the csv
module, a JSON and an XML parser, xlrd and openpyxl for books. With --wrap the program runs
under another one (valgrind), whose failing status fails the run.

usage: fixture_runs.py TBRX [--wrap 'COMMAND ...']
"""
import csv
import glob
import json
import os
import shlex
import subprocess
import sys
import tempfile
import xml.dom.minidom

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FIXTURES = os.path.join(TOP, 'tests', 'fixtures')
SAMPLE = os.path.join(TOP, 'samples', 'sample.xlsx')
sys.path.insert(0, os.path.join(FIXTURES, 'dbase'))

# (source, output name, options): every output form at least once, each reader at least once.
RUNS = [
    (SAMPLE, 'a.txt', ['/HDR']),
    (SAMPLE, 'fixed.txt', ['/fixedwidth']),
    (SAMPLE, 'a.csv', ['/HDR', '/utf8']),
    (SAMPLE, 'a.tsv', []),
    (SAMPLE, 'a.htm', []),
    (SAMPLE, 'pages.htm', ['/MAXPERPAGE=2']),
    (SAMPLE, 'a.xml', []),
    (SAMPLE, 'rss.xml', ['/RSS2']),
    (SAMPLE, 'a.json', []),
    (SAMPLE, 'a.rtf', []),
    (SAMPLE, 'a.prg', []),
    (SAMPLE, 'a.sql', []),
    (SAMPLE, 'oracle.sql', ['/ORACLE']),
    (SAMPLE, 'mysql.sql', ['/MYSQL']),
    (SAMPLE, 'mssql.sql', ['/MSSQL']),
    (SAMPLE, 'pg.sql', ['/POSTGRESQL']),
    (SAMPLE, 'a.xls', ['/HDR']),
    (SAMPLE, 'asxml.xls', ['/ASXML']),
    (SAMPLE, 'a.xlsx', ['/HDR']),
    (SAMPLE, 'd3.dbf', ['/DBASE3']),
    (SAMPLE, 'd4.dbf', ['/DBASE4']),
    (SAMPLE, 'vfp.dbf', ['/VFP']),
    (SAMPLE, 'd7.dbf', ['/dbase7']),
    (os.path.join(FIXTURES, 'xls_xlwt_cells.xls'), 'xlwt.csv', []),
    (os.path.join(FIXTURES, 'biff4_cells.xls'), 'biff4.dbf', []),
    (os.path.join(FIXTURES, 'xlsx_lo_values.xlsx'), 'lo.dbf', ['/VFP']),
    (os.path.join(FIXTURES, 'dbase', 'end_of_text.xlsx'), 'end.dbf', ['/DBASE4']),
]


def check_table(path):
    """dbfread reads every record and memo text; the size agrees with the header's counts."""
    import dbfread
    import dbfread_dump
    with open(path, 'rb') as f:
        head = f.read(32)
    version = head[0]
    count = int.from_bytes(head[4:8], 'little')
    header_length = int.from_bytes(head[8:10], 'little')
    record_length = int.from_bytes(head[10:12], 'little')
    size = os.path.getsize(path)
    assert size == header_length + count * record_length + 1, f'{path}: {size} bytes'
    with open(path, 'rb') as f:
        f.seek(-1, os.SEEK_END)
        assert f.read(1) == b'\x1a', f'{path}: no end mark'
    dbase7 = version in (0x04, 0x8C)
    reader = dbfread_dump.Dbase7Table if dbase7 else dbfread.DBF
    options = {'parserclass': dbfread_dump.Dbase7Parser} if dbase7 else {}
    table = reader(path, encoding='cp1252', **options)
    records = list(table)
    assert len(records) == count == len(table), f'{path}: {len(records)} of {count} records'


def check_file(path):
    extension = os.path.splitext(path)[1].lower()
    with open(path, 'rb') as f:
        data = f.read()
    assert data, f'{path} is empty'
    if extension == '.dbf':
        check_table(path)
    elif extension in ('.csv', '.tsv'):
        text = data.decode('utf-8-sig' if data.startswith(b'\xef\xbb\xbf') else 'cp1252')
        rows = list(csv.reader(text.splitlines(), delimiter='\t' if extension == '.tsv' else ','))
        assert rows, path
    elif extension == '.json':
        assert isinstance(json.loads(data.decode('cp1252')), list), path
    elif extension == '.xml' or (extension == '.xls' and data.startswith(b'<?xml')):
        xml.dom.minidom.parseString(data)
    elif extension == '.xls':
        import xlrd
        assert xlrd.open_workbook(path).nsheets >= 1, path
    elif extension == '.xlsx':
        import openpyxl
        assert openpyxl.load_workbook(path, read_only=True).sheetnames, path
    elif extension == '.rtf':
        assert data.startswith(b'{\\rtf') and data.count(b'{') - data.count(b'\\{') == \
            data.count(b'}') - data.count(b'\\}'), path
    elif extension == '.htm':
        assert b'</table>' in data.lower(), path  # a page ends in its links
    elif extension in ('.dbt', '.fpt'):
        assert len(data) >= 512, path  # read through its table by dbfread


def main():
    tbrx = os.path.abspath(sys.argv[1])
    wrap = []
    if len(sys.argv) > 3 and sys.argv[2] == '--wrap':
        wrap = shlex.split(sys.argv[3])
    failures = []
    with tempfile.TemporaryDirectory(prefix='tabrix-fixture-runs-') as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder + '/config',
                   XDG_STATE_HOME=folder + '/state', LC_ALL='C.UTF-8')
        for source, name, options in RUNS:
            out = os.path.join(folder, 'out', name)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            before = set(os.listdir(os.path.dirname(out)))
            run = subprocess.run(wrap + [tbrx, source, out] + options, env=env,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f'{name} {options}: status {run.returncode}\n{run.stderr}')
                continue
            if name == 'end.dbf' and 'the character 1A' not in run.stderr:
                failures.append(f'{name}: a memo text holding 1A was not told: {run.stderr}')
            written = sorted(set(os.listdir(os.path.dirname(out))) - before)
            if not written:
                failures.append(f'{name}: no file written')
            for file in written:
                try:
                    check_file(os.path.join(folder, 'out', file))
                except Exception as error:  # every reader's own failure is the finding
                    failures.append(f'{file}: {error!r}')
        leftovers = glob.glob(os.path.join(folder, 'out', '.*tbrx-*'))
        if leftovers:
            failures.append(f'temporary files left: {leftovers}')
    for failure in failures:
        print(failure)
    print(f'{len(RUNS)} runs, {len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
