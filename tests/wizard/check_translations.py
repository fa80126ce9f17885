#!/usr/bin/python3
"""Checks that resources/translations/tabrix_de.ts gives every text of the wizard in German.

    check_translations.py LUPDATE SOURCE_DIR

Runs lupdate over src/wizard into a copy of the .ts (as ./scripts/dev translations does) and
fails, naming them, when a text of the sources is missing from the committed file or has no
finished translation, when the file holds texts the sources no longer have, or when a
translation loses a placeholder (%1) or a file pattern ("(*.csv)"), or has two mnemonics.
After a change of the wizard's texts: ./scripts/dev translations, then translate what it lists.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, message.findtext("source"))] = (
                translation.text or "",
                translation.get("type", ""),
            )
    return found


def mnemonics(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def main():
    lupdate, top = sys.argv[1], sys.argv[2]
    committed = os.path.join(top, "resources", "translations", "tabrix_de.ts")
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        fresh = os.path.join(folder, "tabrix_de.ts")
        shutil.copyfile(committed, fresh)
        subprocess.run(
            [lupdate, "-silent", "-locations", "none", "-no-obsolete", "-target-language",
             "de_DE", "-I", os.path.join(top, "src"), os.path.join(top, "src", "wizard"),
             "-ts", fresh],
            check=True)
        now, before = messages(fresh), messages(committed)
    for key in sorted(set(now) - set(before)):
        problems.append("not in the .ts: %s: %r" % key)
    for key in sorted(set(before) - set(now)):
        problems.append("no longer in the sources: %s: %r" % key)
    for (context, source), (text, kind) in sorted(now.items()):
        where = "%s: %r" % (context, source)
        if kind or not text:
            problems.append("untranslated: " + where)
            continue
        for placeholder in set(re.findall(r"%\d", source)):
            if placeholder not in text:
                problems.append("%s lost in: %s" % (placeholder, where))
        for pattern in re.findall(r"\(\*[^)]*\)", source):
            if pattern not in text:
                problems.append("%s lost in: %s" % (pattern, where))
        if mnemonics(text) > 1:
            problems.append("more than one '&' in: %s -> %r" % (where, text))
    for problem in problems:
        print(problem)
    if problems:
        print("run ./scripts/dev translations, then translate what it lists")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
