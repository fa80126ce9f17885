#!/usr/bin/python3
"""Times whole conversions of big generated workbooks: tbrx against the converters a user would
pick instead (all from Debian), with the inflate of the sheet part as the floor.

    bench/csv/bench_csv.py [--runs N] [--peer-runs M] [--jobs a,b] [--only tools] [--tbrx PATH]

Jobs (inputs come from bench/read, generated on first use, not committed):
  xlsx       200,000 x 12 mixed columns (.xlsx, make_xlsx.py) to CSV, every core
  xlsx-2     the same on 2 cores (taskset -c 0,1 for every tool)
  xlsx-1m    1,000,000 x 6 (make_big_sheet.py) to CSV
  xls        65,000 x 12 (.xls, make_xls.py) to CSV
  sort       the 1,000,000-row sheet sorted by its text column (/SORTBY:Word), against its
             plain conversion
  dups       the same with /SKIPDUPS
  sheetnum   /sheetnum:1 of four sheets of 1,048,575 rows, against the one sheet alone

For each job it prints, from one run of this script, every tool's median wall time, median CPU
time (user + system of the process and the children it waited for) and largest peak memory (max
RSS), the ratios to tbrx, the floors (inflating the sheet part with zlib, libdeflate and
ISA-L), and then the table of the targets. Tools that are not installed are listed as missing.
tbrx runs with settings folders of its own, so that saved choices never change its output.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
READ = os.path.join(TOP, "bench", "read")
PY = "/usr/bin/python3"


def ensure(name, command):
    path = os.path.join(READ, name)
    if not os.path.exists(path):
        print("making %s ..." % name, file=sys.stderr)
        subprocess.run(command, check=True, cwd=READ, stdout=subprocess.DEVNULL)
    return path


def inputs(jobs):
    made = {}
    if {"xlsx", "xlsx-2"} & jobs:
        made["xlsx"] = ensure("big.xlsx", [PY, "make_xlsx.py"])
    if "xls" in jobs:
        made["xls"] = ensure("big.xls", [PY, "make_xls.py"])
    if {"xlsx-1m", "sort", "dups"} & jobs:
        made["1m"] = ensure("big_1m.xlsx", [PY, "make_big_sheet.py", "big_1m.xlsx"])
    if "sheetnum" in jobs:
        rows = "1048574"
        made["4sheets"] = ensure("big_4sheets.xlsx", [PY, "make_big_sheet.py", "big_4sheets.xlsx",
                                                      "--rows", rows, "--sheets", "4"])
        made["1sheet"] = ensure("big_1sheet.xlsx", [PY, "make_big_sheet.py", "big_1sheet.xlsx",
                                                    "--rows", rows])
    return made


class Runner:
    def __init__(self, work):
        self.work = work
        self.env = dict(os.environ)
        self.env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        self.env["XDG_STATE_HOME"] = os.path.join(work, "state")

    def once(self, command, cpus=None, shell=False):
        """Wall and CPU seconds and peak RSS (MiB) of one run, and its exit code."""
        if cpus:
            command = ("taskset -c %s %s" % (cpus, command) if shell
                       else ["taskset", "-c", cpus] + command)
        out = os.path.join(self.work, "out")
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        start = time.monotonic()
        process = subprocess.Popen(command, shell=shell, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=self.env, cwd=out)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        # wait4 covers the process and the descendants it waited for: a tool that works in a
        # child (soffice) is measured by that child.
        cpu = usage.ru_utime + usage.ru_stime
        return wall, cpu, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)

    def measure(self, command, runs, cpus=None):
        shell = isinstance(command, str)
        results = [self.once(command, cpus, shell) for _ in range(runs)]
        return {
            "wall": statistics.median(r[0] for r in results),
            "cpu": statistics.median(r[1] for r in results),
            "peak": max(r[2] for r in results),
            "code": max(r[3] for r in results),
            "runs": runs,
        }


def peers(source, out_dir):
    out = os.path.join(out_dir, "out", "peer.csv")
    profile = "file://" + os.path.join(out_dir, "lo-profile")
    pandas = ("import pandas, sys; pandas.read_excel(sys.argv[1], header=None)"
              ".to_csv(sys.argv[2], index=False, header=False)")
    entries = [
        ("ogr2ogr", ["ogr2ogr", "-f", "CSV", out, source]),
        ("libreoffice", ["soffice", "-env:UserInstallation=" + profile, "--headless",
                         "--convert-to", "csv", "--outdir", os.path.dirname(out), source]),
        ("ssconvert", ["ssconvert", source, out]),
        ("in2csv", "in2csv '%s' > '%s'" % (source, out)),
        ("pandas", [PY, "-c", pandas, source, out]),
    ]
    if source.endswith(".xlsx"):
        entries.insert(3, ("xlsx2csv", ["xlsx2csv", source, out]))
    return entries


def available(command):
    program = command.split()[0] if isinstance(command, str) else command[0]
    if program == PY and "pandas" in " ".join(command):
        return subprocess.run([PY, "-c", "import pandas"], stderr=subprocess.DEVNULL).returncode == 0
    return shutil.which(program) is not None


def sheet_gzip(source, part, path):
    """The deflate stream of a zip entry wrapped as a .gz file, for the command-line inflaters."""
    with zipfile.ZipFile(source) as z:
        info = z.getinfo(part)
    with open(source, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset + 30 + name_length + extra_length)
        with open(path, "wb") as out:
            out.write(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff")
            left = info.compress_size
            while left:
                piece = f.read(min(left, 1 << 20))
                out.write(piece)
                left -= len(piece)
            out.write(struct.pack("<II", info.CRC, info.file_size & 0xFFFFFFFF))


def floors(runner, source, runs, cpus=None):
    part = "xl/worksheets/sheet1.xml"
    gz = os.path.join(runner.work, "sheet.gz")
    sheet_gzip(source, part, gz)
    result = {}
    commands = [
        ("zlib", "unzip -p '%s' %s > /dev/null" % (source, part)),
        ("libdeflate", "libdeflate-gunzip -c '%s' > /dev/null" % gz),
        ("ISA-L", "igzip -d -c '%s' > /dev/null" % gz),
    ]
    for name, command in commands:
        if not available(command):
            continue
        result[name] = runner.measure(command, runs, cpus)
    os.remove(gz)
    return result


def cells_and_pool(source):
    """Stored cells and the string pools' bytes of the first sheet (counted in the XML)."""
    cells = 0
    pool = 0
    with zipfile.ZipFile(source) as z:
        names = z.namelist()
        for part in ["xl/worksheets/sheet1.xml"] + [n for n in names
                                                    if n == "xl/sharedStrings.xml"]:
            tail = b""
            with z.open(part) as f:
                while True:
                    piece = f.read(1 << 22)
                    if not piece:
                        break
                    text = tail + piece
                    cut = text.rfind(b">") + 1
                    body, tail = text[:cut], text[cut:]
                    if part.endswith("sheet1.xml"):
                        cells += body.count(b"<c ") + body.count(b"<c>")
                    # Each string: its bytes, a length and a NUL, and its entry.
                    for chunk in body.split(b"<t")[1:]:
                        start = chunk.find(b">") + 1
                        end = chunk.find(b"</t>")
                        if start > 0 and end >= start:
                            pool += end - start + 5 + 8
    return cells, pool


