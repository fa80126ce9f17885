#!/usr/bin/python3
"""Times whole SQL conversions of the 200,000 x 12 bench workbook: tbrx against GDAL's ogr2ogr
with its PGDump driver (Debian: gdal-bin), then loads both scripts into a throw-away
PostgreSQL server (Debian: postgresql) and counts the rows.

    bench/sql/bench_sql.py [--runs N] [--tbrx build/tbrx] [--cpus LIST]

Prints each tool's median wall time, its peak memory (max RSS) and its ratio to tbrx, the
floor (tbrx writing the PRG script, which holds no rows: the workbook's read alone), then the
time psql takes to load each script (as it is, statement by statement, and in one transaction
with psql -1) and the rows the table holds. The workbook comes from bench/read/make_xlsx.py
(made on first use, not committed). Tools that are not installed are listed as missing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tests", "sql"))
import load_test  # noqa: E402  (the throw-away server of the load tests)


def ensure_input():
    xlsx = os.path.join(TOP, "bench", "read", "big.xlsx")
    if not os.path.exists(xlsx):
        subprocess.run(["/usr/bin/python3", os.path.join(TOP, "bench", "read", "make_xlsx.py")],
                       check=True)
    return xlsx


def run_once(command, env, cpus):
    """Wall seconds, peak RSS (MB) and exit status of one run."""
    if cpus:
        command = ["taskset", "-c", cpus] + command
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tbrx", default=os.path.join(TOP, "build", "tbrx"))
    parser.add_argument("--cpus", default=None, help="taskset CPU list for the converters")
    args = parser.parse_args()
    if not os.path.exists(args.tbrx):
        sys.exit("no %s: build it first (scripts/dev build)" % args.tbrx)
    source = ensure_input()
    folder = tempfile.mkdtemp(prefix="tabrix-bench-sql-")
    os.chmod(folder, 0o755)
    try:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_STATE_HOME=os.path.join(folder, "config"))
        tbrx_out = os.path.join(folder, "tbrx.sql")
        ogr_out = os.path.join(folder, "ogr2ogr.sql")
        prg_out = os.path.join(folder, "floor.prg")
        # The PRG script declares the columns and writes no rows: its run is the workbook's
        # read, the floor under every conversion of it.
        tools = [("tbrx", [args.tbrx, source, tbrx_out, "/POSTGRESQL", "/utf8"], tbrx_out),
                 ("ogr2ogr", ["ogr2ogr", "-f", "PGDump", ogr_out, source], ogr_out),
                 ("floor", [args.tbrx, source, prg_out], prg_out)]
        print("input: %s (%.1f MB)" % (source, os.path.getsize(source) / 1e6))
        results = {}
        for name, command, out in tools:
            if not shutil.which(command[0]):
                print("%-8s missing" % name)
                continue
            walls, peaks = [], []
            for _ in range(args.runs):
                if os.path.exists(out):
                    os.remove(out)  # ogr2ogr refuses to write over a file
                wall, peak, status = run_once(command, env, args.cpus)
                if status != 0:
                    sys.exit("%s failed with status %d" % (name, status))
                walls.append(wall)
                peaks.append(peak)
            results[name] = (statistics.median(walls), max(peaks), os.path.getsize(out))
        base = results.get("tbrx", (None,))[0]
        for name, (wall, peak, size) in results.items():
            ratio = " %5.1fx tbrx" % (wall / base) if base and name == "ogr2ogr" else ""
            if name == "floor":
                print("floor    %6.2f s  peak %6.1f MB  (tbrx to PRG: the workbook read alone)"
                      % (wall, peak))
                continue
            print("%-8s %6.2f s  peak %6.1f MB  script %6.1f MB%s" % (
                name, wall, peak, size / 1e6, ratio))

        server_folder = os.path.join(folder, "server")
        os.mkdir(server_folder, 0o700)
        if os.geteuid() == 0:
            shutil.chown(server_folder, "nobody", "nogroup")
        try:
            server = load_test.Postgres(server_folder)
        except SystemExit:
            print("load: PostgreSQL is not installed (Debian: postgresql)")
            return 0
        try:
            for number, name in enumerate([n for n in results if n != "floor"], start=1):
                out = dict((t[0], t[2]) for t in tools)[name]
                for single, label in ((False, "as written"), (True, "psql -1")):
                    database = "b%d%s" % (number, "s" if single else "")
                    server.psql("postgres", "-c", "create database %s" % database)
                    start = time.monotonic()
                    server.psql(database, *(["-1"] if single else []), "-f", out)
                    loaded = time.monotonic() - start
                    count = server.psql(database, "-At", "-c", "select count(*) from big")
                    print("load %-8s %-10s %6.2f s  %s rows" % (
                        name, label, loaded, count.stdout.decode().strip()))
        finally:
            server.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
