#!/usr/bin/python3
"""Times whole CSV conversions of big generated workbooks: tbrx against the converters a user
would pick instead (all from Debian), with the inflate time of the sheet part as the floor.

    bench/csv/bench_csv.py [--runs N] [--tbrx build/tbrx]

Prints, per input, each tool's median wall time, its peak memory (max RSS of the process tree
it started) and its ratio to tbrx. Tools that are not installed are listed as missing. The
inputs come from bench/read (generated on first use, not committed).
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


def ensure_inputs():
    xlsx = os.path.join(READ, "big.xlsx")
    xls = os.path.join(READ, "big.xls")
    if not os.path.exists(xlsx):
        subprocess.run(["/usr/bin/python3", os.path.join(READ, "make_xlsx.py")], check=True)
    if not os.path.exists(xls):
        subprocess.run(["/usr/bin/python3", os.path.join(READ, "make_xls.py")], check=True)
    return [xlsx, xls]


CPUS = None


def run_once(command, shell=False):
    """Wall seconds and peak RSS (MB) of one run of a command and its children."""
    if CPUS:
        command = ("taskset -c %s " % CPUS + command) if shell else ["taskset", "-c", CPUS] + command
    start = time.monotonic()
    process = subprocess.Popen(command, shell=shell, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    # wait4's usage covers the process and the descendants it waited for: a tool that runs
    # its work in a child (soffice) is measured by that child's peak.
    return wall, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def tools(tbrx, source, out_dir):
    out = os.path.join(out_dir, "out.csv")
    profile = "file://" + os.path.join(out_dir, "lo-profile")
    pandas = ("import pandas, sys; pandas.read_excel(sys.argv[1], header=None)"
              ".to_csv(sys.argv[2], index=False, header=False)")
    entries = [
        ("tbrx", [tbrx, source, out]),
        ("ssconvert", ["ssconvert", source, out]),
        ("libreoffice", ["soffice", "-env:UserInstallation=" + profile, "--headless",
                         "--convert-to", "csv", "--outdir", out_dir, source]),
        ("ogr2ogr", ["ogr2ogr", "-f", "CSV", out, source]),
        ("in2csv", "in2csv '%s' > '%s'" % (source, out)),
        ("pandas", ["/usr/bin/python3", "-c", pandas, source, out]),
    ]
    if source.endswith(".xlsx"):
        entries.insert(4, ("xlsx2csv", ["xlsx2csv", source, out]))
    return entries


def available(command):
    program = command.split()[0] if isinstance(command, str) else command[0]
    return shutil.which(program) is not None


def measure(command, runs, out_dir):
    walls, peaks, codes = [], [], []
    for _ in range(runs):
        for name in os.listdir(out_dir):
            path = os.path.join(out_dir, name)
            if os.path.isfile(path):
                os.remove(path)
        wall, peak, code = run_once(command, shell=isinstance(command, str))
        walls.append(wall)
        peaks.append(peak)
        codes.append(code)
    return statistics.median(walls), max(peaks), max(codes)


def floor(source):
    if not source.endswith(".xlsx"):
        return None
    walls = []
    for _ in range(3):
        start = time.monotonic()
        subprocess.run("unzip -p '%s' xl/worksheets/sheet1.xml > /dev/null" % source, shell=True,
                       check=True)
        walls.append(time.monotonic() - start)
    return statistics.median(walls)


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

    for source in ensure_inputs():
        size = os.path.getsize(source) / 1e6
        print("\n%s (%.1f MB)" % (os.path.basename(source), size))
        inflate = floor(source)
        if inflate is not None:
            print("  %-12s %8.2f s   (unzip -p of the sheet part)" % ("floor", inflate))
        results = {}
        with tempfile.TemporaryDirectory() as out_dir:
            for name, command in tools(args.tbrx, source, out_dir):
                if only and name not in only:
                    continue
                if not available(command):
                    print("  %-12s missing" % name)
                    continue
                wall, peak, code = measure(command, args.runs, out_dir)
                results[name] = (wall, peak)
                note = "" if code == 0 else "  failed (exit %d): not comparable" % code
                base = results.get("tbrx")
                ratio = (" %6.1fx tbrx" % (wall / base[0])
                         if base and name != "tbrx" and code == 0 else "")
                print("  %-12s %8.2f s %8.0f MB%s%s" % (name, wall, peak, ratio, note))
                sys.stdout.flush()
        if inflate and "tbrx" in results:
            print("  tbrx / floor: %.1fx" % (results["tbrx"][0] / inflate))


if __name__ == "__main__":
    main()
