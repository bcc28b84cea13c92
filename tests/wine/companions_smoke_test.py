#!/usr/bin/env python3
"""LEDGR.EXE and WIPER.EXE under wine, on a small rally's installation (drive C is the
installation directory, the item files in C:\\DATA).
  ledgr: LEDGR.EXE in a tmux pane settles the rally; LEDGER.TXT is checked byte for byte, the
         time it was made too, at each hour of pinned_clock.CASES.
  wiper: LEDGR.EXE settles the rally first; WIPER.EXE in a tmux pane is stopped by Ctrl+C at
         the password, changing nothing, then given the password (shown as asterisks only) and
         the word WIPE; every record file is then in the new
         archive byte for byte with the old accounts, ACCOUNTS.KES holds 0 and 0, and the
         other files stay.
Every wait is for a condition, with a deadline.
Usage: companions_smoke_test.py ledgr|wiper WINE LEDGR.EXE WIPER.EXE"""
import os
import re
import subprocess
import sys
import time

from pinned_clock import CASES, PinnedClock
from wine_pane import Pane, scratch


def dos(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


OLD_ACCOUNTS = dos([" 5.0000000000E+00", " 2.0000000000E+00"])


def item(number, owner, what):
    return dos(["Bring and Buy at Dayton", "ITEM NUMBER%s Time: 9:00:00 a.m." % number, owner, "1 High St",
                "0123", "G4XYZ", what, "60", "40", "0"])


# Two items sold, one reclaimed, one still on sale; the password "secret".
RECORDS = {
    "ITEM1.INF": item("1", "J. Smith", "FT-101"),
    "ITEM2.INF": item("2", "J. Smith", "Power supply"),
    "ITEM3.INF": item("3", "M. Jones", "Microphone \u00a35 off"),
    "ITEM4.INF": item("4", "M. Jones", "Key"),
    "SOLD1.INF": dos(["Bring and Buy at Dayton", "ITEM NUMBER1", "B", "T", "A", "50"]),
    "SOLD2.INF": dos(["Bring and Buy at Dayton", "ITEM NUMBER2", "B", "T", "A", "8"]),
    "REC3.INF": dos(["Reclaimed at 2:00:00 p.m."]),
}
CONFIG = dos(["G3ABC", "Dayton", "C:\\DATA", "secret", "1", "10", "0.5", "10"])
QUESTIONNAIRE = dos(["Questionnaire"])

LEDGER = [
    "LEDGER of the Bring and Buy at Dayton",
    "Organised by G3ABC",
    None,  # when it was made
    "Item files: C:\\DATA",
    "Accounts:   ACCOUNTS.KES",
    "Commission 10% of the whole price above \u00a310, charge \u00a30.5 per item registered",
    "Amounts in pounds (\u00a3).",
    "=" * 80,
    "",
    "Owner: J. Smith  G4XYZ",
    "   Item  Description              Status    Asking     Paid Commission      Due",
    "      1  FT-101                   sold          60    50.00       5.00    45.00",
    "      2  Power supply             sold          60     8.00       0.00     8.00",
    "         Total due to J. Smith  G4XYZ: \u00a353.00",
    "         Nothing to hand back.",
    "",
    "Owner: M. Jones  G4XYZ",
    "   Item  Description              Status    Asking     Paid Commission      Due",
    "      3  Microphone \u00a35 off        reclaimed     60",
    "      4  Key                      on sale       60",
    "         Total due to M. Jones  G4XYZ: \u00a30.00",
    "         To hand back: 4",
    "",
    "=" * 80,
    "Totals                                  Ledger      Accounts  Difference",
    "Prices paid (2 sold)                     58.00",
    "Balances due to owners                   53.00",
    "Commissions                               5.00          5.00",
    "Charges (4 items x \u00a30.50)                 2.00          2.00",
    "Commissions and charges                   7.00          7.00",
    "",
    "Items: 4 registered, 2 sold, 1 reclaimed, 1 still on sale.",
    "The accounts agree with the ledger.",
]
MADE = rb"Made [A-Z][a-z]+day [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4} at [ 0-9]?[0-9]:[0-9]{2}:[0-9]{2} [ap]\.m\."


def write_rally(work):
    os.mkdir(os.path.join(work, "DATA"))
    # KESBO.LCK: the tills' lock file, left as they leave it.
    files = {"KESBO.CFG": CONFIG, "PRINTER.CFG": dos(["0", "0"]), "ACCOUNTS.KES": OLD_ACCOUNTS,
             "DATA/FEEDBACK.FRM": QUESTIONNAIRE, "DATA/KESBO.LCK": b""}
    files.update({"DATA/" + name: data for name, data in RECORDS.items()})
    for name, data in files.items():
        with open(os.path.join(work, name), "wb") as out:
            out.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(root):
    """Every file below root with its bytes, by its path relative to root."""
    tree = {}
    for top, _, names in os.walk(root):
        for name in names:
            path = os.path.join(top, name)
            tree[os.path.relpath(path, root)] = read(path)
    return tree


def check_ledger(work, made=None):
    """made: every line "Made ..." may be, or None for any date and time."""
    lines = read(os.path.join(work, "LEDGER.TXT")).split(b"\r\n")
    assert lines[-1] == b"", lines
    lines = lines[:-1]
    assert len(lines) == len(LEDGER), lines
    for got, wanted in zip(lines, LEDGER):
        if wanted is None and made is None:
            assert re.fullmatch(MADE, got), got
        elif wanted is None:
            assert got.decode("cp437") in made, (got, sorted(made))
        else:
            assert got == wanted.encode("cp437"), (got, wanted)


def environment(work):
    return {"KESBO_DRIVE_C": "Z:" + work.replace("/", "\\"), "WINEDEBUG": "-all"}


def smoke_ledgr(wine, ledgr, work, pane):
    for case in CASES:
        clock = PinnedClock(case)
        started = time.time()
        run = Pane(pane.socket, "ledgr-" + case)
        run.start("cd %s && exec %s %s" % (work, wine, ledgr), dict(environment(work), TZ=clock.tz()), 100, 50)
        run.wait_for_text("The ledger is in LEDGER.TXT.")
        status = run.wait_for_exit()
        assert status == "0", "exit status " + status
        assert "Total due to J. Smith  G4XYZ: \u00a353.00" in run.screen(), run.screen()
        check_ledger(work, clock.between(started, time.time(), lambda at: "Made %s at %s" % (
            clock.long_date(at), clock.time_text(at))))


def smoke_wiper(wine, ledgr, wiper, work, pane):
    # The event is settled first, so the wiper finds the ledger newer than every record file.
    settled = subprocess.run([wine, ledgr], cwd=work, env=dict(os.environ, **environment(work)),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=240)
    assert settled.returncode == 0, settled
    check_ledger(work)
    ledger = read(os.path.join(work, "LEDGER.TXT"))

    # Stopped by Ctrl+C at the password: the line is ended for what comes next, nothing moved.
    before = snapshot(work)
    stopped = Pane(pane.socket, "stopped")
    stopped.start("cd %s && %s %s; echo after the wiper" % (work, wine, wiper), environment(work), 100, 30)
    stopped.wait_for_text("Password:")
    stopped.type("se")
    stopped.wait_for_text("Password: **")
    stopped.send("C-c")
    stopped.wait_for_exit()
    lines = stopped.screen().splitlines()
    assert "Password: **" in lines and "after the wiper" in lines, stopped.screen()
    assert snapshot(work) == before

    pane.start("cd %s && exec %s %s" % (work, wine, wiper), environment(work), 100, 30)
    pane.wait_for_text("Password:")  # the pane drops trailing blanks
    pane.type("secret")
    pane.wait_for_text("Password: ******")
    pane.send("Enter")
    pane.wait_for_text("Type WIPE to go ahead, anything else to stop:")
    screen = pane.screen()
    assert "secret" not in screen, screen
    assert "2 items are still on sale" not in screen and "1 item is still on sale" in screen, screen
    assert "LEDGER.TXT was written after the last change to the record files." in screen, screen
    pane.type("WIPE")
    pane.send("Enter")
    status = pane.wait_for_exit()
    screen = pane.screen()
    assert status == "0", "exit status " + status + "\n" + screen
    assert "The next item registered gets number 1." in screen, screen

    data = os.path.join(work, "DATA")
    archives = [name for name in os.listdir(data) if name.startswith("ARCHIVE-")]
    assert len(archives) == 1 and re.fullmatch(r"ARCHIVE-[0-9]{8}-[0-9]{6}", archives[0]), archives
    assert "7 record files moved to C:\\DATA\\%s." % archives[0] in screen, screen
    archive = os.path.join(data, archives[0])
    kept = {name: read(os.path.join(archive, name)) for name in os.listdir(archive)}
    assert kept == dict(RECORDS, **{"ACCOUNTS.KES": OLD_ACCOUNTS}), sorted(kept)
    assert sorted(os.listdir(data)) == sorted(["FEEDBACK.FRM", "KESBO.LCK", archives[0]]), os.listdir(data)
    assert read(os.path.join(data, "FEEDBACK.FRM")) == QUESTIONNAIRE
    assert read(os.path.join(work, "ACCOUNTS.KES")) == b"0\r\n0\r\n"
    assert read(os.path.join(work, "KESBO.CFG")) == CONFIG
    assert read(os.path.join(work, "LEDGER.TXT")) == ledger


def main():
    mode, wine, ledgr = sys.argv[1], sys.argv[2], sys.argv[3]
    with scratch("kesbo-wine-" + mode) as (work, pane):
        write_rally(work)
        if mode == "ledgr":
            smoke_ledgr(wine, ledgr, work, pane)
        else:
            smoke_wiper(wine, ledgr, sys.argv[4], work, pane)
        print("ok")


if __name__ == "__main__":
    main()
