"""A local time pinned for the Windows programs a test starts under wine: a TZ whose offset puts
the local time of this moment at a chosen hour, minute and second (wine takes its time zone from
TZ), and the texts the programs write for the moments of a window of the test's own, so a test
checks the exact text at any hour, date and time zone it runs in."""
import time

# Midnight's hour, a morning hour without padding, noon's hour, the first padded afternoon hour,
# and the last seconds of the day: the hours every time-bearing test runs over.
CASES = {
    "MidnightHour": (0, 5, 9),
    "NineAm": (9, 30, 0),
    "NoonHour": (12, 15, 0),
    "OnePm": (13, 7, 45),
    "LastSecondsOfTheDay": (23, 59, 55),
}

DAY = 24 * 3600
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def time_text(hour, minute, second):
    """The programs' 12-hour time: hours 0 ("12") to 11 unpadded with " a.m."; noon's hour "12"
    and the hours after it less 12, padded to two characters, with " p.m."."""
    if hour < 12:
        return "%d:%02d:%02d a.m." % (12 if hour == 0 else hour, minute, second)
    return "%2d:%02d:%02d p.m." % (12 if hour == 12 else hour - 12, minute, second)


class PinnedClock:
    def __init__(self, case):
        hour, minute, second = CASES[case]
        offset = (hour * 3600 + minute * 60 + second - int(time.time())) % DAY
        self.offset = offset - DAY if offset > DAY // 2 else offset

    def tz(self):
        """POSIX counts the offset west of UTC."""
        west = -self.offset
        size = abs(west)
        return "PIN%s%d:%02d:%02d" % ("-" if west < 0 else "+", size // 3600, size // 60 % 60, size % 60)

    def local(self, moment):
        return time.gmtime(int(moment) + self.offset)

    def time_text(self, moment):
        t = self.local(moment)
        return time_text(t.tm_hour, t.tm_min, t.tm_sec)

    def long_date(self, moment):
        """"Saturday December 21, 1991"."""
        t = self.local(moment)
        return "%s %s %d, %d" % (DAYS[t.tm_wday], MONTHS[t.tm_mon - 1], t.tm_mday, t.tm_year)

    def between(self, start, end, text):
        """Every text(moment) from start to end, both included, in whole seconds."""
        return {text(moment) for moment in range(int(start), int(end) + 1)}
