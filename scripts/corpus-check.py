#!/usr/bin/env python3
"""Runs `quillet --format` over a list of files and records what it did with each.

    scripts/corpus-check.py LIST OUTDIR [QUILLET]

LIST names one file a line. The files are copied to a scratch folder and formatted in place
there, a few hundred to a process (starting the program for each file would take longer than
formatting it). OUTDIR/results.tsv gets one line per file: the verdict ("same" when the file
is already in the layout, "written", "refused" or "failed"), the SHA-1 of the text the
formatter writes (of the file as it is for a refusal), the line and the reason of a refusal,
and the path. The refusals are then counted by reason. Two result files compare with
`--compare OLD NEW`, which lists every file whose verdict or output changed.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

BATCH = 400
REFUSAL = re.compile(r"^quillet: (.*):(\d+): the layout would change the code here \((.*)\); ")


def sha1(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def run_batch(quillet, copies, verdicts):
    """Formats `copies` in place; fills verdicts[copy] = (verdict, line, reason)."""
    before = {copy: sha1(copy) for copy in copies}
    done = subprocess.run([quillet, "--format", "-i", *copies], capture_output=True,
                          text=True, errors="replace")
    if done.returncode not in (0, 1):
        # A crash loses which files were done: each is run on its own.
        if len(copies) > 1:
            for copy in copies:
                run_batch(quillet, [copy], verdicts)
            return
        verdicts[copies[0]] = ("failed", 0, "exit status %d" % done.returncode)
        return
    refused = {}
    for line in done.stderr.splitlines():
        match = REFUSAL.match(line)
        if match:
            refused[match.group(1)] = (int(match.group(2)), match.group(3))
        elif line.strip():
            for copy in copies:
                if copy in line:
                    refused.setdefault(copy, (0, "failed: " + line.strip()))
    for copy in copies:
        if copy in refused:
            line, reason = refused[copy]
            verdict = "failed" if reason.startswith("failed:") else "refused"
            verdicts[copy] = (verdict, line, reason)
        else:
            verdicts[copy] = ("same" if sha1(copy) == before[copy] else "written", 0, "")


def check(list_file, out_dir, quillet):
    with open(list_file, encoding="utf-8", errors="surrogateescape") as f:
        files = [line.rstrip("\n") for line in f if line.strip()]
    os.makedirs(out_dir, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="corpus-check-", dir="/dev/shm" if
                               os.path.isdir("/dev/shm") else None)
    try:
        copies = []
        for number, path in enumerate(files):
            # The name keeps the extension, which nothing reads today but may one day.
            copy = os.path.join(scratch, "%06d%s" % (number, os.path.splitext(path)[1]))
            shutil.copyfile(path, copy)
            copies.append(copy)
        verdicts = {}
        for start in range(0, len(copies), BATCH):
            run_batch(quillet, copies[start:start + BATCH], verdicts)
        reasons = Counter()
        with open(os.path.join(out_dir, "results.tsv"), "w", encoding="utf-8",
                  errors="surrogateescape") as out:
            for path, copy in zip(files, copies):
                verdict, line, reason = verdicts[copy]
                out.write("%s\t%s\t%d\t%s\t%s\n" % (verdict, sha1(copy), line, reason, path))
                if verdict in ("refused", "failed"):
                    reasons[reason] += 1
        counts = Counter(v[0] for v in verdicts.values())
        total = len(files)
        print("%d files: %s" % (total, ", ".join(
            "%s %d" % (k, counts[k]) for k in ("same", "written", "refused", "failed"))))
        print("refused per 1,000: %.2f" % (1000.0 * (counts["refused"] + counts["failed"])
                                          / max(total, 1)))
        for reason, count in reasons.most_common():
            print("%6d  %s" % (count, reason))
    finally:
        shutil.rmtree(scratch)


def compare(old_dir, new_dir):
    def read(folder):
        rows = {}
        with open(os.path.join(folder, "results.tsv"), encoding="utf-8",
                  errors="surrogateescape") as f:
            for line in f:
                verdict, digest, number, reason, path = line.rstrip("\n").split("\t", 4)
                rows[path] = (verdict, digest, reason)
        return rows
    old, new = read(old_dir), read(new_dir)
    changes = Counter()
    for path in sorted(set(old) | set(new)):
        a, b = old.get(path), new.get(path)
        if a == b:
            continue
        kind = "%s -> %s" % (a[0] if a else "-", b[0] if b else "-")
        if a and b and a[0] == b[0]:
            kind += " (other output)" if a[1] != b[1] else " (other reason)"
        changes[kind] += 1
        print("%s\t%s" % (kind, path))
    for kind, count in changes.most_common():
        print("%6d  %s" % (count, kind), file=sys.stderr)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--compare":
        compare(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    check(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else "build/quillet")


if __name__ == "__main__":
    main()
