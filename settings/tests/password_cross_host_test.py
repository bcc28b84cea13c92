#!/usr/bin/env python3
"""A stored password moves between hosts unchanged: a form made by the program (on Windows under
wine, or on Linux) checks with Python's own PBKDF2 here on Linux, and a form made here checks in
the program. Usage: password_cross_host_test.py [emulator] password_form."""
import hashlib
import os
import subprocess
import sys

PASSWORD = "Elvaston rally"


def run(*args):
    return subprocess.run(list(sys.argv[1:]) + list(args), capture_output=True, text=True, timeout=120)


def check_here(form, password):
    tag, count, salt, digest = form.split(":")
    assert tag == "PBKDF2-SHA256", form
    made = hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(salt), int(count))
    return made.hex() == digest


def main():
    stored = run("store", PASSWORD)
    assert stored.returncode == 0, stored.stderr
    form = stored.stdout.strip()
    assert check_here(form, PASSWORD), "the program's form does not check here: " + form
    assert not check_here(form, PASSWORD + "x"), "a wrong password checks here"

    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", PASSWORD.encode(), salt, 1000)
    here = "PBKDF2-SHA256:1000:" + salt.hex() + ":" + digest.hex()
    assert run("check", here, PASSWORD).returncode == 0, "a form made here does not check in the program"
    assert run("check", here, "elvaston rally").returncode == 1, "the program accepts a wrong password"
    print("ok")


if __name__ == "__main__":
    main()
