#!/usr/bin/python3
"""The hostile corpus: broken, malicious and odd workbooks run through the real program.

  hostile.py write                   (re)writes the committed files of tests/hostile/{fail,pass,
                                     indeterminate}/ from the generators
  hostile.py check                   the committed files are exactly what the generators make
  hostile.py run TBRX WORK [--group G] [--sanitized] [--jobs N] [--only REGEX] [--times N]
                                     runs every case of group G ("main" or "oddcells") through
                                     TBRX, with the files too big to commit made under WORK
                                     (--times lists the N slowest runs)

Every case comes from a generator in generators/ (one per class of input; corpus.py holds what
they share), and says what the program must do:
  fail           exit status 1 (one named source, no log), one message
                 "Tabrix: FILE: WHERE: PROBLEM" (a case that fails as a whole file, such as
                 one that is no workbook, may leave out WHERE), no output file, an existing
                 target and the source byte-identical, no temporary file left; in one logged
                 batch of the failing files with sound workbooks among them, the log names
                 each failure, the sound ones are converted, the exit status is 3
  pass           exit status 0 and CSV output equal to the expected rows, which xlrd or
                 openpyxl, where the case names one, read from the file too
  indeterminate  the run ends by itself: no crash, no sanitizer report, no leftover file
Every run has a CPU limit, a wall-clock limit and a memory limit (RLIMIT_AS, or the sanitizer's
RSS limit in a sanitizer build), and no run may say that memory ran out.
"""

import argparse
import concurrent.futures
import csv
import importlib.util
import io
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "generators"))
import corpus  # noqa: E402

CPU_SECONDS = 20
WALL_SECONDS = 40
MEMORY_BYTES = 2 << 30
# Peak resident memory any one run may reach (the sanitizer's shadow memory counts too).
PEAK_KB = 1536 * 1024
PASS_OPTIONS = ["/utf8", "/nobom", "/nowritehdr", "/nohdr", "/LF", "/notrim"]
OLD_TARGET = b"the target from before\r\n"
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|"
                              r"SUMMARY: \w+Sanitizer")
OUT_OF_MEMORY = re.compile(r"not enough memory|out of memory", re.I)


# ---------------------------------------------------------------- the cases

def generator_modules():
    folder = os.path.join(HERE, "generators")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name == "corpus.py":
            continue
        spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(folder, name))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        yield name[:-3], module


def all_cases():
    cases = []
    seen = set()
    for generator, module in generator_modules():
        for case in module.cases():
            key = (case.bucket, case.name)
            assert case.bucket in corpus.BUCKETS, case.name
            assert key not in seen, f"{generator}: {case.bucket}/{case.name} twice"
            seen.add(key)
            case.generator = generator
            cases.append(case)
    return cases


def committed_path(case):
    return os.path.join(HERE, case.bucket, case.name)


def write(cases):
    for bucket in corpus.BUCKETS:
        os.makedirs(os.path.join(HERE, bucket), exist_ok=True)
        wanted = {c.name for c in cases if c.bucket == bucket and c.committed}
        for name in os.listdir(os.path.join(HERE, bucket)):
            if name not in wanted:
                os.remove(os.path.join(HERE, bucket, name))
    for case in cases:
        if case.committed:
            with open(committed_path(case), "wb") as f:
                f.write(case.data)


def check(cases):
    problems = []
    for bucket in corpus.BUCKETS:
        folder = os.path.join(HERE, bucket)
        wanted = {c.name for c in cases if c.bucket == bucket and c.committed}
        present = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        for name in sorted(present - wanted):
            problems.append(f"{bucket}/{name}: no generator makes it")
        for name in sorted(wanted - present):
            problems.append(f"{bucket}/{name}: missing (run hostile.py write)")
    for case in cases:
        path = committed_path(case)
        if case.committed and os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() != case.data:
                    problems.append(f"{case.bucket}/{case.name}: differs from what "
                                    f"generators/{case.generator}.py makes")
    return problems


# ---------------------------------------------------------------- running the program

class Result:
    def __init__(self, status, signal_number, out, err, peak_kb, seconds, timed_out):
        self.status = status
        self.signal = signal_number
        self.out = out
        self.err = err
        self.peak_kb = peak_kb
        self.seconds = seconds
        self.timed_out = timed_out

    def describe(self):
        what = (f"timed out after {self.seconds:.1f} s" if self.timed_out else
                f"killed by signal {self.signal}" if self.signal else f"exit status {self.status}")
        return f"{what}; standard error: {self.err.strip()[:1500]!r}"


