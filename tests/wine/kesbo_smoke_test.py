#!/usr/bin/env python3
"""KESBO.EXE under wine in a tmux pane: it starts to its About box, registers an item through
the New Item dialog and exits by Alt-X; the item file, the accounts and the configuration are
checked byte for byte where they can be, the time of the item file with the local clock pinned
at the hour CLOCK names (pinned_clock.CASES). Every wait is for a condition, with a deadline.
Usage: kesbo_smoke_test.py WINE KESBO.EXE CLOCK"""
import os
import sys
import time

from pinned_clock import PinnedClock
from wine_pane import scratch

WINE, PROGRAM, CLOCK = sys.argv[1], sys.argv[2], sys.argv[3]


def main():
    with scratch("kesbo-wine") as (work, pane):
        drive = os.path.join(work, "C")
        os.mkdir(drive)
        clock = PinnedClock(CLOCK)
        started = time.time()
        pane.start("cd %s && exec %s %s" % (work, WINE, PROGRAM),
                   {"KESBO_DRIVE_C": "Z:" + drive.replace("/", "\\"), "WINEDEBUG": "-all", "TZ": clock.tz()})
        pane.wait_for_text("Version 2")
        pane.send("Enter")
        pane.wait_until(lambda: "Version 2" not in pane.screen(), "the About box to close")
        pane.send("M-F1")
        pane.wait_for_text(" Item [1] ")
        fields = ["J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 \u00a320 spares", "150", "120"]
        for text in fields:
            pane.send("Tab")
            pane.type(text)
        pane.wait_for_text("FT-101 \u00a320 spares")  # box drawing and the pound sign come through
        pane.send("Enter")
        item = os.path.join(drive, "ITEM1.INF")
        pane.wait_until(lambda: os.path.exists(item), "ITEM1.INF")
        written = time.time()
        pane.send("M-x")
        status = pane.wait_for_exit()
        assert status == "0", "exit status " + status

        lines = open(item, "rb").read().split(b"\r\n")
        assert lines[-1] == b"", lines
        assert lines[0] == b"Bring and Buy at Unknown", lines
        times = clock.between(started, written, lambda at: "ITEM NUMBER1 Time:" + clock.time_text(at))
        assert lines[1].decode("cp437") in times, (lines[1], sorted(times))
        expected = [t.encode("cp437") for t in fields] + [b"0"]
        assert lines[2:-1] == expected, lines
        accounts = open(os.path.join(work, "ACCOUNTS.KES"), "rb").read()
        assert accounts == b" 0.0000000000E+00\r\n 5.0000000000E-01\r\n", accounts
        config = open(os.path.join(work, "KESBO.CFG"), "rb").read().split(b"\r\n")
        assert config[2] == b"C:" and config[3].startswith(b"PBKDF2-SHA256:100000:"), config
        print("ok")


if __name__ == "__main__":
    main()
