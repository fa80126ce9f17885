#!/usr/bin/python3
"""Installs the build into a temporary prefix (with a blank in its name) and checks it there:
every file in its place and in the install manifest, the installed program converting a
fixture as the built one does, its help page, translation and removal page found from the
installed place, and a desktop entry that desktop-file-validate accepts."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def probe(executable):
    """The data files the probe program finds from its own place."""
    result = run([executable])
    check(result.returncode == 0, f"{executable} failed: {result.stderr}")
    return dict(line.split("=", 1) for line in result.stdout.splitlines())


def expected_files(build, gui):
    files = ["bin/tbrx", "share/man/man1/tbrx.1", "share/tabrix/help/index.html",
             "share/bash-completion/completions/tbrx"]
    if gui:
        files += ["share/applications/tbrx.desktop",
                  "share/icons/hicolor/scalable/apps/tbrx.svg"]
        files += [f"share/icons/hicolor/{s}x{s}/apps/tbrx.png"
                  for s in (16, 24, 32, 48, 64, 128, 256)]
    files += ["share/tabrix/translations/" + name for name in sorted(os.listdir(build))
              if name.startswith("tabrix_") and name.endswith(".qm")]
    return files


def convert(tbrx, fixture, folder):
    """Converts the fixture to CSV with its own settings and state; the text written."""
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_STATE_HOME=os.path.join(folder, "state"))
    output = os.path.join(folder, "out.csv")
    result = run([tbrx, fixture, output, "/HDR"], env=env, cwd=folder)
    check(result.returncode == 0, f"{tbrx} {fixture}: status {result.returncode}: {result.stderr}")
    if not os.path.exists(output):
        return None
    with open(output, encoding="utf-8") as f:
        return f.read()


def opened_by_uninstall(tbrx, folder):
    """What /uninstall hands to the desktop's opener (a stand-in that records it)."""
    bin_folder = os.path.join(folder, "opener")
    os.makedirs(bin_folder)
    record = os.path.join(folder, "opened")
    opener = os.path.join(bin_folder, "xdg-open")
    with open(opener, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s' \"$1\" > '{record}.part' && mv '{record}.part' '{record}'\n")
    os.chmod(opener, 0o755)
    env = dict(os.environ, PATH=bin_folder + ":/usr/bin:/bin",
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_STATE_HOME=os.path.join(folder, "state"))
    result = run([tbrx, "/uninstall"], env=env)
    check(result.returncode == 0, f"/uninstall: status {result.returncode}: {result.stderr}")
    for _ in range(250):  # the opener is not waited for
        if os.path.exists(record):
            with open(record) as f:
                return f.read()
        time.sleep(0.02)
    return None


def main():
    parser = argparse.ArgumentParser()
    for name in ("--cmake", "--build", "--probe", "--fixture", "--gui", "--uninstall-url"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    gui = args.gui == "1"
    build = os.path.abspath(args.build)

    work = tempfile.mkdtemp(prefix="tabrix-install-")
    prefix = os.path.join(work, "pre fix")
    # cmake --install rewrites the build's install_manifest.txt: keep the user's own.
    manifest = os.path.join(build, "install_manifest.txt")
    saved = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as f:
            saved = f.read()
    try:
        result = run([args.cmake, "--install", build, "--prefix", prefix])
        check(result.returncode == 0, "cmake --install failed: " + result.stdout + result.stderr)
        with open(manifest) as f:
            listed = set(f.read().splitlines())

        # Every file where it belongs, and exactly the files the manifest lists (the removal
        # page tells a prefix install to remove what the manifest names).
        for name in expected_files(build, gui):
            check(os.path.isfile(os.path.join(prefix, name)), f"not installed: {name}")
        present = set()
        for root, _, names in os.walk(prefix):
            present.update(os.path.join(root, name) for name in names)
        check(present == listed,
              f"installed files and manifest differ: {sorted(present ^ listed)}")
        check(os.access(os.path.join(prefix, "bin/tbrx"), os.X_OK), "bin/tbrx is not executable")

        # The installed program converts as the built one does.
        installed_csv = convert(os.path.join(prefix, "bin/tbrx"), args.fixture,
                                tempfile.mkdtemp(dir=work))
        built_csv = convert(os.path.join(build, "tbrx"), args.fixture, tempfile.mkdtemp(dir=work))
        check(installed_csv is not None and "A1,10" in installed_csv,
              f"installed tbrx wrote {installed_csv!r}")
        check(installed_csv == built_csv, "installed and built tbrx convert differently")

        # Data files found from the installed place, and from the build tree.
        shutil.copy(args.probe, os.path.join(prefix, "bin"))
        found = probe(os.path.join(prefix, "bin", os.path.basename(args.probe)))
        help_page = os.path.join(prefix, "share/tabrix/help/index.html")
        check(found.get("help") == help_page, f"installed help page found at {found.get('help')}")
        translation = os.path.join(prefix, "share/tabrix/translations/tabrix_de.qm")
        check(found.get("translation") == (translation if os.path.exists(translation) else ""),
              f"installed translation found at {found.get('translation')!r}")
        removal = "file://" + urllib.parse.quote(help_page) + "#removing"
        check(found.get("removal") == removal, f"removal page {found.get('removal')}")
        os.remove(os.path.join(prefix, "bin", os.path.basename(args.probe)))

        in_build = probe(args.probe)
        check(in_build.get("help") == os.path.join(build, "docs/help/index.html"),
              f"build tree help page found at {in_build.get('help')}")
        built_translation = os.path.join(build, "tabrix_de.qm")
        check(in_build.get("translation") ==
              (built_translation if os.path.exists(built_translation) else ""),
              f"build tree translation found at {in_build.get('translation')!r}")

        expected_page = args.uninstall_url or removal
        opened = opened_by_uninstall(os.path.join(prefix, "bin/tbrx"), work)
        check(opened == expected_page, f"/uninstall opened {opened!r}, not {expected_page!r}")

        if gui:
            entry = os.path.join(prefix, "share/applications/tbrx.desktop")
            result = run(["desktop-file-validate", entry])
            check(result.returncode == 0 and not result.stdout.strip(),
                  "desktop-file-validate: " + result.stdout + result.stderr)
    finally:
        if saved is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(saved)
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
