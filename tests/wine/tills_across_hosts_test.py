#!/usr/bin/env python3
"""A Linux till and a Windows till on one directory exclude each other, as over a share: the
Linux other_till and the Windows one under wine (whose locks are the Unix file's record locks)
each take the lock the other holds, on the lock file KESBO.LCK and on ACCOUNTS.KES, and get it
once the holder has let go or been killed; a till running on either host keeps the other
host's WIPER out. Every wait is for a line, with a deadline.
Usage: tills_across_hosts_test.py LINUX_TILL WINE WINDOWS_TILL"""
import os
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LINUX_TILL, WINE, WINDOWS_TILL = sys.argv[1], sys.argv[2], sys.argv[3]


class Till:
    """One other_till process: orders on its standard input, reports on its standard output."""

    def __init__(self, host, *arguments):
        self.host = host
        command = [LINUX_TILL] if host == "linux" else [WINE, WINDOWS_TILL]
        self.process = subprocess.Popen(command + list(arguments), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=dict(os.environ, WINEDEBUG="-all"))
        self.pending = b""

    def next_line(self, seconds=60):
        deadline = time.monotonic() + seconds
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            while b"\n" not in self.pending:
                left = deadline - time.monotonic()
                if left <= 0 or not selector.select(left):
                    return ""
                chunk = os.read(self.process.stdout.fileno(), 512)
                if not chunk:
                    return ""
                self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode().rstrip("\r")

    def order(self, text):
        self.process.stdin.write((text + "\n").encode())
        self.process.stdin.flush()

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def finish(self):
        if self.process.poll() is None:
            self.process.stdin.close()
        return self.process.wait(timeout=60)


def path_for(host, path):
    return path if host == "linux" else "Z:" + path.replace("/", "\\")


def expect(what, got, wanted):
    if got != wanted:
        raise AssertionError("%s: %r, wanted %r" % (what, got, wanted))


def one_case(directory, kind, name, holder_host, ending):
    other_host = "windows" if holder_host == "linux" else "linux"
    path = os.path.join(directory, name)
    where = "%s %s held by the %s till, which %s" % (kind, name, holder_host, ending)
    holder = Till(holder_host, "hold", kind, path_for(holder_host, path))
    expect(where + ": the holder", holder.next_line(), "locked")
    trier = Till(other_host, "try", kind, path_for(other_host, path))
    expect(where + ": the other till", trier.next_line(), "busy")
    trier.finish()
    if ending == "releases it":
        holder.order("release")
        expect(where + ": the holder", holder.next_line(), "released")
    else:
        holder.kill()
    # wine gives up a dead process's locks a moment later: the next till waits for the lock.
    taker = Till(other_host, "hold", kind, path_for(other_host, path))
    expect(where + ": afterwards the other till", taker.next_line(), "locked")
    taker.finish()
    holder.finish()


def running_case(directory, holder_host):
    """A till running on one host keeps out the other host's WIPER (which wants KESBO.LCK's
    running byte alone), but not the other host's operations."""
    other_host = "windows" if holder_host == "linux" else "linux"
    path = os.path.join(directory, "KESBO.LCK")
    where = "a till running on %s" % holder_host
    holder = Till(holder_host, "hold", "running", path_for(holder_host, path))
    expect(where, holder.next_line(), "locked")
    for kind, wanted in (("alone", "busy"), ("lock", "locked")):
        trier = Till(other_host, "try", kind, path_for(other_host, path))
        expect(where + ": the %s lock on %s" % (kind, other_host), trier.next_line(), wanted)
        trier.finish()
    holder.kill()
    taker = Till(other_host, "hold", "alone", path_for(other_host, path))
    expect(where + ", once it is gone: the alone lock", taker.next_line(), "locked")
    taker.finish()
    holder.finish()


def main():
    directory = tempfile.mkdtemp(prefix="kesbo-tills-")
    try:
        with open(os.path.join(directory, "ACCOUNTS.KES"), "wb") as accounts:
            accounts.write(b"0\r\n0\r\n")
        for kind, name in (("lock", "KESBO.LCK"), ("data", "ACCOUNTS.KES")):
            for holder_host in ("linux", "windows"):
                for ending in ("releases it", "is killed"):
                    one_case(directory, kind, name, holder_host, ending)
        for holder_host in ("linux", "windows"):
            running_case(directory, holder_host)
        with open(os.path.join(directory, "ACCOUNTS.KES"), "rb") as accounts:
            expect("the accounts", accounts.read(), b"0\r\n0\r\n")
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    print("tills on both hosts exclude each other")


if __name__ == "__main__":
    main()
