#!/usr/bin/python3
"""Loads SQL scripts written by tbrx into a real database and compares the loaded rows with the
sheet's, as openpyxl reads them.

    load_test.py postgresql|mariadb|sqlite TBRX WORKBOOK

postgresql: PostgreSQL and Ansi scripts through psql -v ON_ERROR_STOP=1; mariadb: MySQL scripts
through the mariadb client; sqlite: Ansi scripts through sqlite3 -bail. Each server is a
throw-away one in a temporary folder on a local socket, without networking, stopped at the end
(run as nobody when the test runs as root, since the servers refuse root). Exits 77 (skipped)
with a message when the database's Debian package is missing.

Each conversion runs with a settings folder of its own, so that no choice persists into the
next. A workbook text that a value could end its literal early with is in the sheet; the table
"x" it would drop is made first and must still be there.
"""
import datetime
import decimal
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import openpyxl

SKIP = 77
TABLE = "Sales_2024 Q1"


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


# The sheet as the loaded table must hold it.

def column_kinds(columns):
    kinds = []
    for values in columns:
        present = [v for v in values if v is not None]
        if present and all(isinstance(v, str) and v in ("T", "F") for v in present):
            kinds.append("bool")
        elif present and all(isinstance(v, (int, float)) and not isinstance(v, bool)
                             for v in present):
            kinds.append("number")
        elif present and all(isinstance(v, datetime.datetime) for v in present):
            timed = any(v.time() != datetime.time(0) for v in present)
            kinds.append("datetime" if timed else "date")
        else:
            kinds.append("text")
    return kinds


def canonical(kind, value):
    """One text for a value of a kind, whichever database or the sheet gave it."""
    if value is None:
        return None
    if kind == "text":
        return str(value).rstrip(" ")
    if kind == "number":
        # At the 15 digits a sheet keeps: SQLite gives its REAL values back with 20.
        number = decimal.Decimal(repr(value) if isinstance(value, float) else str(value))
        return format(decimal.Context(prec=15).plus(number).normalize(), "f")
    if kind == "bool":
        return {"t": "true", "true": "true", "1": "true", "f": "false", "false": "false",
                "0": "false"}[str(value).lower()]
    text = str(value).replace("T", " ")
    return text[:10] if kind == "date" else text[:19]


def expected_rows(workbook, utf8, rowid):
    sheet = openpyxl.load_workbook(workbook).worksheets[0]
    rows = [list(r) for r in sheet.iter_rows(min_row=2, values_only=True)]
    kinds = column_kinds(list(zip(*rows)))
    expected = []
    for number, row in enumerate(rows, start=1):
        out = []
        for kind, value in zip(kinds, row):
            if kind == "text":
                value = "" if value is None else value.replace("\r", " ").replace("\n", " ")
                if not utf8:
                    value = value.encode("cp1252", errors="replace").decode("cp1252")
            elif kind == "bool" and value is not None:
                value = value == "T"
            elif kind in ("date", "datetime") and value is not None:
                value = value.strftime("%Y-%m-%d %H:%M:%S")
            out.append(canonical(kind, value))
        expected.append(([str(number)] if rowid else []) + out)
    return kinds, expected


def loaded_rows(kinds, rows, rowid):
    full = (["number"] if rowid else []) + kinds
    out = []
    for row in rows:
        if len(row) != len(full):
            raise AssertionError("a loaded row has %d values, the sheet %d: %r" % (
                len(row), len(full), row))
        out.append([canonical(k, v) for k, v in zip(full, row)])
    return out


# Servers.

