#!/usr/bin/python3
"""Times workbook output: tbrx writing a new book against the converters a user would pick
instead (Gnumeric's ssconvert and LibreOffice, from Debian), on the same generated sheets.

    bench/books/bench_books.py [--runs N] [--tbrx build/tbrx] [--only tbrx,ssconvert]

Cases: the 200,000 x 12 sheet of bench/read/big.xlsx into .xlsx, and a 65,000 x 12 sheet of the
same kind into .xls (one book, no split). Prints each tool's median wall time, its peak memory
(max RSS of the process tree it started) and its ratio to tbrx, and checks that every tool's
books open (xlrd / openpyxl) with the sheet's rows (tbrx's .xlsx output of 200,000 rows is
four books: three parts of 65,535 rows and the rest). Inputs are generated on first use (not
committed): bench/read/big.xlsx by bench/read/make_xlsx.py, bench/books/big65k.xlsx by the
same script with 65,000 rows.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
READ = os.path.join(TOP, "bench", "read")


def ensure_inputs():
    big = os.path.join(READ, "big.xlsx")
    if not os.path.exists(big):
        subprocess.run(["/usr/bin/python3", os.path.join(READ, "make_xlsx.py")], check=True)
    small = os.path.join(HERE, "big65k.xlsx")
    if not os.path.exists(small):
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "make_xlsx.py")
            shutil.copy(os.path.join(READ, "make_xlsx.py"), script)
            subprocess.run(["/usr/bin/python3", script, "65000"], check=True)
            shutil.move(os.path.join(scratch, "big.xlsx"), small)
    return [(big, ".xlsx"), (small, ".xls")]


def run_once(command):
    """Wall seconds, peak RSS (MB) of the process and the children it waited for, exit code."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def tools(tbrx, source, extension, out_dir):
    out = os.path.join(out_dir, "out" + extension)
    profile = "file://" + os.path.join(out_dir, "lo-profile")
    export = "Gnumeric_Excel:xlsx2" if extension == ".xlsx" else "Gnumeric_Excel:excel_biff8"
    filter_name = "xlsx:Calc MS Excel 2007 XML" if extension == ".xlsx" else "xls:MS Excel 97"
    stem = os.path.splitext(os.path.basename(source))[0]
    return [
        ("tbrx", [tbrx, source, out, "/sheetnum:1"], out),
        ("ssconvert", ["ssconvert", "--export-type=" + export, source, out], out),
        ("libreoffice", ["soffice", "-env:UserInstallation=" + profile, "--headless",
                         "--convert-to", filter_name, "--outdir", out_dir, source],
         os.path.join(out_dir, stem + extension)),
    ]


def rows_of(path):
    """The first sheet's row count as another program reads the book, or an error text."""
    code = ("import sys\n"
            "p = sys.argv[1]\n"
            "if p.endswith('.xls'):\n"
            "    import xlrd; print(xlrd.open_workbook(p).sheet_by_index(0).nrows)\n"
            "else:\n"
            "    import openpyxl\n"
            "    s = openpyxl.load_workbook(p, read_only=True).worksheets[0]\n"
            "    print(sum(1 for _ in s.iter_rows(values_only=True)))\n")
    done = subprocess.run(["/usr/bin/python3", "-c", code, path], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else "unreadable"


def total_rows(out):
    """Data rows over the book and its split parts (out_1.ext, ...), header rows left out,
    with the number of books."""
    stem, extension = os.path.splitext(out)
    books = [out] + sorted(stem + "_%d%s" % (n, extension) for n in range(1, 100)
                           if os.path.exists(stem + "_%d%s" % (n, extension)))
    if not os.path.exists(out):
        return "no book"
    counts = [rows_of(book) for book in books]
    if any(not c.isdigit() for c in counts):
        return "unreadable"
    return "%d data rows in %d book%s" % (sum(int(c) - 1 for c in counts), len(books),
                                         "" if len(books) == 1 else "s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tbrx", default=os.path.join(TOP, "build", "tbrx"))
    parser.add_argument("--only", help="comma-separated tool names")
    args = parser.parse_args()
    only = set(args.only.split(",")) if args.only else None

    for source, extension in ensure_inputs():
        print("\n%s -> %s (%.1f MB source)" % (os.path.basename(source), extension,
                                               os.path.getsize(source) / 1e6))
        results = {}
        for name in ("tbrx", "ssconvert", "libreoffice"):
            if only and name not in only:
                continue
            with tempfile.TemporaryDirectory() as out_dir:
                entries = {n: (c, o) for n, c, o in tools(args.tbrx, source, extension, out_dir)}
                command, out = entries[name]
                if shutil.which(command[0]) is None:
                    print("  %-12s missing" % name)
                    continue
                walls, peaks, codes = [], [], []
                for _ in range(args.runs):
                    if os.path.exists(out):
                        os.remove(out)
                    wall, peak, code = run_once(command)
                    walls.append(wall)
                    peaks.append(peak)
                    codes.append(code)
                wall = statistics.median(walls)
                results[name] = (wall, max(peaks))
                rows = total_rows(out)
                base = results.get("tbrx")
                ratio = (" %6.1fx tbrx" % (wall / base[0]) if base and name != "tbrx" else "")
                note = "" if max(codes) == 0 else "  failed (exit %d)" % max(codes)
                print("  %-12s %8.2f s %8.0f MB  %s%s%s" % (name, wall, max(peaks), rows,
                                                                ratio, note))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
