#!/usr/bin/env python3
"""The Windows zip installed as an operator installs it, under wine in a tmux pane: the zip is
unpacked into a folder, INSTALL.EXE is started from there (so that folder is drive A) in a
console of 80 x 25 and installs onto wine's real drive C:, into a folder of a fresh name. Every
copy line and its bar is checked in the whole output, the lines that scrolled away included.
Then the installation is checked on disk -- directories, the six copied files byte for byte
against the zip, the expanded archives, KESBO.CFG line by line, its stored password checked by the
program -- and KESBO.EXE is started in it to its About box and ended by Alt-X. Last, the zip's
own KESBO.EXE is started in a fresh folder on drive C and registers an item: a fresh
configuration keeps its files in that folder, none in the root of drive C. The zip's README.TXT
is code page 437 text with CR LF. Every wait is for a condition, with a deadline.
STAGE holds the files the build put into each archive (STAGE/HANDBK.EXE/..., STAGE/SAMPLS.EXE/...).
Usage: install_from_zip_test.py WINE ZIP PASSWORD_FORM.EXE DEFAULT_PASSWORD STAGE"""
import os
import shutil
import subprocess
import sys
import zipfile

import wine_pane

WINE, ZIP, PASSWORD_FORM, DEFAULT_PASSWORD, STAGE = sys.argv[1:6]
DISK = ["INSTALL.EXE", "KESBO.EXE", "LEDGR.EXE", "WIPER.EXE", "FEEDBACK.FRM", "HANDBK.EXE", "SAMPLS.EXE",
        "README.TXT", "LICENSE.TXT"]
FULL_BLOCK = "\u2588"
# Where the installer puts each file of the disk, below the installation directory.
COPIED = [("KESBO.EXE", ""), ("HANDBK.EXE", "DOCS"), ("WIPER.EXE", ""), ("SAMPLS.EXE", "DATA"),
          ("LEDGR.EXE", ""), ("FEEDBACK.FRM", "DATA")]
# Where each archive expands, below the installation directory.
EXPANDED = [("HANDBK.EXE", "DOCS"), ("SAMPLS.EXE", "DATA")]
# Settings that would point the programs elsewhere stay out of their environment.
CLEAN = ["env"] + ["-u" + name for name in ("KESBO_DRIVE_A", "KESBO_DRIVE_B", "KESBO_DRIVE_C",
                                             "KESBO_DEFAULT_PASSWORD", "KESBO_PRINTER")]


def start(pane, folder, program, height=25):
    pane.start("cd '%s' && exec %s %s '%s'" % (folder, " ".join(CLEAN), WINE, program), {"WINEDEBUG": "-all"},
               height=height)
    pane.tmux("set-option", "-t", pane.name, "history-limit", "5000")


def history(pane):
    """Everything the pane showed, the lines that scrolled away included."""
    return pane.tmux("capture-pane", "-p", "-S", "-", "-t", pane.name).stdout


def answer(pane, prompt, text):
    pane.wait_for_text(prompt)
    if text:
        pane.type(text)
    pane.send("Enter")


def dos_lines(path):
    lines = open(path, "rb").read().split(b"\r\n")
    assert lines[-1] == b"", "%s: the last line has no CR LF: %r" % (path, lines)
    assert all(b"\n" not in line and b"\r" not in line for line in lines), lines
    return lines[:-1]


def check_screen(text, name):
    """The installer's own lines, in their order, and nothing that must not be there."""
    expected = ["KESBO, Installation Program", "DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):C:\\" + name,
                "SOURCE DRIVE (A/B):A", "Installing KESBO"]
    # Every copy line, each under the bar of the one before: the bars fill whole lines, and a
    # console that wrapped by itself would draw the next bar over the next file's line.
    expected += ["Copying " + file for file in ("KESBO.EXE", "HANDBK.EXE", "WIPER.EXE", "SAMPLS.EXE",
                                                "LEDGR.EXE", "FEEDBACK.FRM")]
    expected += ["HANDBK.EXE: expanding into C:\\%s\\DOCS" % name, "HANDBOOK.TXT",
                 "SAMPLS.EXE: expanding into C:\\%s\\DATA" % name, "SAMPLES\\README.TXT",
                 "Creating Configuration File", "Organisers Name: G. Organiser", "Rally Name: Oldtown Rally",
                 " Commission Percentage set to 10%", " Commission Break set to \u00a310",
                 " Password set to the default password", " Charge per item set to \u00a30.50",
                 " Use Printer = No", " Use Configure to change these settings", "Finished.."]
    at = 0
    for line in expected:
        found = text.find(line, at)
        assert found >= 0, "missing or out of order: %r\n%s" % (line, text)
        at = found + len(line)
    for wrong in ("Cannot expand", "ERROR", DEFAULT_PASSWORD):
        assert wrong not in text, "%r on the screen\n%s" % (wrong, text)


