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
        """Runs `command` (a shell line) in a new pane; the pane stays when it ends. The shell
        of the pane writes the command's exit status to a file of its own: tmux 3.3 now and then
        never reaps a pane's ended program, so its own exit status cannot be relied on."""
        settings = []
        for name, value in env.items():
            settings += ["-e", "%s=%s" % (name, value)]
        os.makedirs(self.status_dir(), exist_ok=True)
        self.status_file = os.path.join(self.status_dir(), self.name)
        line = "( %s ); echo $? > '%s.new' && mv '%s.new' '%s'" % (command, self.status_file, self.status_file,
                                                                self.status_file)
        # The pane must stay from the start: a program that ends at once would otherwise take its
        # session along before the option is set.
        self.tmux("set-option", "-g", "remain-on-exit", "on", ";",
                  "new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height), *settings, line)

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
        """The command's exit status once it has ended (128 + N when a signal N ended it), else
        ""; "gone" when the pane went without one."""
        if not hasattr(self, "status_file"):
            return ""
        try:
            with open(self.status_file) as status:
                return status.read().strip()
        except FileNotFoundError:
            pass
        shown = self.tmux("display-message", "-p", "-t", self.name, "#{pane_dead}", check=False)
        if shown.returncode != 0:
            return "gone"
        return ""

    def wait_for_exit(self, seconds=240):
        self.wait_until(lambda: self.exit_status() != "", "the program to end", seconds)
        return self.exit_status()

    def status_dir(self):
        """Where the shells of this tmux server's panes leave their exit statuses."""
        return os.path.join(tempfile.gettempdir(), "wine-pane-" + self.socket)

    def close(self):
        """Ends the tmux server, with every pane on it."""
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.status_dir(), ignore_errors=True)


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
