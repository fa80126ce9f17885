"""The output is a source: by its own name, through a symbolic or hard link, by another
spelling of the path, and in pattern batches whose outputs land among their own matches (each
output compared by device and inode with every source of the batch). No source may change or
go away, even with /rmsrc; the run says why and ends with exit status 3."""

import hashlib
import os

from corpus import FAIL, Case, simple_xls, simple_xlsx

ROWS = [["kept", 1.0]]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def digest_tree(folder):
    out = {}
    for top, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if name.startswith("."):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, folder)
            if os.path.islink(path):
                out[rel] = "-> " + os.readlink(path)
            else:
                with open(path, "rb") as f:
                    out[rel] = hashlib.sha256(f.read()).hexdigest()[:16]
    return out


def same_output(setup, arguments, message):
    """setup(folder) lays the files out; every file must be unchanged after the run."""
    def scenario(ctx):
        problems = []
        setup(ctx.folder)
        before = digest_tree(ctx.folder)
        result = ctx.run(arguments)
        if not ctx.ended_soundly(result, problems):
            return problems
        if result.status != 3:
            problems.append("expected exit status 3: " + result.describe())
        if not any(__import__("re").search(message, line) for line in result.err.splitlines()):
            problems.append(f"no message matches {message!r}: " + result.describe())
        after = digest_tree(ctx.folder)
        if after != before:
            changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
            problems.append(f"files changed, made or removed: {changed}")
        return problems
    return scenario


def one_book(name, data):
    def setup(folder):
        write(os.path.join(folder, name), data)
    return setup


def with_link(kind, source, link, data):
    def setup(folder):
        write(os.path.join(folder, source), data)
        if kind == "symbolic":
            os.symlink(source, os.path.join(folder, link))
        else:
            os.link(os.path.join(folder, source), os.path.join(folder, link))
    return setup


def pattern_folder(files):
    def setup(folder):
        os.mkdir(os.path.join(folder, "in"))
        for name, data in files:
            write(os.path.join(folder, "in", name), data)
    return setup


ITSELF = r"the output is the source workbook itself; it is not overwritten"
ANOTHER = r"it is (a|the) source workbook .*of this batch; it is not overwritten"


def cases():
    xls, xlsx = simple_xls(ROWS), simple_xlsx(ROWS)
    specs = [
        ("self.xls", one_book("a.xls", xls), ["a.xls", "a.xls"], ITSELF),
        ("self.xlsx", one_book("a.xlsx", xlsx), ["a.xlsx", "a.xlsx"], ITSELF),
        ("self_rmsrc.xlsx", one_book("a.xlsx", xlsx), ["a.xlsx", "a.xlsx", "/rmsrc"], ITSELF),
        ("self_dot_path.xls", one_book("a.xls", xls), ["a.xls", "./a.xls"], ITSELF),
        ("self_up_path.xlsx", lambda f: (os.mkdir(os.path.join(f, "sub")),
                                         write(os.path.join(f, "a.xlsx"), xlsx)),
         ["a.xlsx", "sub/../a.xlsx"], ITSELF),
        ("symlink_output.xlsx", with_link("symbolic", "a.xlsx", "out.xlsx", xlsx),
         ["a.xlsx", "out.xlsx"], ITSELF),
        ("symlink_source.xls", with_link("symbolic", "a.xls", "link.xls", xls),
         ["link.xls", "a.xls"], ITSELF),
        ("hardlink_output.xls", with_link("hard", "a.xls", "b.xls", xls),
         ["a.xls", "b.xls"], ITSELF),
        # Every match written back into its own folder in its own kind.
        ("pattern_into_itself.xls", pattern_folder([("a.xls", xls), ("b.xls", xls)]),
         ["in/*.xls", "in", "/TOxls"], ITSELF),
        # a.xls would become in/a.xlsx, which is another match of the pattern.
        ("pattern_onto_other_source.xlsx", pattern_folder([("a.xls", xls), ("a.xlsx", xlsx)]),
         ["in/*.xls", "in", "/TOxlsx"], ANOTHER),
        ("pattern_onto_other_source_rmsrc.xlsx",
         pattern_folder([("a.xls", xls), ("a.xlsx", xlsx)]),
         ["in/*.xls", "in", "/TOxlsx", "/rmsrc"], ANOTHER),
        # All matches into one named output that is itself a match.
        ("pattern_into_named_match.xlsx",
         pattern_folder([("a.xls", xls), ("all.xlsx", xlsx), ("b.xlsx", xlsx)]),
         ["in/*.xls", "in/all.xlsx"], ANOTHER),
    ]
    return [Case(name, FAIL, scenario=same_output(setup, arguments, message))
            for name, setup, arguments, message in specs]
