#!/usr/bin/env python3
"""A real full disk for every writer family: a 64 KiB tmpfs, /dev/full as the target (through a
link named like an output) and a file-size limit (ulimit -f). Each conversion that runs out of
room must end with exit status 3 and a message naming the file and the cause, and leave the
earlier output byte for byte and no temporary file.

Mounting the tmpfs needs root or a user namespace (unshare -rm); without either that part is
skipped with its reason.

usage: full_disk.py TBRX
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kill_during_write  # noqa: E402  (the workbook generator)

LIMIT = 64 * 1024
# One form per writer family.
FORMS = [('csv', []), ('dbf', ['/VFP']), ('dbf', ['/DBASE3']), ('json', []), ('xml', []),
         ('sql', []), ('htm', []), ('rtf', []), ('xlsx', []), ('xls', [])]


def snapshot(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), 'rb') as f:
            files[name] = f.read()
    return files


def convert(tbrx, env, source, target, options, limit=None):
    def lower_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run([tbrx, source, target] + options, env=env, capture_output=True,
                          text=True, preexec_fn=lower_limit if limit else None)


def out_of_room(tbrx, env, folder, small, big, cause, limit=None):
    """The earlier output of `small` stays when `big` cannot be written."""
    failures = []
    for extension, options in FORMS:
        out = os.path.join(folder, 'out')
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        target = os.path.join(out, 't.' + extension)
        first = convert(tbrx, env, small, target, options)
        if first.returncode != 0:
            failures.append(f'{extension} {options}: the small run failed: {first.stderr}')
            continue
        before = snapshot(out)
        run = convert(tbrx, env, big, target, options, limit)
        name = f'{cause}, {extension} {" ".join(options)}'
        if run.returncode != 3:
            failures.append(f'{name}: exit status {run.returncode}, not 3: {run.stderr}')
        # The .xlsx library hides the system's text; the book's check names what it found.
        told = cause in run.stderr or (extension == 'xlsx' and 'stops short' in run.stderr)
        if not told or out + '/t.' not in run.stderr:
            failures.append(f'{name}: the message names no file or cause: {run.stderr!r}')
        after = snapshot(out)
        if after != before:
            changed = sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))
            failures.append(f'{name}: files changed or left: {changed}')
    return failures


def dev_full(tbrx, env, folder, small):
    failures = []
    for extension, options in FORMS:
        out = os.path.join(folder, 'full')
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        target = os.path.join(out, 'full.' + extension)
        os.symlink('/dev/full', target)
        run = convert(tbrx, env, small, target, options)
        name = f'/dev/full, {extension} {" ".join(options)}'
        if run.returncode != 3:
            failures.append(f'{name}: exit status {run.returncode}, not 3: {run.stderr}')
        if 'No space left on device' not in run.stderr or 'full.' not in run.stderr:
            failures.append(f'{name}: the message names no file or cause: {run.stderr!r}')
        if sorted(os.listdir(out)) != ['full.' + extension] or not os.path.islink(target):
            failures.append(f'{name}: files left beside the link: {os.listdir(out)}')
    if not os.path.exists('/dev/full') or not os.path.stat.S_ISCHR(os.stat('/dev/full').st_mode):
        failures.append('/dev/full is no longer the device')
    return failures


def mount_tmpfs(folder):
    """Mounts a 64 KiB tmpfs on folder; returns None, or why it cannot be done."""
    run = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', folder],
                         capture_output=True, text=True)
    return None if run.returncode == 0 else (run.stderr.strip() or 'mount failed')


def main():
    tbrx = os.path.abspath(sys.argv[1])
    inside = len(sys.argv) > 2 and sys.argv[2] == '--in-namespace'
    failures = []
    with tempfile.TemporaryDirectory(prefix='tabrix-full-') as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder + '/config',
                   XDG_STATE_HOME=folder + '/state', LC_ALL='C.UTF-8')
        small = os.path.join(folder, 'small.xlsx')
        big = os.path.join(folder, 'big.xlsx')
        kill_during_write.make_workbook(small, 20)
        kill_during_write.make_workbook(big, 10_000)  # every output well past 64 KiB
        if not inside:
            failures += dev_full(tbrx, env, folder, small)
            failures += out_of_room(tbrx, env, folder, small, big, 'File too large', LIMIT)
        disk = os.path.join(folder, 'disk')
        os.makedirs(disk)
        why = mount_tmpfs(disk)
        if why and not inside and shutil.which('unshare'):
            # A user namespace of our own may mount what the user may not.
            run = subprocess.run(['unshare', '-rm', sys.executable, os.path.abspath(__file__),
                                  tbrx, '--in-namespace'], capture_output=True, text=True)
            print(run.stdout, end='')
            if run.returncode == 0:
                why = None
            elif run.returncode == 77:
                why = run.stdout.strip().splitlines()[-1] if run.stdout.strip() else why
            else:
                failures.append(f'in a user namespace: {run.stderr}')
                why = None
        elif why is None:
            try:
                failures += out_of_room(tbrx, env, disk, small, big, 'No space left on device')
            finally:
                subprocess.run(['umount', disk])
        if why:
            print(f'tmpfs part skipped: a 64 KiB tmpfs cannot be mounted ({why})')
            if inside:
                return 77
    for failure in failures:
        print(failure)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
