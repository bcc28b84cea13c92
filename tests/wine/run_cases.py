#!/usr/bin/env python3
"""Runs one GoogleTest program under wine with its cases in one process, as ctest's test.

A start of a program under wine costs a second or more, so a program's cases share one run. On
Linux each case runs in a process of its own; a case that fails in the shared run (or never
finished, when the run ended early) is run again alone, in its own process, and the program
passes when every such case passes alone. A case that fails alone fails the program.

usage: run_cases.py WINE PROGRAM [--gtest_filter=...]
"""
import os
import re
import subprocess
import sys

OK = re.compile(r"^\[       OK \] (\S+)")


def run(command, alone=False):
    environment = dict(os.environ)
    if alone:  # one case named: not dealt out to a shard
        environment.pop("GTEST_TOTAL_SHARDS", None)
        environment.pop("GTEST_SHARD_INDEX", None)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment)
    return done.returncode, done.stdout.decode("utf-8", "replace").replace("\r", "")


def listed_cases(wine, program, extra):
    """The cases this run has: all that the filter takes, or this shard's share of them (the
    listing ignores the shards; GoogleTest deals the cases out in turn)."""
    code, out = run([wine, program, "--gtest_list_tests"] + extra)
    if code != 0:
        sys.stdout.write(out)
        sys.exit(f"{program}: the cases could not be listed")
    cases, suite = [], ""
    for line in out.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = line.split()[0]
        else:
            cases.append(suite + line.split()[0])
    total = int(os.environ.get("GTEST_TOTAL_SHARDS", "1"))
    index = int(os.environ.get("GTEST_SHARD_INDEX", "0"))
    return [case for i, case in enumerate(cases) if i % total == index]


def main():
    wine, program, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    code, out = run([wine, program] + extra)
    sys.stdout.write(out)
    if code == 0:
        return 0
    passed = {m.group(1) for m in map(OK.match, out.splitlines()) if m}
    again = [case for case in listed_cases(wine, program, extra) if case not in passed]
    print(f"\n=== {len(again)} case(s) did not pass in the shared run; each runs again alone")
    failed = []
    for case in again:
        alone, out = run([wine, program, f"--gtest_filter={case}"], alone=True)
        if alone != 0 and not out.strip():  # wine failed to start it at all: once more
            alone, out = run([wine, program, f"--gtest_filter={case}"], alone=True)
        print(f"=== {case}: {'passed' if alone == 0 else 'FAILED'} alone")
        if alone != 0:
            sys.stdout.write(out)
            failed.append(case)
    if failed:
        print("=== failed alone too:\n" + "\n".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
