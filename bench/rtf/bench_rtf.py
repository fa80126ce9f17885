#!/usr/bin/python3
"""Times the conversion of a 20,000-row sheet into an RTF document, and how long LibreOffice
takes to open that document (read it and write its text out).

    bench/rtf/bench_rtf.py [--runs N] [--tbrx build/tbrx] [--rows 20000]

LibreOffice's reading grows faster than the square of a table's rows (measured with 7.4 on
eight columns: 3 s for 1,000 rows, 7 s for 2,000, 25 s for 4,000, 280 s for 8,000; a plain
table of the same size without any formatting takes nearly as long, 243 s at 8,000), so at
20,000 rows that step takes hours: --rows makes it shorter, --no-libreoffice leaves it out.

The workbook is generated on first use with openpyxl (python3-openpyxl) next to this script
and not committed. tbrx should be a release build (./scripts/dev build). Prints the median
wall time of each step, the document's size, and whether LibreOffice read every row back.
"""
import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def make_book(path, rows):
    import openpyxl

    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Rows")
    sheet.append(["Id", "Name", "Amount", "Day", "Paid", "Note", "Code", "City"])
    start = datetime.date(2020, 1, 1)
    for i in range(1, rows + 1):
        sheet.append([i, "Name %05d M\u00fcller" % i, i * 1.25 - 3000,
                      start + datetime.timedelta(days=i % 3000), i % 2 == 0,
                      "note {%d} \\ \u0395\u03bb\u03bb\u03ac\u03b4\u03b1" % i, "C%06d" % (i * 7),
                      ["Lyon", "K\u00f8benhavn", "\u6771\u4eac", "Quito"][i % 4]])
    book.save(path)


def timed(command):
    start = time.monotonic()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command),
                                          result.stderr.decode(errors="replace")))
    return wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tbrx", default=os.path.join(TOP, "build", "tbrx"))
    parser.add_argument("--rows", type=int, default=20000)
    parser.add_argument("--lo-runs", type=int, default=1, help="LibreOffice runs to time")
    parser.add_argument("--no-libreoffice", action="store_true")
    args = parser.parse_args()

    book = os.path.join(HERE, "rows%d.xlsx" % args.rows)
    if not os.path.exists(book):
        make_book(book, args.rows)
    with tempfile.TemporaryDirectory() as out_dir:
        document = os.path.join(out_dir, "rows.rtf")
        walls = [timed([args.tbrx, book, document]) for _ in range(args.runs)]
        size = os.path.getsize(document) / 1e6
        print("tbrx %s -> rtf: %d rows, %.1f MB, median %.3f s (of %d runs)"
              % (os.path.basename(book), args.rows, size, statistics.median(walls), args.runs),
              flush=True)
        # The same book to CSV: what reading the workbook alone costs.
        csv = os.path.join(out_dir, "rows.csv")
        walls = [timed([args.tbrx, book, csv]) for _ in range(args.runs)]
        print("tbrx %s -> csv (for comparison): median %.3f s"
              % (os.path.basename(book), statistics.median(walls)), flush=True)

        if args.no_libreoffice:
            return
        if shutil.which("soffice") is None:
            print("libreoffice: not installed (libreoffice-writer-nogui)")
            return
        profile = "file://" + os.path.join(out_dir, "lo-profile")

        def read_back(path):
            return ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                    "txt:Text (encoded):UTF8", "--outdir", out_dir, path]

        # The first start makes the profile: on a small document, so that it is not timed.
        small = os.path.join(out_dir, "small.rtf")
        with open(small, "w") as f:
            f.write("{\\rtf1\\ansi x\\par}")
        timed(read_back(small))
        # LibreOffice takes minutes over a table this long: one run unless asked for more.
        walls = [timed(read_back(document)) for _ in range(args.lo_runs)]
        with open(os.path.join(out_dir, "rows.txt"), encoding="utf-8-sig") as text:
            lines = text.read().split("\n")
        read_rows = sum(1 for line in lines if line.startswith("Name "))
        print("libreoffice opens the document and writes its text: median %.1f s; %d of %d "
              "rows read back" % (statistics.median(walls), read_rows, args.rows))


if __name__ == "__main__":
    main()