class Runner:
    def __init__(self, tbrx, work, sanitized):
        self.tbrx = os.path.abspath(tbrx)
        self.work = os.path.abspath(work)
        self.sanitized = sanitized
        self.lock = threading.Lock()
        self.slowest = (0.0, "")
        self.peak = (0, "")
        self.times = []  # (seconds, label) of every run

    def environment(self, folder):
        env = dict(os.environ)
        state = os.path.join(folder, ".state")
        tmp = os.path.join(folder, ".tmp")
        os.makedirs(tmp, exist_ok=True)
        env.update(XDG_CONFIG_HOME=state, XDG_STATE_HOME=state, TMPDIR=tmp, LC_ALL="C.UTF-8")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        if self.sanitized:
            supp = os.path.join(HERE, "..", "..", "fuzz", "xls_lsan.supp")
            env["ASAN_OPTIONS"] = ("hard_rss_limit_mb=2048:max_allocation_size_mb=2048:"
                                   "allocator_may_return_null=0:fast_unwind_on_malloc=0:"
                                   "detect_leaks=1")
            env["LSAN_OPTIONS"] = f"suppressions={os.path.abspath(supp)}"
            env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
        return env

    def limits(self):
        resource.setrlimit(resource.RLIMIT_CPU, (CPU_SECONDS, CPU_SECONDS))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 30, 1 << 30))
        if not self.sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_BYTES, MEMORY_BYTES))
        os.setsid()

    def run(self, arguments, folder, label):
        env = self.environment(folder)
        start = time.monotonic()
        with open(os.path.join(folder, ".stdout"), "wb+") as out, \
                open(os.path.join(folder, ".stderr"), "wb+") as err:
            process = subprocess.Popen([self.tbrx] + list(arguments), cwd=folder, env=env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       preexec_fn=self.limits)
            waited = {}

            def wait():
                waited["result"] = os.wait4(process.pid, 0)

            waiter = threading.Thread(target=wait)
            waiter.start()
            waiter.join(WALL_SECONDS)
            timed_out = waiter.is_alive()
            if timed_out:
                os.killpg(process.pid, signal.SIGKILL)
                waiter.join()
            process.returncode = 0  # reaped above
            _, status, usage = waited["result"]
            seconds = time.monotonic() - start
            out.seek(0)
            err.seek(0)
            result = Result(os.WEXITSTATUS(status) if os.WIFEXITED(status) else None,
                            os.WTERMSIG(status) if os.WIFSIGNALED(status) else None,
                            out.read().decode("utf-8", "replace"),
                            err.read().decode("utf-8", "replace"), usage.ru_maxrss, seconds,
                            timed_out)
        with self.lock:
            self.times.append((seconds, label))
            if seconds > self.slowest[0]:
                self.slowest = (seconds, label)
            if usage.ru_maxrss > self.peak[0]:
                self.peak = (usage.ru_maxrss, label)
        return result

    def ended_soundly(self, result, problems):
        """The checks every run shares: it ended by itself, within its limits."""
        if result.timed_out or result.signal is not None:
            problems.append(result.describe())
            return False
        if SANITIZER_REPORT.search(result.err):
            problems.append("a sanitizer report: " + result.describe())
            return False
        if OUT_OF_MEMORY.search(result.err):
            problems.append("memory ran out (an allocation sized by the file?): " +
                            result.describe())
        if result.peak_kb > PEAK_KB:
            problems.append(f"peak memory {result.peak_kb // 1024} MiB")
        return True


def fresh_folder(root, name):
    folder = os.path.join(root, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def stray_files(folder, expected):
    """Files in the folder (its run's own state aside) other than `expected`."""
    found = []
    for top, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d != ".state"]
        for f in files:
            rel = os.path.relpath(os.path.join(top, f), folder)
            if rel not in expected and rel not in (".stdout", ".stderr"):
                found.append(rel)
    return sorted(found)


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


def padded(rows):
    width = max((len(r) for r in rows), default=0)
    return [list(r) + [""] * (width - len(r)) for r in rows]


def output_names(case):
    stem = os.path.splitext(case.name)[0]
    if len(case.sheets) == 1:
        return [(f"{stem}.csv", case.sheets[0][1])]
    return [(f"{stem}_{sheet}.csv", rows) for sheet, rows in case.sheets]


def source_path(case, runner):
    """Where the case's input is: committed, or made in the build tree."""
    if case.committed:
        return committed_path(case)
    path = os.path.join(runner.work, "made", case.bucket, case.name)
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        case.make(path + ".part")
        os.replace(path + ".part", path)
    return path