def bar_length(size):
    """The filled bar of a copy: a block per whole kilobyte, capped at 255; one for a file
    under a kilobyte."""
    return min(255, size // 1024) if size >= 1024 else (1 if size else 0)


def check_copy_lines(text, disk):
    """Each copy line, in order, and below it its filled bar and nothing else: whole lines of
    80 full blocks, then the rest, as long as the bar should be. A stray character, a block of
    the wrong shade, a blank line or a line out of order fails."""
    lines = text.splitlines()
    at = lines.index("Installing KESBO") + 1
    for file in ("KESBO.EXE", "HANDBK.EXE", "WIPER.EXE", "SAMPLS.EXE", "LEDGR.EXE", "FEEDBACK.FRM"):
        assert lines[at].rstrip() == "Copying " + file, "expected the line of %s at %d:\n%s" % (
            file, at, "\n".join(lines[at - 3:at + 3]))
        at += 1
        want = bar_length(os.path.getsize(os.path.join(disk, file)))
        shown = ""
        while want - len(shown) > 0:
            row = lines[at].rstrip()
            assert row == FULL_BLOCK * len(row) and row, "%s: a bar line with other characters: %r" % (file, row)
            assert len(row) == min(80, want - len(shown)), "%s: a bar line of %d blocks, %d of %d shown:\n%s" % (
                file, len(row), len(shown), want, "\n".join(lines[at - 3:at + 3]))
            shown += row
            at += 1
        assert len(shown) == want, (file, len(shown), want)


def check_readme(disk):
    """README.TXT as DOS reads it, saying what drive A is."""
    lines = dos_lines(os.path.join(disk, "README.TXT"))
    text = b"\r\n".join(lines).decode("cp437")
    for needed in ("SOURCE DRIVE A is the folder INSTALL.EXE lies in", "INSTALL.EXE", "KESBO.EXE", "LEDGR.EXE",
                   "WIPER.EXE", "KESBO_PRINTER", "cd /d C:\\KESBO", "Copyright (c) 2026 The KESBO authors"):
        assert needed in text, "README.TXT does not say %r" % needed
    assert all(len(line) <= 80 for line in lines), "README.TXT has a line wider than the console"
    licence = b"\r\n".join(dos_lines(os.path.join(disk, "LICENSE.TXT"))).decode("cp437")
    assert "MIT License" in licence and "Copyright (c) 2026 The KESBO authors" in licence, licence


def check_fresh_start(socket, drive_c, name):
    """The zip's KESBO.EXE started in a fresh folder on drive C, as an operator who types
    KESBO in the wrong folder does: its item directory "C:" is that folder, so the item and its
    lock file are there, and the root of drive C gets neither."""
    folder = os.path.join(drive_c, name + "F")
    os.mkdir(folder)
    root_before = set(os.listdir(drive_c))
    try:
        pane = wine_pane.Pane(socket, "fresh")
        start(pane, folder, os.path.join(folder, "..", name, "KESBO.EXE"))
        pane.wait_for_text("Version 2")
        pane.send("Enter")
        pane.wait_until(lambda: "Version 2" not in pane.screen(), "the About box to close")
        pane.send("M-F1")
        pane.wait_for_text(" Item [1] ")
        for text in ["J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101", "150", "120"]:
            pane.send("Tab")
            pane.type(text)
        pane.wait_for_text("FT-101")
        pane.send("Enter")
        item = os.path.join(folder, "ITEM1.INF")
        pane.wait_until(lambda: os.path.exists(item), "ITEM1.INF in the folder it was started in")
        pane.send("M-x")
        assert pane.wait_for_exit() == "0", "the fresh KESBO.EXE's exit status " + pane.exit_status()
        config = dos_lines(os.path.join(folder, "KESBO.CFG"))
        assert config[2] == b"C:", config
        new_in_root = set(os.listdir(drive_c)) - root_before
        assert not new_in_root, "written in the root of drive C: %s" % sorted(new_in_root)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_installation(disk, installed, name):
    for sub in ("", "DOCS", "DATA"):
        assert os.path.isdir(os.path.join(installed, sub)), sub
    for disk_name, sub in COPIED:
        copy = open(os.path.join(installed, sub, disk_name), "rb").read()
        assert copy == open(os.path.join(disk, disk_name), "rb").read(), disk_name + " differs from the zip's"
    for archive, sub in EXPANDED:
        staged = os.path.join(STAGE, archive)
        files = [os.path.relpath(os.path.join(d, f), staged) for d, _, names in os.walk(staged) for f in names]
        assert files, staged
        for file in files:
            expanded = os.path.join(installed, sub, file)
            assert os.path.isfile(expanded), "%s did not expand %s" % (archive, file)
            assert open(expanded, "rb").read() == open(os.path.join(staged, file), "rb").read(), file
    assert os.path.isfile(os.path.join(installed, "DOCS", "HANDBOOK.TXT"))
    assert os.path.isfile(os.path.join(installed, "DATA", "SAMPLES", "README.TXT"))
    config = dos_lines(os.path.join(installed, "KESBO.CFG"))
    assert len(config) == 8, config
    want = [b"G. Organiser", b"Oldtown Rally", ("C:\\%s\\DATA" % name).encode()]
    assert config[:3] == want, (config, want)
    assert config[4:] == [b"1", b"10", b"0.5", b"10"], config
    form = config[3].decode("ascii")
    check = subprocess.run(CLEAN + [WINE, PASSWORD_FORM, "check", form, DEFAULT_PASSWORD], timeout=120)
    assert check.returncode == 0, "the stored password does not check (exit %d): %s" % (check.returncode, form)
    wrong = subprocess.run(CLEAN + [WINE, PASSWORD_FORM, "check", form, DEFAULT_PASSWORD + "x"], timeout=120)
    assert wrong.returncode == 1, "a wrong password checks against " + form


def main():
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    drive_c = os.path.join(prefix, "drive_c")
    assert os.path.isdir(drive_c), drive_c
    name = "KZIP%d" % os.getpid()
    installed = os.path.join(drive_c, name)
    assert not os.path.exists(installed), installed
    with wine_pane.scratch("kesbo-wine-zip") as (scratch, installer):
        try:
            disk = os.path.join(scratch, "disk")
            with zipfile.ZipFile(ZIP) as archive:
                assert sorted(archive.namelist()) == sorted(DISK), archive.namelist()
                archive.extractall(disk)

            check_readme(disk)
            # The console of a PC: 80 x 25. What scrolls away is still in the pane's history.
            start(installer, disk, os.path.join(disk, "INSTALL.EXE"), height=25)
            answer(installer, "DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):", "C:\\" + name)
            installer.wait_for_text("SOURCE DRIVE (A/B):")
            installer.type("a")
            answer(installer, "Organisers Name:", "G. Organiser")
            answer(installer, "Rally Name:", "Oldtown Rally")
            installer.wait_for_text("Finished..")
            check_screen(history(installer), name)
            check_copy_lines(history(installer), disk)
            installer.send("Enter")
            assert installer.wait_for_exit() == "0", "the installer's exit status " + installer.exit_status()
            # (The screen was cleared for it: it is the last line of the whole history.)
            ending = [line for line in history(installer).splitlines() if line.strip()]
            assert "Type KESBO to begin." in ending[-2:], ending[-5:]
            # Where to go first, as the console is still in the unzipped folder.
            assert 'cd /d "C:\\%s"' % name in "\n".join(ending[-4:]), ending[-5:]
            check_installation(disk, installed, name)

            kesbo = wine_pane.Pane(installer.socket, "kesbo")
            start(kesbo, installed, os.path.join(installed, "KESBO.EXE"))
            kesbo.wait_for_text("Version 2")
            kesbo.send("Enter")
            kesbo.wait_until(lambda: "Version 2" not in kesbo.screen(), "the About box to close")
            kesbo.send("M-x")
            assert kesbo.wait_for_exit() == "0", "KESBO.EXE's exit status " + kesbo.exit_status()
            check_fresh_start(installer.socket, drive_c, name)
            print("ok")
        finally:
            shutil.rmtree(installed, ignore_errors=True)


if __name__ == "__main__":
    main()
