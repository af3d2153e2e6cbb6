#!/usr/bin/env python3
"""The lines of each folder that the counted runs executed:  report.py BUILD SOURCE [DETAILS]

Reads every unit's counts of the coverage build BUILD (gcov's JSON of each .gcno, with its .gcda when
the unit ran) and prints, per top folder of SOURCE, the share of its lines that ran and the files of
which no line ran. A line of a header that many units compile is counted once, as run when one of
them ran it. tools/ and registrations/ are printed but kept out of the total; the tests' own code (a
folder's tests/ and fuzz/ subfolders: support libraries the build makes for the tests) is not the
program's and is left out. DETAILS (optional): a file that gets, per folder, each file's lines run and
lines, least reached first.
"""
import concurrent.futures
import json
import os
import subprocess
import sys

OUTSIDE_TOTAL = {"tools", "registrations"}
TEST_FOLDERS = {"tests", "fuzz"}


def unit_lines(gcno, scratch):
    # gcov writes nothing but its JSON to standard output with -t; it reads the .gcda next to the
    # .gcno, and counts the unit as not run when there is none.
    out = subprocess.run(["gcov", "-t", "-j", gcno], cwd=scratch, capture_output=True, text=True)
    if out.returncode != 0 or not out.stdout.strip():
        return gcno, None
    data = json.loads(out.stdout)
    cwd = data.get("current_working_directory", "")
    lines = {}
    for entry in data.get("files", []):
        path = os.path.normpath(os.path.join(cwd, entry["file"]))
        seen = lines.setdefault(path, {})
        for line in entry["lines"]:
            number = line["line_number"]
            seen[number] = seen.get(number, False) or line["count"] > 0
    return gcno, lines


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.realpath(sys.argv[1])
    source = os.path.realpath(sys.argv[2])
    details = sys.argv[3] if len(sys.argv) > 3 else None
    units = []
    for root, dirs, files in os.walk(build):
        # The runs' own folders (QA game copies, the tools' diverted counts) hold no units of the build.
        dirs[:] = [d for d in dirs if not (root == build and d == "reach")]
        units += [os.path.join(root, f) for f in files if f.endswith(".gcno")]
    if not units:
        print(f"report.py: no .gcno file under {build}: not a coverage build", file=sys.stderr)
        return 1
    scratch = os.path.join(build, "reach", "gcov")
    os.makedirs(scratch, exist_ok=True)
    covered = {}  # file -> {line: run}
    failed = []
    jobs = int(os.environ.get("ZEPH_REACH_JOBS", "3"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for gcno, lines in pool.map(lambda u: unit_lines(u, scratch), units):
            if lines is None:
                failed.append(gcno)
                continue
            for path, seen in lines.items():
                if not path.startswith(source + os.sep) or path.startswith(build + os.sep):
                    continue
                into = covered.setdefault(path, {})
                for number, run in seen.items():
                    into[number] = into.get(number, False) or run
    for gcno in failed:
        print(f"report.py: gcov read nothing from {gcno}", file=sys.stderr)

    folders = {}
    for path, seen in covered.items():
        # A header of declarations only has no line to run.
        if not seen:
            continue
        relative = os.path.relpath(path, source)
        parts = relative.split(os.sep)
        if TEST_FOLDERS.intersection(parts[:-1]):
            continue
        folder = parts[0]
        entry = folders.setdefault(folder, {"run": 0, "lines": 0, "dead": 0, "files": []})
        run = sum(1 for r in seen.values() if r)
        entry["run"] += run
        entry["lines"] += len(seen)
        entry["dead"] += run == 0
        entry["files"].append((relative, run, len(seen)))

    total_run = sum(f["run"] for name, f in folders.items() if name not in OUTSIDE_TOTAL)
    total = sum(f["lines"] for name, f in folders.items() if name not in OUTSIDE_TOTAL)
    print(f"{100.0 * total_run / max(total, 1):.1f}% of {total:,} lines outside {', '.join(sorted(OUTSIDE_TOTAL))} "
          f"({total_run:,} run, {len(units)} units, {len(failed)} unread)")
    for name in sorted(folders):
        f = folders[name]
        share = 100.0 * f["run"] / max(f["lines"], 1)
        print(f"{name:14s} {share:5.1f}%  {f['run']:7,d} of {f['lines']:7,d} lines, {f['dead']:3d} of "
              f"{len(f['files']):3d} files unreached")
    if details:
        with open(details, "w") as out:
            for name in sorted(folders):
                out.write(f"## {name}\n")
                for relative, run, lines in sorted(folders[name]["files"], key=lambda x: (x[1] / max(x[2], 1), -x[2])):
                    out.write(f"{100.0 * run / max(lines, 1):5.1f}% {run:6d}/{lines:<6d} {relative}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