def fmt(seconds):
    return "%.2f s" % seconds


def run_job(runner, label, tbrx_commands, peer_list, args, cpus=None, floor_source=None):
    print("\n== %s" % label)
    sys.stdout.flush()
    job = {"label": label, "tools": {}, "floors": {}}
    if floor_source:
        job["floors"] = floors(runner, floor_source, max(3, args.runs), cpus)
        for name, r in job["floors"].items():
            print("  floor %-12s %8s wall %8s CPU" % (name, fmt(r["wall"]), fmt(r["cpu"])))
    for name, command in tbrx_commands:
        r = runner.measure(command, args.runs, cpus)
        job["tools"][name] = r
        print("  %-18s %8s wall %8s CPU %7.0f MiB%s" % (
            name, fmt(r["wall"]), fmt(r["cpu"]), r["peak"],
            "" if r["code"] == 0 else "  exit %d" % r["code"]))
        sys.stdout.flush()
    base = job["tools"].get("tbrx")
    for name, command in peer_list:
        if args.only and name not in args.only:
            continue
        if not available(command):
            print("  %-18s missing" % name)
            continue
        r = runner.measure(command, args.peer_runs, cpus)
        job["tools"][name] = r
        ratio = ("  %5.1fx tbrx's wall" % (r["wall"] / base["wall"])
                 if base and r["code"] == 0 else "")
        print("  %-18s %8s wall %8s CPU %7.0f MiB%s%s" % (
            name, fmt(r["wall"]), fmt(r["cpu"]), r["peak"], ratio,
            "" if r["code"] == 0 else "  failed (exit %d): not comparable" % r["code"]))
        sys.stdout.flush()
    return job


