"""A Windows console program under wine in a tmux pane of its own: started with its
environment, driven by keys, read back from the screen, and waited for with deadlines (never
by sleeping a fixed time). Shared by the smoke tests of the Windows programs."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time


class Pane:
    def __init__(self, socket, name="smoke"):
        self.socket = socket
        self.name = name

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True, text=True,
                              check=check)

    def start(self, command, env, width=80, height=25):
        """Runs `command` (a shell line) in a new pane; the pane stays when it ends."""
        settings = []
        for name, value in env.items():
            settings += ["-e", "%s=%s" % (name, value)]
        # The pane must stay from the start: a program that ends at once would otherwise take its
        # session along before the option is set, and nothing would be left to ask its status.
        self.tmux("set-option", "-g", "remain-on-exit", "on", ";",
                  "new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height), *settings, command)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.name).stdout

    def send(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def wait_until(self, condition, what, seconds=120):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what + "\n" + self.screen())

    def wait_for_text(self, text, seconds=120):
        """Fails at once when the program ends without showing the text."""
        def shown():
            if text in self.screen():
                return True
            if self.exit_status() != "" and text not in self.screen():
                raise AssertionError("the program ended (status %s) without showing %r\n%s"
                                     % (self.exit_status(), text, self.screen()))
            return False
        self.wait_until(shown, repr(text), seconds)

    def exit_status(self):
        """The program's exit status once it has ended, else "". A program killed by a signal
        reads as "signal N", and a pane that is gone as "gone", so a wait never outlasts it."""
        shown = self.tmux("display-message", "-p", "-t", self.name,
                          "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}", check=False)
        if shown.returncode != 0:
            return "gone"
        dead, status, signal = (shown.stdout.strip().split(":") + ["", ""])[:3]
        if dead != "1":
            return ""
        return status if status else "signal " + (signal or "?")

    def wait_for_exit(self, seconds=240):
        self.wait_until(lambda: self.exit_status() != "", "the program to end", seconds)
        return self.exit_status()

    def close(self):
        self.tmux("kill-server", check=False)


@contextlib.contextmanager
def scratch(prefix):
    """A fresh directory and a pane on a tmux server of its own; both gone afterwards."""
    work = tempfile.mkdtemp(prefix=prefix + "-")
    pane = Pane("%s-%d" % (prefix, os.getpid()))
    try:
        yield work, pane
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)
