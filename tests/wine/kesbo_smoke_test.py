#!/usr/bin/env python3
"""KESBO.EXE under wine in a tmux pane: it starts to its About box, registers an item through
the New Item dialog and exits by Alt-X; the item file, the accounts and the configuration are
checked byte for byte where they can be. Every wait is for a condition, with a deadline.
Usage: kesbo_smoke_test.py WINE KESBO.EXE"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

WINE, PROGRAM = sys.argv[1], sys.argv[2]
SOCKET = "kesbo-wine-%d" % os.getpid()


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), capture_output=True, text=True, check=check)


def screen():
    return tmux("capture-pane", "-p", "-t", "smoke").stdout


def wait_until(condition, what, seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what + "\n" + screen())


def wait_for_text(text, seconds=120):
    wait_until(lambda: text in screen(), repr(text), seconds)


def main():
    work = tempfile.mkdtemp(prefix="kesbo-wine-")
    drive = os.path.join(work, "C")
    os.mkdir(drive)
    env = dict(os.environ, WINEDEBUG="-all", KESBO_DRIVE_C="Z:" + drive.replace("/", "\\"))
    command = "cd %s && exec %s %s" % (work, WINE, PROGRAM)
    try:
        tmux("new-session", "-d", "-s", "smoke", "-x", "80", "-y", "25", "-e",
             "KESBO_DRIVE_C=" + env["KESBO_DRIVE_C"], "-e", "WINEDEBUG=-all", command)
        tmux("set-option", "-t", "smoke", "remain-on-exit", "on")
        wait_for_text("Version 2")
        tmux("send-keys", "-t", "smoke", "Enter")
        wait_until(lambda: "Version 2" not in screen(), "the About box to close")
        tmux("send-keys", "-t", "smoke", "M-F1")
        wait_for_text(" Item [1] ")
        fields = ["J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 \u00a320 spares", "150", "120"]
        for text in fields:
            tmux("send-keys", "-t", "smoke", "Tab")
            tmux("send-keys", "-t", "smoke", "-l", text)
        wait_for_text("FT-101 \u00a320 spares")  # box drawing and the pound sign come through
        tmux("send-keys", "-t", "smoke", "Enter")
        item = os.path.join(drive, "ITEM1.INF")
        wait_until(lambda: os.path.exists(item), "ITEM1.INF")
        tmux("send-keys", "-t", "smoke", "M-x")
        def exit_status():
            return tmux("display-message", "-p", "-t", "smoke", "#{pane_dead_status}").stdout.strip()
        wait_until(lambda: exit_status() != "", "the program to end", 240)
        assert exit_status() == "0", "exit status " + exit_status()

        lines = open(item, "rb").read().split(b"\r\n")
        assert lines[-1] == b"", lines
        assert lines[0] == b"Bring and Buy at Unknown", lines
        assert re.fullmatch(rb"ITEM NUMBER1 Time:[ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\.m\.", lines[1]), lines
        expected = [t.encode("cp437") for t in fields] + [b"0"]
        assert lines[2:-1] == expected, lines
        accounts = open(os.path.join(work, "ACCOUNTS.KES"), "rb").read()
        assert accounts == b" 0.0000000000E+00\r\n 5.0000000000E-01\r\n", accounts
        config = open(os.path.join(work, "KESBO.CFG"), "rb").read().split(b"\r\n")
        assert config[2] == b"C:" and config[3].startswith(b"PBKDF2-SHA256:100000:"), config
        print("ok")
    finally:
        tmux("kill-server", check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
