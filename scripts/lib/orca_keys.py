#!/usr/bin/python3
"""What became of each key while Orca ran: Qt's bridge holds a key the window gets and asks the
registry whether a screen reader takes it (NotifyListenersSync), waiting 100 ms at most before it
hands the key on and logs "keyEventError ... NoReply". Read from dbus-monitor's log of the
session's accessibility bus, Orca's debug log and the app's log (scripts/orca-check.sh writes them
with QIYU_ORCA_KEYS set):

    orca_keys.py MONITOR_LOG ORCA_LOG APP_LOG

Prints how many presses and releases were answered after 100 ms, whether Orca took any key for
itself, the time from a press to what Orca said next (its first words that are no key's echo,
before the next press) for presses answered in time and late, and for each late press when Orca
answered and when it spoke. A survey: it judges nothing."""

import datetime
import re
import statistics
import sys

from orca_speech import _SPEECH, _seconds

_HEAD = re.compile(r"^(method call|method return|error) time=([\d.]+) sender=(\S+) -> destination=(\S+) "
                   r"(?:error_name=\S+ )?(?:serial=(\d+))?\s*(?:reply_serial=(\d+))?(?:.*member=(\w+))?")
LIMIT = 0.1  # Qt 6.4's bridge waits this long for the registry's answer


def key_calls(log):
    """The app's NotifyListenersSync calls in order: time, kind ("0" press, "1" release), the key's
    text, when the answer came (None if never) and whether it said the key was taken."""
    calls, current, answered = {}, None, None
    for line in open(log, encoding="utf-8", errors="replace"):
        m = _HEAD.match(line)
        if m:
            kind, t, sender, destination, serial, reply_serial, member = m.groups()
            current = answered = None
            if kind == "method call" and member == "NotifyListenersSync":
                current = calls[(sender, serial)] = {"t": float(t), "kind": None, "text": "", "answer": None, "taken": None}
            elif kind != "method call":
                call = calls.get((destination, reply_serial))
                if call is not None and call["answer"] is None:
                    call["answer"] = float(t)
                    answered = call
            continue
        words = line.split()
        if current is not None and words:
            if current["kind"] is None and words[0] in ("uint32", "int32"):
                current["kind"] = words[-1]
            elif words[0] == "string" and not current["text"]:
                current["text"] = line.strip()[8:-1]
        elif answered is not None and words[:1] == ["boolean"]:
            answered["taken"] = words[-1] == "true"
    return sorted(calls.values(), key=lambda c: c["t"])


def time_of_day(epoch):
    d = datetime.datetime.fromtimestamp(epoch)
    return d.hour * 3600 + d.minute * 60 + d.second + d.microsecond / 1e6


def late(call):
    return call["answer"] is None or call["answer"] - call["t"] > LIMIT


def main():
    monitor, orca_log, app_log = sys.argv[1:4]
    calls = key_calls(monitor)
    speech = []
    for line in open(orca_log, encoding="utf-8", errors="replace"):
        m = _SPEECH.match(line.rstrip("\n"))
        if m:
            speech.append((_seconds(*m.groups()[:4]), m.group(5)))
    errors = sum(1 for line in open(app_log, encoding="utf-8", errors="replace") if "keyEventError" in line)
    presses = [c for c in calls if c["kind"] == "0"]
    releases = [c for c in calls if c["kind"] == "1"]
    print("keys: %d presses (%d answered after %d ms), %d releases (%d after %d ms); the app logged %d keyEventError lines"
          % (len(presses), sum(map(late, presses)), LIMIT * 1000, len(releases), sum(map(late, releases)),
             LIMIT * 1000, errors))
    print("keys Orca took for itself: %d (of them answered late, so the app had them too: %d)"
          % (sum(1 for c in calls if c["taken"]), sum(1 for c in calls if c["taken"] and late(c))))
    delays = {False: [], True: []}
    rows = []
    for i, press in enumerate(presses):
        start = time_of_day(press["t"])
        end = time_of_day(presses[i + 1]["t"]) if i + 1 < len(presses) else float("inf")
        said = next(((t, text) for t, text in speech if start < t < end and not text.endswith(" ")), None)
        if said:
            delays[late(press)].append((said[0] - start) * 1000)
        if late(press):
            rows.append("  late %-8s Qt handed it on at %d ms; Orca answered at %s, spoke at %s"
                        % (press["text"] or "?", LIMIT * 1000,
                           "%.0f ms" % ((press["answer"] - press["t"]) * 1000) if press["answer"] else "never",
                           "%.0f ms (%s)" % ((said[0] - start) * 1000, said[1][:30]) if said else "-"))
    for is_late, values in ((False, delays[False]), (True, delays[True])):
        if values:
            values.sort()
            print("press to Orca's next words, %s: %d presses, median %.0f ms, 90th %.0f ms, most %.0f ms"
                  % ("answered late" if is_late else "answered in time", len(values), statistics.median(values),
                     values[int(len(values) * 0.9)], values[-1]))
    print("\n".join(rows))


if __name__ == "__main__":
    main()
