#!/usr/bin/python3
"""Times a batch over a tree of small workbooks: one at a time against side by side.

bench_tree.py [--json] TBRX [COUNT [RUNS]]   (defaults: 1000 workbooks, 3 runs)

The tree comes from make_tree.py (COUNT workbooks of 1 to 4 sheets of 50 to 500 rows) and is
kept in $TMPDIR/tabrix-bench-batch/tree-COUNT for the next call. Every run converts it with
    tbrx 'tree/*.xls' mirror /TOcsv /recurse /LOG:run.log /nostamp
into a fresh folder, on every CPU the process may use and with taskset -c 0,1, each once with
TABRIX_THREADS=1 (one workbook at a time) and once without (side by side). Each run's log
must account for every workbook. Prints a Markdown table: median wall time, CPU time, the
largest process's peak memory, and the speed-up over one at a time on the same CPUs; with
--json one JSON object instead, for a suite that gathers the figures of many benchmarks.
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tree  # noqa: E402


def prepare(count):
    scratch = os.path.join(tempfile.gettempdir(), "tabrix-bench-batch")
    tree = os.path.join(scratch, "tree-%d" % count)
    manifest = os.path.join(tree, "manifest.txt")
    if not os.path.exists(manifest):
        shutil.rmtree(tree, ignore_errors=True)
        started = time.perf_counter()
        make_tree.make_tree(tree, count)
        print("made %d workbooks in %.1f s" % (count, time.perf_counter() - started),
              file=sys.stderr)
    return scratch, tree


def run_once(tbrx, scratch, tree, threads, cpus, count):
    work = os.path.join(scratch, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.symlink(tree, os.path.join(work, "tree"))
    env = dict(os.environ, LC_ALL="C.UTF-8", XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_STATE_HOME=os.path.join(work, "state"))
    env.pop("TABRIX_THREADS", None)
    if threads:
        env["TABRIX_THREADS"] = str(threads)
    command = [tbrx, "tree/*.xls", "mirror", "/TOcsv", "/recurse", "/LOG:run.log", "/nostamp"]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    started = time.perf_counter()
    child = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    with open(os.path.join(work, "run.log"), encoding="utf-8", errors="replace") as f:
        entries = len(re.findall(r" source file: ", f.read()))
    if os.waitstatus_to_exitcode(status) != 0 or entries != count:
        sys.exit("the batch failed (status %d) or its log holds %d entries for %d workbooks"
                 % (os.waitstatus_to_exitcode(status), entries, count))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    arguments = sys.argv[1:]
    as_json = "--json" in arguments
    arguments = [a for a in arguments if a != "--json"]
    if not arguments:
        sys.exit("usage: bench_tree.py [--json] TBRX [COUNT [RUNS]]")
    tbrx = os.path.abspath(arguments[0])
    count = int(arguments[1]) if len(arguments) > 1 else 1000
    runs = int(arguments[2]) if len(arguments) > 2 else 3
    scratch, tree = prepare(count)
    cores = len(os.sched_getaffinity(0))
    rows = []
    for cpus, label in ((None, "%d CPUs" % cores), ("0,1", "taskset -c 0,1")):
        base = None
        for threads, how in ((1, "one at a time"), (None, "side by side")):
            results = [run_once(tbrx, scratch, tree, threads, cpus, count) for _ in range(runs)]
            wall = statistics.median(r[0] for r in results)
            cpu = statistics.median(r[1] for r in results)
            peak = max(r[2] for r in results)
            base = base or wall
            rows.append((label, how, wall, cpu, peak, base / wall))
    shutil.rmtree(os.path.join(scratch, "work"), ignore_errors=True)
    if as_json:
        print(json.dumps({"workbooks": count, "runs": runs, "load": os.getloadavg()[0],
                          "rows": [{"cpus": label, "workbooks_at_once": how, "wall_s": wall,
                                    "cpu_s": cpu, "peak_mib": peak, "speedup": ratio}
                                   for label, how, wall, cpu, peak, ratio in rows]}))
        return
    print("%d workbooks, /recurse into CSV, median of %d runs, load average %.1f\n"
          % (count, runs, os.getloadavg()[0]))
    print("| CPUs | workbooks | wall s | CPU s | largest process MiB | speed-up |")
    print("|---|---|---:|---:|---:|---:|")
    for label, how, wall, cpu, peak, ratio in rows:
        print("| %s | %s | %.2f | %.2f | %.0f | %.1fx |" % (label, how, wall, cpu, peak, ratio))


if __name__ == "__main__":
    main()
