#!/usr/bin/env python3
"""KESBO.EXE under wine in a tmux pane over settings and accounts files that are links (of the
Unix file system, which wine shows as plain files) into another directory: Configure, Printer
and New Item write through them, and so does Alt-X; every link is still a link afterwards and
its target holds the new content. Every wait is for a condition, with a deadline.
Usage: files_links_test.py WINE KESBO.EXE"""
import os
import sys

from wine_pane import scratch

WINE, PROGRAM = sys.argv[1], sys.argv[2]

LINKS = {"KESBO.CFG": "kesbo.cfg", "PRINTER.CFG": "printer.cfg", "ACCOUNTS.KES": "accounts.kes"}


def main():
    with scratch("kesbo-wine-links") as (work, pane):
        stall = os.path.join(work, "stall")
        elsewhere = os.path.join(work, "elsewhere")
        os.mkdir(stall)
        os.mkdir(elsewhere)
        contents = {
            "kesbo.cfg": b"G3ABC\r\nDayton\r\nC:\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n",
            "printer.cfg": b"0\r\n0\r\n",
            "accounts.kes": b"0\r\n0\r\n",
        }
        for name, target in LINKS.items():
            with open(os.path.join(elsewhere, target), "wb") as f:
                f.write(contents[target])
            os.symlink(os.path.join(elsewhere, target), os.path.join(stall, name))

        def target(name):
            with open(os.path.join(elsewhere, LINKS[name]), "rb") as f:
                return f.read()

        def links_stand():
            for name, to in LINKS.items():
                path = os.path.join(stall, name)
                assert os.path.islink(path), name + " is no longer a link"
                assert os.readlink(path) == os.path.join(elsewhere, to), name
            assert sorted(os.listdir(elsewhere)) == sorted(LINKS.values()), os.listdir(elsewhere)

        pane.start("cd %s && exec %s %s" % (stall, WINE, PROGRAM),
                   {"KESBO_DRIVE_C": "Z:" + stall.replace("/", "\\"), "WINEDEBUG": "-all",
                    "KESBO_PRINTER": "Z:" + os.path.join(work, "lpt1.txt").replace("/", "\\")})
        pane.wait_for_text("Version 2")
        pane.send("Enter")
        pane.wait_until(lambda: "Version 2" not in pane.screen(), "the About box to close")

        pane.send("M-f")
        pane.wait_for_text(" Configure KESBO ")
        pane.send("Enter")
        pane.wait_until(lambda: target("KESBO.CFG").split(b"\r\n")[3].startswith(b"PBKDF2-SHA256:"),
                        "KESBO.CFG through its link")
        links_stand()

        pane.send("M-r")
        pane.wait_for_text(" Configure Printer ")
        pane.send("M-m")
        pane.type("3")
        pane.send("Enter")
        pane.wait_until(lambda: target("PRINTER.CFG") == b"0\r\n3\r\n", "PRINTER.CFG through its link")
        links_stand()

        pane.send("M-F1")
        pane.wait_for_text(" Item [1] ")
        pane.send("Enter")
        pane.wait_until(lambda: target("ACCOUNTS.KES") == b" 0.0000000000E+00\r\n 5.0000000000E-01\r\n",
                        "ACCOUNTS.KES through its link")
        links_stand()

        config = target("KESBO.CFG")
        pane.send("M-x")
        status = pane.wait_for_exit()
        assert status == "0", "exit status " + status
        links_stand()
        assert target("KESBO.CFG").split(b"\r\n")[3] == config.split(b"\r\n")[3]
        assert os.path.exists(os.path.join(stall, "ITEM1.INF"))
        print("ok")


if __name__ == "__main__":
    main()