def place_source(case, runner, folder):
    """The case's file in its run folder, under its own name (a hard link when it can)."""
    source = source_path(case, runner)
    target = os.path.join(folder, case.name)
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)
    return target


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def message_lines(err, name):
    prefix = f"Tabrix: {name}: "
    return [line[len(prefix):] for line in err.splitlines() if line.startswith(prefix)]


def check_fail(case, runner, folder, problems):
    source = place_source(case, runner, folder)
    before = file_bytes(source) if case.committed else None
    os.makedirs(os.path.join(folder, "out"))
    target = os.path.join(folder, "out", "target.csv")
    with open(target, "wb") as f:
        f.write(OLD_TARGET)
    result = runner.run([case.name, "out/target.csv"] + list(case.options), folder,
                        case.bucket + "/" + case.name)
    if not runner.ended_soundly(result, problems):
        return
    if result.status != 1:
        problems.append("expected exit status 1: " + result.describe())
    messages = message_lines(result.err, case.name)
    if not messages:
        problems.append(f"no message 'Tabrix: {case.name}: ...': " + result.describe())
    elif case.message and not any(re.search(case.message, m) for m in messages):
        problems.append(f"no message matches {case.message!r}: {messages}")
    elif case.where and not any(": " in m for m in messages):
        problems.append(f"the message names no place in the file: {messages}")
    if file_bytes(target) != OLD_TARGET:
        problems.append("the existing target was changed")
    if before is not None and file_bytes(source) != before:
        problems.append("the source was changed")
    stray = stray_files(folder, {case.name, "out/target.csv"})
    if stray:
        problems.append(f"files left behind: {stray}")


def check_pass(case, runner, folder, problems):
    source = place_source(case, runner, folder)
    before = file_bytes(source) if case.committed else None
    os.makedirs(os.path.join(folder, "out"))
    stem = os.path.splitext(case.name)[0]
    result = runner.run([case.name, f"out/{stem}.csv"] + PASS_OPTIONS + list(case.options),
                        folder, case.bucket + "/" + case.name)
    if not runner.ended_soundly(result, problems):
        return
    if result.status != 0:
        problems.append("expected exit status 0: " + result.describe())
        return
    expected_files = {case.name}
    for name, rows in output_names(case):
        expected_files.add("out/" + name)
        path = os.path.join(folder, "out", name)
        if not os.path.exists(path):
            problems.append(f"no output {name}; the folder holds "
                            f"{sorted(os.listdir(os.path.join(folder, 'out')))}")
            continue
        want = padded(rows)
        got = read_csv(path)
        if want and len(want[0]) == 1:
            got = [r or [""] for r in got]  # a line with one empty field is an empty line
        if got != want:
            problems.append(f"{name}: expected {want!r}, got {got!r}")
    for pattern in case.warnings:
        if not any(re.search(pattern, line) for line in result.err.splitlines()):
            problems.append(f"no warning matches {pattern!r}: " + result.describe())
    if before is not None and file_bytes(source) != before:
        problems.append("the source was changed")
    stray = stray_files(folder, expected_files)
    if stray:
        problems.append(f"files left behind: {stray}")
    if case.oracle:
        problems += oracle_problems(case, source)


def check_indeterminate(case, runner, folder, problems):
    source = place_source(case, runner, folder)
    before = file_bytes(source) if case.committed else None
    os.makedirs(os.path.join(folder, "out"))
    stem = os.path.splitext(case.name)[0]
    result = runner.run([case.name, f"out/{stem}.csv"] + list(case.options), folder,
                        case.bucket + "/" + case.name)
    if not runner.ended_soundly(result, problems):
        return
    if result.status not in (0, 1):
        problems.append("expected exit status 0 or 1: " + result.describe())
    if result.status == 1:
        if not message_lines(result.err, case.name):
            problems.append("a failure without a message: " + result.describe())
        stray = stray_files(folder, {case.name})
        if stray:
            problems.append(f"a failed run left files: {stray}")
    elif os.listdir(os.path.join(os.path.join(folder, ".tmp"))):
        problems.append("temporary files left behind")
    if before is not None and file_bytes(source) != before:
        problems.append("the source was changed")


# ---------------------------------------------------------------- oracles