def fastest_peer(job):
    best = None
    for name, r in job["tools"].items():
        if name.startswith("tbrx") or r["code"] != 0:
            continue
        if best is None or r["wall"] < best[1]["wall"]:
            best = (name, r)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5, help="runs of tbrx and the floors")
    parser.add_argument("--peer-runs", type=int, default=1, help="runs of each peer")
    parser.add_argument("--tbrx", default=os.path.join(TOP, "build", "tbrx"))
    parser.add_argument("--jobs", default="xlsx,xlsx-2,xlsx-1m,xls,sort,dups,sheetnum")
    parser.add_argument("--only", help="comma-separated peer names")
    args = parser.parse_args()
    args.only = set(args.only.split(",")) if args.only else None
    jobs = set(args.jobs.split(","))
    made = inputs(jobs)
    tbrx = os.path.abspath(args.tbrx)
    cores = os.cpu_count()
    load_before = os.getloadavg()
    print("%d cores, load average %.1f %.1f %.1f at the start" % ((cores,) + load_before))

    results = {}
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(work)
        out = os.path.join(work, "out", "out.csv")
        if "xlsx" in jobs:
            results["xlsx"] = run_job(runner, "200,000 x 12 .xlsx to CSV, %d cores" % cores,
                                      [("tbrx", [tbrx, made["xlsx"], out])],
                                      peers(made["xlsx"], work), args, floor_source=made["xlsx"])
        if "xlsx-2" in jobs:
            two = [p for p in peers(made["xlsx"], work) if p[0] == "ogr2ogr"]
            results["xlsx-2"] = run_job(runner, "the same on 2 cores (taskset -c 0,1)",
                                        [("tbrx", [tbrx, made["xlsx"], out])], two, args,
                                        cpus="0,1", floor_source=made["xlsx"])
        if "xlsx-1m" in jobs:
            results["xlsx-1m"] = run_job(runner, "1,000,000 x 6 .xlsx to CSV",
                                         [("tbrx", [tbrx, made["1m"], out])],
                                         peers(made["1m"], work), args, floor_source=made["1m"])
        if "xls" in jobs:
            results["xls"] = run_job(runner, "65,000 x 12 .xls to CSV",
                                     [("tbrx", [tbrx, made["xls"], out])],
                                     peers(made["xls"], work), args)
        if {"sort", "dups"} & jobs:
            commands = [("tbrx", [tbrx, made["1m"], out])]
            if "sort" in jobs:
                commands.append(("tbrx /SORTBY:Word", [tbrx, made["1m"], out, "/SORTBY:Word"]))
            if "dups" in jobs:
                commands.append(("tbrx /SKIPDUPS", [tbrx, made["1m"], out, "/SKIPDUPS"]))
            results["select"] = run_job(runner, "1,000,000 rows: sorting and duplicates",
                                        commands, [], args)
        if "sheetnum" in jobs:
            results["sheetnum"] = run_job(
                runner, "/sheetnum:1 of four 1,048,575-row sheets",
                [("tbrx /sheetnum:1", [tbrx, made["4sheets"], out, "/sheetnum:1"]),
                 ("tbrx, the sheet alone", [tbrx, made["1sheet"], out])], [], args)

    load_after = os.getloadavg()
    print("\nload average %.1f %.1f %.1f at the end" % load_after)
    print("\n| job | tbrx wall / CPU / peak | fastest peer: wall / CPU / peak | ratio | floor | target |")
    print("|---|---|---|---|---|---|")
    for key, job in results.items():
        if key in ("select", "sheetnum"):
            continue
        t = job["tools"]["tbrx"]
        best = fastest_peer(job)
        isal = job["floors"].get("ISA-L")
        floor_text = ", ".join("%s %s" % (n, fmt(r["wall"])) for n, r in job["floors"].items())
        ratio = best[1]["wall"] / t["wall"] if best else 0
        if key == "xlsx":
            ogr = job["tools"].get("ogr2ogr")
            checks = []
            if ogr:
                checks.append("%.1fx GDAL (10x)" % (ogr["wall"] / t["wall"]))
                checks.append("CPU %.0f%% of GDAL's (50%%)" % (100 * t["cpu"] / ogr["cpu"]))
            if isal:
                checks.append("%.1fx ISA-L (3x)" % (t["wall"] / isal["wall"]))
            target = "; ".join(checks)
        elif key == "xlsx-2":
            ogr = job["tools"].get("ogr2ogr")
            target = "%.1fx GDAL on 2 cores (5x)" % (ogr["wall"] / t["wall"]) if ogr else ""
        elif key == "xlsx-1m":
            target = "%.1fx the fastest peer (10x)" % ratio
        else:
            target = "%.1fx the fastest peer (20x)" % ratio
        peer_text = ("%s %s / %s / %.0f MiB" % (best[0], fmt(best[1]["wall"]), fmt(best[1]["cpu"]),
                                                 best[1]["peak"]) if best else "-")
        print("| %s | %s / %s / %.0f MiB | %s | %.1fx | %s | %s |" % (
            job["label"], fmt(t["wall"]), fmt(t["cpu"]), t["peak"], peer_text, ratio,
            floor_text or "-", target))
    if "select" in results:
        tools = results["select"]["tools"]
        plain = tools["tbrx"]["wall"]
        for name in ("tbrx /SORTBY:Word", "tbrx /SKIPDUPS"):
            if name in tools:
                r = tools[name]
                print("| 1,000,000 rows, %s | %s / %s / %.0f MiB | - | - | plain conversion %s | "
                      "%.1fx the plain conversion (2x) |" % (
                          name[5:], fmt(r["wall"]), fmt(r["cpu"]), r["peak"], fmt(plain),
                          r["wall"] / plain))
    if "sheetnum" in results:
        tools = results["sheetnum"]["tools"]
        one, alone = tools["tbrx /sheetnum:1"], tools["tbrx, the sheet alone"]
        print("| /sheetnum:1 of four 1,048,575-row sheets | %s / %s / %.0f MiB | - | - | the sheet "
              "alone %s, %.0f MiB | %.2fx the time, %.2fx the memory of the sheet alone |" % (
                  fmt(one["wall"]), fmt(one["cpu"]), one["peak"], fmt(alone["wall"]),
                  alone["peak"], one["wall"] / alone["wall"], one["peak"] / alone["peak"]))
    # Peak memory against the stored cells, and against every peer that keeps the sheet
    # (xlsx2csv streams its rows out); also above what a run of the tiny sample book takes,
    # the program's own libraries and buffers.
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(work)
        base = runner.measure([tbrx, os.path.join(TOP, "samples", "sample.xlsx"),
                               os.path.join(work, "out", "s.csv")], 3)["peak"]
    for key, source in (("xlsx", made.get("xlsx")), ("xlsx-1m", made.get("1m"))):
        if key not in results or not source:
            continue
        cells, pool = cells_and_pool(source)
        t = results[key]["tools"]["tbrx"]
        allowed = (24 * cells + pool) / 1048576.0
        keepers = [r["peak"] for n, r in results[key]["tools"].items()
                   if n not in ("tbrx", "xlsx2csv") and r["code"] == 0]
        print("| peak memory, %s | %.0f MiB | %s | - | %d cells, %.0f MiB of strings; a run "
              "of the sample book %.0f MiB | %.1f bytes per cell, %.1f above the sample run "
              "(24 + strings: %.0f MiB allowed)%s |" % (
                  results[key]["label"], t["peak"],
                  "lowest peer keeping the sheet %.0f MiB" % min(keepers) if keepers else "-",
                  cells, pool / 1048576.0, base, t["peak"] * 1048576.0 / cells,
                  (t["peak"] - base) * 1048576.0 / cells, allowed,
                  "; below every such peer" if keepers and t["peak"] < min(keepers) else ""))


if __name__ == "__main__":
    main()