def as_server_user():
    """setpriv's prefix that drops root for the servers, or nothing."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, **kwargs)


class Postgres:
    def __init__(self, folder):
        binaries = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not binaries or not shutil.which("psql"):
            skip("PostgreSQL is not installed (Debian: postgresql)")
        bin_dir = os.path.dirname(binaries[-1])
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.user = as_server_user()
        self.pg_ctl = os.path.join(bin_dir, "pg_ctl")
        env = dict(os.environ, HOME=folder)
        run(self.user + [os.path.join(bin_dir, "initdb"), "-D", self.data, "-A", "trust",
                         "-U", "tester", "-E", "UTF8", "--locale=C.UTF-8"], env=env)
        run(self.user + [self.pg_ctl, "-D", self.data, "-l", os.path.join(folder, "log"), "-w",
                         "-o", "-k %s -c listen_addresses='' -F" % folder, "start"], env=env)

    def stop(self):
        subprocess.run(self.user + [self.pg_ctl, "-D", self.data, "-m", "immediate", "stop"],
                       capture_output=True)

    def psql(self, database, *args, encoding="UTF8", stdin=None):
        env = dict(os.environ, PGCLIENTENCODING=encoding)
        return run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.folder,
                    "-U", "tester", "-d", database] + list(args), env=env, input=stdin)

    def load(self, number, script, utf8, precreate):
        database = "r%d" % number
        self.psql("postgres", "-c", "create database %s" % database)
        setup = 'create table x (a int);'
        if precreate:
            setup += 'create table "%s" (a int);' % TABLE
        self.psql(database, "-c", setup)
        self.psql(database, "-f", script, encoding="UTF8" if utf8 else "WIN1252")
        out = self.psql(database, "-At", "-c",
                        'select row_to_json(t) from "%s" t; select count(*) from x;' % TABLE)
        lines = out.stdout.decode("utf-8").splitlines()
        rows = [list(json.loads(l, parse_float=decimal.Decimal).values()) for l in lines[:-1]]
        return rows, lines[-1] == "0"


class MariaDb:
    def __init__(self, folder):
        for tool in ("mariadb-install-db", "mariadbd", "mariadb"):
            if not shutil.which(tool):
                skip("MariaDB is not installed (Debian: mariadb-server)")
        self.folder = folder
        self.socket = os.path.join(folder, "sock")
        user = as_server_user()
        data = os.path.join(folder, "data")
        env = dict(os.environ, HOME=folder)
        run(user + ["mariadb-install-db", "--no-defaults", "--datadir=" + data,
                    "--auth-root-authentication-method=normal", "--skip-test-db"], env=env)
        self.server = subprocess.Popen(
            user + ["mariadbd", "--no-defaults", "--datadir=" + data, "--socket=" + self.socket,
                    "--skip-networking", "--skip-grant-tables",
                    # As Debian's server is set up: texts in any language.
                    "--character-set-server=utf8mb4", "--collation-server=utf8mb4_general_ci",
                    "--pid-file=" + os.path.join(folder, "pid"),
                    "--log-error=" + os.path.join(folder, "error.log"),
                    "--innodb-buffer-pool-size=32M"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not self.ready():
            if self.server.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("mariadbd did not start: " + open(
                    os.path.join(folder, "error.log")).read()[-2000:])
            time.sleep(0.1)

    def ready(self):
        if not os.path.exists(self.socket):
            return False
        return subprocess.run(["mariadb", "--no-defaults", "-S", self.socket, "-u", "root", "-e",
                               "select 1"], capture_output=True).returncode == 0

    def stop(self):
        self.server.terminate()
        try:
            self.server.wait(30)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()

    def client(self, database, charset, stdin=None, *args):
        return run(["mariadb", "--no-defaults", "-S", self.socket, "-u", "root",
                    "--default-character-set=" + charset] + list(args) + [database], input=stdin)

    def load(self, number, script, utf8, precreate):
        database = "r%d" % number
        self.client("", "utf8mb4", ("create database %s; use %s; create table x (a int);" % (
            database, database)).encode())
        with open(script, "rb") as f:
            # MariaDB's latin1 is the Windows code page 1252.
            self.client(database, "utf8mb4" if utf8 else "latin1", f.read())
        out = self.client(database, "utf8mb4",
                          b"select * from `%s`; select count(*) from x;" % TABLE.encode(),
                          "--batch", "--raw", "--skip-column-names")
        lines = out.stdout.decode("utf-8").split("\n")[:-1]
        rows = [[None if v == "NULL" else v for v in l.split("\t")] for l in lines[:-1]]
        return rows, lines[-1] == "0"


class Sqlite:
    def __init__(self, folder):
        if not shutil.which("sqlite3"):
            skip("SQLite is not installed (Debian: sqlite3)")
        self.folder = folder

    def stop(self):
        pass

    def load(self, number, script, utf8, precreate):
        database = os.path.join(self.folder, "r%d.db" % number)
        setup = b'create table x (a int);'
        if precreate:
            setup += b'create table "%s" (a int);' % TABLE.encode()
        with open(script, "rb") as f:
            run(["sqlite3", "-bail", database], input=setup + b"\n" + f.read())
        out = run(["sqlite3", "-json", database, 'select * from "%s"' % TABLE])
        # SQLite keeps a script's bytes as they are: the code page's, without /utf8.
        text = out.stdout.decode("utf-8" if utf8 else "cp1252")
        rows = [list(r.values()) for r in json.loads(text or "[]", parse_float=decimal.Decimal)]
        count = run(["sqlite3", database, "select count(*) from x"]).stdout.strip()
        return rows, count == b"0"


# What each database loads: (dialect option, options, table made before the script).
CASES = {
    "postgresql": (Postgres, [
        ("/POSTGRESQL", [], False),
        ("/POSTGRESQL", ["/utf8"], False),
        ("/POSTGRESQL", ["/utf8", "/insertwithcolumns", "/rowid"], False),
        ("/POSTGRESQL", ["/go:2", "/utf8", "/nobom"], False),
        ("/POSTGRESQL", ["/ALLQUOTES", "/rowid"], False),
        # Ansi drops the table without an existence test: a second load replaces it.
        (None, [], True),
        (None, ["/utf8", "/insertwithcolumns"], True),
    ]),
    "mariadb": (MariaDb, [
        ("/MYSQL", [], False),
        ("/MYSQL", ["/utf8"], False),
        ("/MYSQL", ["/DOUBLEQUOTA", "/insertwithcolumns", "/rowid"], False),
        ("/MYSQL", ["/go:2", "/utf8", "/DOUBLEQUOTA"], False),
    ]),
    "sqlite": (Sqlite, [
        (None, [], True),
        (None, ["/utf8", "/insertwithcolumns", "/rowid"], True),
        (None, ["/go:3", "/utf8"], True),
    ]),
}


def main():
    database, tbrx, workbook = sys.argv[1], sys.argv[2], sys.argv[3]
    make, cases = CASES[database]
    folder = tempfile.mkdtemp(prefix="tabrix-load-")
    os.chmod(folder, 0o755)
    server_folder = os.path.join(folder, "server")
    os.mkdir(server_folder, 0o700)
    if os.geteuid() == 0:
        shutil.chown(server_folder, "nobody", "nogroup")
    passed = failed = 0
    server = None
    try:
        server = make(server_folder)
        for number, (dialect, options, precreate) in enumerate(cases, start=1):
            label = " ".join([dialect or "(Ansi)"] + options)
            script = os.path.join(folder, "s%d.sql" % number)
            config = os.path.join(folder, "config%d" % number)
            env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_STATE_HOME=config)
            arguments = [tbrx, workbook, script] + ([dialect] if dialect else []) + options
            converted = subprocess.run(arguments, env=env, capture_output=True)
            utf8 = "/utf8" in options
            rowid = "/rowid" in options
            try:
                if converted.returncode != 0 or not os.path.exists(script):
                    raise AssertionError("tbrx wrote no %s (status %d): %s" % (
                        script, converted.returncode, converted.stderr.decode()))
                rows, intact = server.load(number, script, utf8, precreate)
                kinds, expected = expected_rows(workbook, utf8, rowid)
                got = loaded_rows(kinds, rows, rowid)
                if not intact:
                    raise AssertionError("the table x was changed")
                key = lambda row: [("" if v is None else "1" + v) for v in row]
                if sorted(got, key=key) != sorted(expected, key=key):
                    missing = [r for r in expected if r not in got]
                    extra = [r for r in got if r not in expected]
                    raise AssertionError("rows differ:\n  sheet only: %r\n  loaded only: %r" % (
                        missing, extra))
                print("ok: %s: %d rows" % (label, len(got)))
                passed += 1
            except subprocess.CalledProcessError as error:
                print("FAILED: %s: %s\n%s" % (label, " ".join(map(str, error.cmd))[:300],
                                              error.stderr.decode(errors="replace")[-3000:]))
                failed += 1
            except AssertionError as error:
                print("FAILED: %s: %s" % (label, error))
                failed += 1
    finally:
        if server:
            server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
