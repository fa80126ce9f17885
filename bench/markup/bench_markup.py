#!/usr/bin/python3
"""Times whole conversions of the 200,000 x 12 bench workbook into the markup outputs: tbrx
against the converters a user would pick instead (all from Debian).

    bench/markup/bench_markup.py [--runs N] [--tbrx build/tbrx] [--only NAMES] [--cpus LIST]

Per output: HTML against ssconvert and LibreOffice; JSON against ogr2ogr (GeoJSON) and pandas
(to_json); the XML spreadsheet against LibreOffice's "MS Excel 2003 XML" filter; record XML
(no peer writes it). Prints each tool's median wall time, its peak memory (max RSS of the
process tree it started) and its time as a multiple of tbrx's. Tools that are not installed
are listed as missing. The input comes from bench/read/make_xlsx.py (made on first use, not
committed).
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
READ = os.path.join(TOP, "bench", "read")

CPUS = None


def ensure_input():
    xlsx = os.path.join(READ, "big.xlsx")
    if not os.path.exists(xlsx):
        subprocess.run(["/usr/bin/python3", os.path.join(READ, "make_xlsx.py")], check=True)
    return xlsx


def run_once(command):
    """Wall seconds, peak RSS (MB) and exit code of one run of a command and its children."""
    if CPUS:
        command = ["taskset", "-c", CPUS] + command
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    # wait4's usage covers the process and the descendants it waited for: a tool that runs its
    # work in a child (soffice) is measured by that child's peak.
    return wall, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def soffice(out_dir, target, source):
    profile = "file://" + os.path.join(out_dir, "lo-profile")
    return ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", target,
            "--outdir", out_dir, source]


def pandas_json(source, out):
    code = ("import pandas, sys; pandas.read_excel(sys.argv[1])"
            ".to_json(sys.argv[2], orient='records')")
    return ["/usr/bin/python3", "-c", code, source, out]


def outputs(tbrx, source, out_dir):
    """Per output: (title, [(tool, command), ...]), tbrx first."""
    o = lambda name: os.path.join(out_dir, name)
    return [
        ("HTML", [("tbrx", [tbrx, source, o("out.htm")]),
                  ("ssconvert", ["ssconvert", "--export-type=Gnumeric_html:html40", source,
                                 o("out.html")]),
                  ("libreoffice", soffice(out_dir, "html", source))]),
        ("JSON", [("tbrx", [tbrx, source, o("out.json")]),
                  ("ogr2ogr", ["ogr2ogr", "-f", "GeoJSON", o("out.geojson"), source]),
                  ("pandas", pandas_json(source, o("out.json")))]),
        ("XML spreadsheet", [("tbrx", [tbrx, source, o("out.xls"), "/ASXML"]),
                             ("libreoffice", soffice(out_dir, "xml:MS Excel 2003 XML", source))]),
        ("record XML", [("tbrx", [tbrx, source, o("out.xml")])]),
    ]


def available(command):
    program = command[2] if command[0] == "taskset" else command[0]
    if program == "/usr/bin/python3" and "pandas" in " ".join(command):
        return subprocess.run(["/usr/bin/python3", "-c", "import pandas, openpyxl"],
                              capture_output=True).returncode == 0
    return shutil.which(program) is not None


def measure(command, runs, out_dir):
    walls, peaks, codes = [], [], []
    for _ in range(runs):
        for name in os.listdir(out_dir):
            path = os.path.join(out_dir, name)
            if os.path.isfile(path):
                os.remove(path)
        wall, peak, code = run_once(command)
        walls.append(wall)
        peaks.append(peak)
        codes.append(code)
    return statistics.median(walls), max(peaks), max(codes)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tbrx", default=os.path.join(TOP, "build", "tbrx"))
    parser.add_argument("--only", help="comma-separated tool names")
    parser.add_argument("--cpus", help="run every tool on these CPUs only (taskset list, e.g. 0,1)")
    args = parser.parse_args()
    global CPUS
    CPUS = args.cpus
    only = set(args.only.split(",")) if args.only else None

    source = ensure_input()
    print("%s (%.1f MB)" % (os.path.basename(source), os.path.getsize(source) / 1e6))
    with tempfile.TemporaryDirectory() as out_dir:
        for title, tools in outputs(args.tbrx, source, out_dir):
            print("\n%s" % title)
            base = None
            for name, command in tools:
                if only and name not in only and name != "tbrx":
                    continue
                if not available(command):
                    print("  %-12s missing" % name)
                    continue
                wall, peak, code = measure(command, args.runs, out_dir)
                if name == "tbrx":
                    base = (wall, peak)
                note = "" if code == 0 else "  failed (exit %d): not comparable" % code
                ratio = ("  %6.1fx tbrx's time, %5.1fx its memory" % (wall / base[0], peak / base[1])
                         if base and name != "tbrx" and code == 0 else "")
                print("  %-12s %8.2f s %8.0f MB%s%s" % (name, wall, peak, ratio, note))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