def oracle_rows(case, path):
    if case.oracle == "xlrd":
        import xlrd
        with open(os.devnull, "w") as quiet:
            book = xlrd.open_workbook(path, logfile=quiet)
        sheets = []
        for sheet in book.sheets():
            rows = []
            for r in range(sheet.nrows):
                row = []
                for c in range(sheet.ncols):
                    cell = sheet.cell(r, c)
                    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
                        row.append(bool(cell.value))
                    elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        row.append(None)
                    elif cell.ctype == xlrd.XL_CELL_DATE:
                        row.append(("date", cell.value))
                    else:
                        row.append(cell.value)
                rows.append(row)
            sheets.append((sheet.name, rows))
        return sheets
    if case.oracle == "openpyxl":
        import warnings
        import openpyxl
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            with open(path, "rb") as f:
                data = io.BytesIO(f.read())
            book = openpyxl.load_workbook(data, data_only=True)
        sheets = []
        for sheet in book.worksheets:
            rows = [list(r) for r in sheet.iter_rows(values_only=True)]
            sheets.append((sheet.title, rows))
        return sheets
    raise ValueError(case.oracle)


def same_value(text, value):
    import datetime
    if value is None:
        return text == ""
    if isinstance(value, bool):
        return text == ("TRUE" if value else "FALSE")
    if isinstance(value, (tuple, datetime.datetime, datetime.date, datetime.time)):
        return text != ""  # a date: its text is the case's own expectation
    if isinstance(value, (int, float)):
        try:
            return float(text) == float(value)
        except ValueError:
            return False
    return text == value


ORACLE_LOCK = threading.Lock()  # the warnings filter the readers touch is process-wide


def oracle_problems(case, path):
    try:
        with ORACLE_LOCK:
            sheets = oracle_rows(case, path)
    except Exception as e:  # the oracle itself cannot read it
        return [f"{case.oracle} cannot read the file: {e!r}"]
    problems = []
    if [n for n, _ in sheets] != [n for n, _ in case.sheets]:
        return [f"{case.oracle} reads the sheets {[n for n, _ in sheets]}"]
    for (name, want), (_, got) in zip(case.sheets, sheets):
        want = padded(want)
        width = len(want[0]) if want else 0
        got = [list(r) + [None] * (width - len(r)) for r in got]
        # Trailing empty rows and columns are no part of what either reads.
        while got and all(v is None for v in got[-1]):
            got.pop()
        while got and len(got[0]) > width and all(r[-1] is None for r in got):
            got = [r[:-1] for r in got]
        if len(got) != len(want) or any(
                len(g) != len(w) or not all(same_value(t, v) for t, v in zip(w, g))
                for w, g in zip(want, got)):
            problems.append(f"{case.oracle} reads sheet {name} as {got!r}, "
                            f"the case expects {want!r}")
    return problems


# ---------------------------------------------------------------- the batch

GOOD_ROWS = [["good", 1.0], ["rows", 2.0]]


# A sound workbook after every so many failures in the batch.
GOOD_EVERY = 4


def batch_cases(cases):
    """The failing files a batch runs: every committed one, and of the large ones made at test
    time the first of each generator (they cost the most, and each is run on its own too)."""
    out, generators = [], set()
    for case in cases:
        if case.bucket != corpus.FAIL or case.scenario:
            continue
        if not case.committed:
            if case.generator in generators:
                continue
            generators.add(case.generator)
        out.append(case)
    return out


