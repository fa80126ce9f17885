#!/usr/bin/python3
"""A batch converted side by side gives what it gives one workbook at a time.

parallel_batch_test.py TBRX [COUNT]

1. For each batch shape of a table, the same line runs twice over fresh copies of one tree of
   varied workbooks (failing ones, names that meet, sheets without rows, unknown column names):
   with TABRIX_THREADS=1 and with TABRIX_THREADS=8. The exit status, standard output, standard
   error, the saved settings and every file left in the folder (log, outputs, the sources that
   /rmsrc kept) must be the same bytes. A batch into one file also keeps the order of its sources.
2. A tree of COUNT (200) small workbooks converts with /recurse, and its log accounts for every
   workbook and every sheet with the right record count.
3. A worker process killed in the middle of a batch fails its workbook, which the log names;
   the batch goes on with the others and ends with status 3.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench", "batch"))
import make_tree  # noqa: E402

TBRX = os.path.abspath(sys.argv[1])
COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 200


def varied_tree(work):
    """The workbooks every shape runs over, under work/tree, and the folders it needs."""
    tree = os.path.join(work, "tree")
    make_tree.make_tree(tree, 24, seed=7)
    os.remove(os.path.join(tree, "manifest.txt"))
    odd = os.path.join(tree, "odd")
    os.makedirs(odd)
    with open(os.path.join(odd, "broken.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04 this is no zip package at all")
    open(os.path.join(odd, "empty.xls"), "wb").close()
    with open(os.path.join(odd, "letter.xls"), "wb") as f:
        f.write(b"%PDF-1.4\n% not a workbook\n")
    header = make_tree.HEADER
    rows = [header] + [[i, "x%d" % i, i * 1.5, None, i % 2 == 0, None] for i in range(1, 60)]
    # Two sheets whose file names meet ("a/b" becomes a_b): the second output gets _2.
    make_tree.write_xlsx(os.path.join(odd, "slashes.xlsx"), [("a/b", rows), ("a_b", rows[:20])])
    # A sheet without rows gives no file and says so.
    make_tree.write_xlsx(os.path.join(odd, "blank.xlsx"), [("Data", rows), ("Nothing", [])])
    make_tree.write_xls(os.path.join(odd, "older.xls"), [("Only", rows[:40])])
    # A header cell left empty: with /SRCHDR its column is left out, for that sheet only.
    make_tree.write_xlsx(os.path.join(odd, "gap.xlsx"),
                         [("Gap", [["id", None, "amount"]] + [[i, "t%d" % i, i / 4]
                                                              for i in range(30)])])

    # Names that meet across workbooks: rep.xls and rep.xlsx, x.xlsx's sheet "1" and x_1.xlsx.
    clash = os.path.join(work, "clash")
    os.makedirs(clash)
    make_tree.write_xls(os.path.join(clash, "rep.xls"), [("R", rows[:10])])
    make_tree.write_xlsx(os.path.join(clash, "rep.xlsx"), [("R", rows[:12])])
    make_tree.write_xlsx(os.path.join(clash, "x.xlsx"), [("1", rows[:5]), ("2", rows[:6])])
    make_tree.write_xlsx(os.path.join(clash, "x_1.xlsx"), [("S", rows[:7])])
    make_tree.write_xlsx(os.path.join(clash, "y.xlsx"), [("S", rows[:8])])

    with open(os.path.join(work, "list.txt"), "w") as f:
        for name in ["tree/g00/s01/book0013.xlsx", "tree/odd/broken.xlsx", "tree/gone.xlsx",
                     "tree/g00/s00/book0003.xls", "tree/odd/slashes.xlsx",
                     "tree/g00/s02/book0021.xlsx"]:
            f.write(name + "\n")
    os.makedirs(os.path.join(work, "out"))


# name, arguments, expected exit status
SHAPES = [
    ("wildcard into a folder", ["tree/g00/s00/*.xls", "out", "/TOcsv", "/LOG:run.log",
                                "/nostamp"], 0),
    ("tree with failures", ["tree/*.xls", "mirror", "/TOcsv", "/recurse", "/LOG:run.log",
                            "/nostamp"], 3),
    ("tree without a log, console", ["tree/*.xls", "mirror", "/TOtsv", "/recurse", "/console",
                                     "/COLUMNS:id,name,nosuch", "/utf8"], 3),
    ("list into DBF", ["/LIST:list.txt", "out", "/TOdbf", "/LOG:run.log", "/nostamp"], 3),
    ("sources removed", ["tree/*.xls", "mirror", "/TOjson", "/recurse", "/rmsrc",
                         "/LOG:run.log", "/nostamp"], 3),
    ("books, sheets into one", ["tree/g00/s00/*.xls", "out", "/TOxls", "/LOG:run.log",
                                "/nostamp"], 0),
    ("header rows, HTML", ["tree/*.xls", "mirror", "/TOhtm", "/recurse", "/SRCHDR",
                           "/LOG:run.log", "/nostamp"], 3),
    ("HTML pages", ["tree/g00/s01/*.xls", "out", "/TOhtm", "/MAXPERPAGE=100", "/LOG:run.log",
                    "/nostamp"], 0),
    ("names that meet", ["clash/*.xls", "out", "/TOcsv", "/LOG:run.log", "/nostamp"], 0),
    ("into one file", ["tree/*.xls", "all.csv", "/recurse", "/LOG:run.log", "/nostamp"], 3),
    ("into one file, in order", ["tree/g00/s02/*.xls", "all.sql", "/LOG:run.log", "/nostamp"], 0),
]


def snapshot(folder):
    """Every file and folder under `folder`: relative path -> bytes (None for a folder)."""
    found = {}
    for top, folders, files in os.walk(folder):
        for name in folders:
            found[os.path.relpath(os.path.join(top, name), folder) + "/"] = None
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def run(work, arguments, threads, state):
    shutil.rmtree(state, ignore_errors=True)  # every run starts from the same settings
    env = dict(os.environ, TABRIX_THREADS=str(threads), LC_ALL="C.UTF-8",
               XDG_CONFIG_HOME=os.path.join(state, "config"),
               XDG_STATE_HOME=os.path.join(state, "state"))
    done = subprocess.run([TBRX] + arguments, cwd=work, env=env, capture_output=True,
                          timeout=900)
    return {"status": done.returncode, "stdout": done.stdout, "stderr": done.stderr,
            "files": snapshot(work), "settings": snapshot(os.path.join(state, "config"))}


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "at byte %d: %r against %r" % (i, a[max(0, i - 40):i + 40],
                                                  b[max(0, i - 40):i + 40])
    return "one is %d bytes, the other %d" % (len(a), len(b))


def compare(name, one, many):
    problems = []
    for key in ("status", "stdout", "stderr"):
        if one[key] != many[key]:
            problems.append("%s differs: %s" % (key, first_difference(one[key], many[key])
                                                 if key != "status" else
                                                 "%d against %d" % (one[key], many[key])))
    if one["settings"] != many["settings"]:
        problems.append("the saved settings differ")
    files_one, files_many = one["files"], many["files"]
    for path in sorted(set(files_one) | set(files_many)):
        if path not in files_many:
            problems.append("%s is missing from the parallel run" % path)
        elif path not in files_one:
            problems.append("%s is only in the parallel run" % path)
        elif files_one[path] != files_many[path]:
            problems.append("%s differs %s" % (path, first_difference(files_one[path],
                                                                       files_many[path])))
    return ["%s: %s" % (name, p) for p in problems[:10]]


def check_shapes(scratch):
    pristine = os.path.join(scratch, "pristine")
    os.makedirs(pristine)
    varied_tree(pristine)
    problems = []
    for name, arguments, status in SHAPES:
        before = len(problems)
        results = []
        for threads in (1, 8):
            work = os.path.join(scratch, "work")
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree(pristine, work, symlinks=True)
            results.append(run(work, arguments, threads, os.path.join(scratch, "state")))
        one, many = results
        problems += compare(name, one, many)
        if one["status"] != status:
            problems.append("%s: exit status %d, expected %d; %s" % (
                name, one["status"], status, one["stderr"][-400:]))
        if name.startswith("into one file"):
            log = one["files"].get("run.log", b"").decode("utf-8", "replace")
            sources = re.findall(r"source file: (\S+)\r\n", log)
            if sources != sorted(sources) or not sources:
                problems.append("%s: the sources were not converted in order: %s" % (name,
                                                                                     sources))
        print("%-30s status %d, %d files, %s" % (name, one["status"], len(one["files"]),
                                                  "same" if len(problems) == before else "see below"))
    return problems


def check_scale(scratch):
    work = os.path.join(scratch, "scale")
    os.makedirs(work)
    manifest = make_tree.make_tree(os.path.join(work, "tree"), COUNT, seed=3)
    result = run(work, ["tree/*.xls", "mirror", "/TOcsv", "/recurse", "/utf8", "/LOG:run.log",
                        "/nostamp"], 16, os.path.join(scratch, "state"))
    problems = []
    if result["status"] != 0:
        problems.append("scale: exit status %d: %s" % (result["status"], result["stderr"][-400:]))
    log = result["files"].get("run.log", b"").decode("utf-8")
    # Each workbook's entry: its source and out file lines, then one saved line per sheet.
    entries = re.findall(r" source file: tree/(\S+)\r\nout file:\S+\r\n((?: saved \d+ records\r\n)*)",
                         log)
    logged = {path: [int(n) for n in re.findall(r"saved (\d+) records", saved)]
              for path, saved in entries}
    if len(entries) != len(manifest):
        problems.append("scale: the log has %d entries for %d workbooks" % (len(entries),
                                                                              len(manifest)))
    for relative, sheets in manifest:
        wanted = [rows for _, rows in sheets]
        if logged.get(relative) != wanted:
            problems.append("scale: %s logged %s, expected %s" % (relative, logged.get(relative),
                                                                  wanted))
            continue
        stem = os.path.splitext(relative)[0]
        for sheet, rows in sheets:
            output = "mirror/%s%s.csv" % (stem, "_" + sheet if len(sheets) > 1 else "")
            text = result["files"].get(output)
            if text is None or text.count(b"\r\n") != rows + 1:
                problems.append("scale: %s does not hold %d rows" % (output, rows))
    print("%d workbooks: %d log entries, status %d" % (len(manifest), len(entries),
                                                      result["status"]))
    return problems[:20]


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def check_lost_worker(scratch):
    work = os.path.join(scratch, "lost")
    os.makedirs(work)
    manifest = make_tree.make_tree(os.path.join(work, "tree"), COUNT, seed=5)
    state = os.path.join(scratch, "state")
    for attempt in range(5):
        shutil.rmtree(os.path.join(work, "mirror"), ignore_errors=True)
        shutil.rmtree(state, ignore_errors=True)
        env = dict(os.environ, TABRIX_THREADS="4", LC_ALL="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(state, "config"),
                   XDG_STATE_HOME=os.path.join(state, "state"))
        batch = subprocess.Popen([TBRX, "tree/*.xls", "mirror", "/TOcsv", "/recurse", "/utf8",
                                  "/LOG:run.log", "/nostamp"], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        workers = []
        while not workers and batch.poll() is None and time.monotonic() < deadline:
            workers = children(batch.pid)
        time.sleep(0.05 * attempt)
        if workers:
            try:
                os.kill(workers[0], signal.SIGKILL)
            except ProcessLookupError:
                pass
        status = batch.wait(timeout=900)
        with open(os.path.join(work, "run.log"), encoding="utf-8", newline="") as f:
            log = f.read()
        lost = re.findall(r"^ ?(tree/\S+): its conversion was ended by signal 9", log, re.M)
        if status == 0 and not lost:
            continue  # the kill came between two workbooks: nothing was lost; try again
        problems = []
        if status != 3 or len(lost) != 1:
            problems.append("lost worker: status %d, lost %s" % (status, lost))
        converted = set(re.findall(r" source file: tree/(\S+)\r\n", log))
        for relative, _ in manifest:
            if relative not in converted and "tree/" + relative not in lost:
                problems.append("lost worker: the log does not account for %s" % relative)
        print("a worker killed: %s lost, %d workbooks logged, status %d"
              % (lost, len(converted), status))
        return problems[:10]
    return ["lost worker: no kill hit a workbook in 5 tries"]


def main():
    scratch = tempfile.mkdtemp(prefix="tabrix-parallel-")
    try:
        problems = check_shapes(scratch) + check_scale(scratch) + check_lost_worker(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print("FAIL", problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
