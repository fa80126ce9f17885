"""Sources that are no regular file: a folder, a FIFO nobody writes to, devices (/dev/zero,
/dev/null) and a socket, under workbook names or behind symbolic links. Each is refused by what
stat says, before anything opens or reads it, so the run ends at once; in a logged batch it is
logged and the batch goes on."""

import os
import socket

from corpus import FAIL, Case, simple_xls, simple_xlsx

GOOD = [["good", 1.0]]
WAIT_SECONDS = 5  # a run that waited on the FIFO would take the whole wall-clock limit


def make_folder(folder, name):
    os.mkdir(os.path.join(folder, name))


def make_fifo(folder, name):
    os.mkfifo(os.path.join(folder, name))


def make_link(target):
    def make(folder, name):
        os.symlink(target, os.path.join(folder, name))
    return make


def make_link_to_fifo(folder, name):
    os.mkfifo(os.path.join(folder, "the_pipe"))
    os.symlink("the_pipe", os.path.join(folder, name))


def make_socket(folder, name):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A relative name: a socket path is limited to about 100 bytes.
    old = os.getcwd()
    os.chdir(folder)
    try:
        s.bind(name)
    finally:
        os.chdir(old)
    s.close()


def refused(make, message):
    def scenario(ctx):
        problems = []
        name = ctx.case.name
        make(ctx.folder, name)
        os.mkdir(os.path.join(ctx.folder, "out"))
        result = ctx.run([name, "out/target.csv"])
        if not ctx.ended_soundly(result, problems):
            return problems
        if result.seconds > WAIT_SECONDS:
            problems.append(f"the run took {result.seconds:.1f} s: it waited on the source")
        if result.status != 1:
            problems.append("expected exit status 1: " + result.describe())
        messages = ctx.message_lines(result.err, name)
        if not any(__import__("re").search(message, m) for m in messages):
            problems.append(f"no message 'Tabrix: {name}: ...' matches {message!r}: "
                            + result.describe())
        if os.listdir(os.path.join(ctx.folder, "out")):
            problems.append(f"outputs made: {os.listdir(os.path.join(ctx.folder, 'out'))}")

        # In a logged batch, between sound workbooks.
        with open(os.path.join(ctx.folder, "first.xls"), "wb") as f:
            f.write(simple_xls(GOOD))
        with open(os.path.join(ctx.folder, "last.xlsx"), "wb") as f:
            f.write(simple_xlsx(GOOD))
        with open(os.path.join(ctx.folder, "list.txt"), "w") as f:
            f.write(f"first.xls\n{name}\nlast.xlsx\n")
        result = ctx.run(["/LIST:list.txt", "out", "/TOcsv", "/LOG:batch.log", "/nohdr",
                          "/nowritehdr", "/nobom"])
        if not ctx.ended_soundly(result, problems):
            return problems
        if result.status != 3:
            problems.append("the batch: expected exit status 3: " + result.describe())
        made = sorted(os.listdir(os.path.join(ctx.folder, "out")))
        if made != ["first.csv", "last.csv"]:
            problems.append(f"the batch made {made}")
        log = ctx.file_bytes(os.path.join(ctx.folder, "batch.log")).decode("utf-8", "replace")
        if not any(line.startswith(f"{name}: ") for line in log.splitlines()):
            problems.append(f"the log names no failure of {name}: {log!r}")
        return problems
    return scenario


def in_a_pattern(make):
    """The same source among the matches of a wildcard: the search takes regular files only."""
    def scenario(ctx):
        problems = []
        folder = os.path.join(ctx.folder, "in")
        os.mkdir(folder)
        os.mkdir(os.path.join(ctx.folder, "out"))
        make(folder, ctx.case.name)
        with open(os.path.join(folder, "good.xls"), "wb") as f:
            f.write(simple_xls(GOOD))
        result = ctx.run(["in/*.xls", "out", "/TOcsv", "/nohdr", "/nowritehdr", "/nobom"])
        if not ctx.ended_soundly(result, problems):
            return problems
        if result.seconds > WAIT_SECONDS:
            problems.append(f"the run took {result.seconds:.1f} s: it waited on a source")
        if result.status not in (0, 3):
            problems.append("expected exit status 0 or 3: " + result.describe())
        made = sorted(os.listdir(os.path.join(ctx.folder, "out")))
        if made != ["good.csv"]:
            problems.append(f"the pattern's batch made {made}")
        return problems
    return scenario


def cases():
    kinds = [
        ("folder.xls", make_folder, r"not a regular file \(a folder\)"),
        ("pipe.xls", make_fifo, r"not a regular file \(a pipe\)"),
        ("pipe.xlsx", make_fifo, r"not a regular file \(a pipe\)"),
        ("link_to_pipe.xlsx", make_link_to_fifo, r"not a regular file \(a pipe\)"),
        ("zero.xls", make_link("/dev/zero"), r"not a regular file \(a device"),
        ("null.xlsx", make_link("/dev/null"), r"not a regular file \(a device"),
        ("socket.xls", make_socket, r"not a regular file \(a device or socket\)"),
        ("dangling_link.xls", make_link("nowhere.xls"), r"cannot (open|be read)"),
    ]
    out = [Case(name, FAIL, scenario=refused(make, message)) for name, make, message in kinds]
    for name, make, _ in kinds[:5]:
        out.append(Case("pattern_" + name, FAIL, scenario=in_a_pattern(make)))
    return out