def check_batch(cases, runner, problems_of):
    """Failing files of the group in one logged batch, with sound workbooks among them: each
    failure is logged and the batch goes on."""
    folder = fresh_folder(runner.work, "batch")
    os.makedirs(os.path.join(folder, "in"))
    os.makedirs(os.path.join(folder, "out"))
    good = [("good.xls", corpus.simple_xls(GOOD_ROWS)), ("good.xlsx", corpus.simple_xlsx(GOOD_ROWS))]
    names = []
    for i, case in enumerate(cases):
        if i % GOOD_EVERY:
            wanted = []
        elif i == 0:
            wanted = good
        else:
            wanted = good[(i // GOOD_EVERY) % 2:][:1]
        for j, (name, data) in enumerate(wanted):
            good_name = f"good{i:03d}_{j}{os.path.splitext(name)[1]}"
            with open(os.path.join(folder, "in", good_name), "wb") as f:
                f.write(data)
            names.append((good_name, None))
        source = source_path(case, runner)
        target = os.path.join(folder, "in", case.name)
        try:
            os.link(source, target)
        except OSError:
            shutil.copyfile(source, target)
        names.append((case.name, case))
    with open(os.path.join(folder, "list.txt"), "w") as f:
        for name, _ in names:
            f.write(f"in/{name}\n")
    result = runner.run(["/LIST:list.txt", "out", "/TOcsv", "/LOG:batch.log"] + PASS_OPTIONS,
                        folder, "the batch")
    problems = []
    if not runner.ended_soundly(result, problems):
        problems_of["the batch"] = problems
        return
    if result.status != 3:
        problems.append("expected exit status 3: " + result.describe())
    log = file_bytes(os.path.join(folder, "batch.log")).decode("utf-8", "replace")
    log_lines = log.splitlines()
    outputs = set(os.listdir(os.path.join(folder, "out")))
    for name, case in names:
        stem = os.path.splitext(name)[0]
        made = sorted(o for o in outputs if o == stem + ".csv" or o.startswith(stem + "_"))
        if case is None:
            if made != [stem + ".csv"] or read_csv(os.path.join(folder, "out", made[0])) != \
                    corpus.text_rows(GOOD_ROWS):
                problems.append(f"in/{name}, a sound workbook, gave {made}")
        else:
            if made:
                problems.append(f"in/{name} gave output files {made}")
            told = [line for line in log_lines if line.startswith(f"in/{name}: ")]
            if not told:
                problems.append(f"the log names no failure of in/{name}")
    if problems:
        problems_of["the batch"] = problems


# ---------------------------------------------------------------- main

def run(args):
    runner = Runner(args.tbrx, args.work, args.sanitized)
    os.makedirs(runner.work, exist_ok=True)
    cases = [c for c in all_cases() if c.group == args.group]
    if args.only:
        cases = [c for c in cases if re.search(args.only, c.bucket + "/" + c.name)]
    runs_root = fresh_folder(runner.work, "runs-" + args.group)
    problems_of = {}

    def one(case):
        label = case.bucket + "/" + case.name
        folder = fresh_folder(runs_root, f"{case.bucket}-{case.name}")
        problems = []
        try:
            if case.scenario:
                problems = case.scenario(ScenarioContext(runner, folder, case))
            elif case.bucket == corpus.FAIL:
                check_fail(case, runner, folder, problems)
            elif case.bucket == corpus.PASS:
                check_pass(case, runner, folder, problems)
            else:
                check_indeterminate(case, runner, folder, problems)
        except Exception as e:
            problems.append(f"the check itself failed: {e!r}")
        if problems:
            problems_of[label] = problems
        else:
            shutil.rmtree(folder, ignore_errors=True)

    start = time.monotonic()
    jobs = args.jobs or min(4, os.cpu_count() or 2)
    # The files too big to commit are made first, one at a time.
    for case in cases:
        if not case.committed and case.make:
            source_path(case, runner)
    batch = batch_cases(cases) if not args.only else []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        # The batch is the longest run: it starts first, beside the cases.
        batch_run = pool.submit(check_batch, batch, runner, problems_of) if batch else None
        list(pool.map(one, cases))
        if batch_run:
            batch_run.result()
    seconds = time.monotonic() - start

    counts = {b: sum(1 for c in cases if c.bucket == b) for b in corpus.BUCKETS}
    for label in sorted(problems_of):
        print(f"FAILED {label}")
        for p in problems_of[label]:
            print(f"    {p}")
    print(f"{len(cases)} cases ({', '.join(f'{n} {b}' for b, n in counts.items())}) in "
          f"{seconds:.1f} s with {jobs} jobs; slowest run {runner.slowest[0]:.2f} s "
          f"({runner.slowest[1]}), peak memory {runner.peak[0] // 1024} MiB ({runner.peak[1]}); "
          f"{len(problems_of)} failed")
    if args.times:
        for seconds, label in sorted(runner.times, reverse=True)[:args.times]:
            print(f"{seconds:6.2f} s  {label}")
    return 1 if problems_of else 0


class ScenarioContext:
    """What a scenario case gets: a fresh folder, the runner and the shared checks."""

    def __init__(self, runner, folder, case):
        self.runner = runner
        self.folder = folder
        self.case = case

    def run(self, arguments, label=None):
        return self.runner.run(arguments, self.folder,
                               label or self.case.bucket + "/" + self.case.name)

    def ended_soundly(self, result, problems):
        return self.runner.ended_soundly(result, problems)

    message_lines = staticmethod(message_lines)
    stray_files = staticmethod(stray_files)
    file_bytes = staticmethod(file_bytes)
    read_csv = staticmethod(read_csv)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("write")
    sub.add_parser("check")
    r = sub.add_parser("run")
    r.add_argument("tbrx")
    r.add_argument("work")
    r.add_argument("--group", default="main")
    r.add_argument("--sanitized", action="store_true")
    r.add_argument("--jobs", type=int, default=0)
    r.add_argument("--only")
    r.add_argument("--times", type=int, default=0, help="list the N slowest runs")
    args = parser.parse_args()
    if args.command == "write":
        write(all_cases())
        return 0
    if args.command == "check":
        problems = check(all_cases())
        for p in problems:
            print(p)
        return 1 if problems else 0
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
