#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails unless every translation file is complete and up to date with the sources.

Usage: check-translations.py LUPDATE SOURCE_ROOT TS_FILE... -- LUPDATE_OPTION...

For each <name>_<language>.ts: the file is for that language; every message has a finished,
non-empty translation that keeps the source's arguments (%1 ...), its blanks and line ends at
either end, and its mnemonic (one '&', or none); and lupdate run on the sources finds exactly the
messages the file holds, so no text shown to users was left out of it and none is left over.
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PRODUCT_FOLDERS = ["system", "winapi", "res", "services", "settings", "status_texts", "probes",
                   "app"]


def messages(path):
    """(context, source) -> (translation element) for every message of the file."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found[(name, message.findtext("source") or "")] = message.find("translation")
    return found


def mnemonics(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def ends(text):
    return re.match(r"\s*", text).group(0), re.search(r"\s*$", text).group(0)


def problems_of_message(context, source, translation):
    if translation is None:
        return ["no translation"]
    kind = translation.get("type")
    if kind is not None:
        return [f"translation is {kind}"]
    text = translation.text or ""
    if not text.strip():
        return ["empty translation"]
    found = []
    if collections.Counter(re.findall(r"%\d", source)) != collections.Counter(
            re.findall(r"%\d", text)):
        found.append(f"arguments differ: {text!r}")
    if ends(source) != ends(text):
        found.append(f"blanks or line ends at an end differ: {text!r}")
    if mnemonics(source) != mnemonics(text):
        found.append(f"mnemonics differ: {text!r}")
    return found


def current_messages(lupdate, root, ts_path, options):
    """The messages lupdate finds in the sources, merged into a copy of the file."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(ts_path))
        shutil.copyfile(ts_path, copy)
        folders = [os.path.join(root, f) for f in PRODUCT_FOLDERS]
        subprocess.run([lupdate, "-silent", "-no-recursive", "-extensions", "cpp,h", *options,
                        *folders, "-ts", copy], check=True,
                       stdout=subprocess.DEVNULL)
        return messages(copy)


def main(argv):
    split = argv.index("--")
    lupdate, root, ts_files, options = argv[1], argv[2], argv[3:split], argv[split + 1:]
    failures = []
    for ts_path in ts_files:
        name = os.path.basename(ts_path)
        language = ET.parse(ts_path).getroot().get("language", "")
        if not name.endswith(f"_{language}.ts"):
            failures.append(f"{name}: its language is {language!r}")
        held = messages(ts_path)
        for (context, source), translation in sorted(held.items()):
            for problem in problems_of_message(context, source, translation):
                failures.append(f"{name}: {context}: {source!r}: {problem}")
        current = current_messages(lupdate, root, ts_path, options)
        for context, source in sorted(current.keys() - held.keys()):
            failures.append(f"{name}: {context}: {source!r}: in the sources, not in the file "
                            "(run the update_translations target and translate it)")
        for context, source in sorted(held.keys() - current.keys()):
            failures.append(f"{name}: {context}: {source!r}: in the file, no longer in the sources")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(ts_files)} translation files checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
