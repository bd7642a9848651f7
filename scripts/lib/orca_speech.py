"""Hears the app as a blind reader does: through Orca, the desktop's screen reader, with keys sent
to the app's window on the X display (xdotool), and what Orca says read from its debug log
("SPEECH OUTPUT" lines, written by orca_run.py with its silent speech server).

Started by a script that sourced scripts/lib/orca-session.sh (the buses, the display, the stand-in
server, Orca and the app); it hands over the log, the app's process and the patience:

    orca = Orca(log, app_pid, patience)
    orca.focus_window()                        # the app's window takes the display's keys
    mark = orca.press("F10")                   # a key, and the place in the log before it
    said = orca.answer(mark, "the side menu")  # what Orca said of where the focus went
    orca.hear(mark, lambda t: "设置" in t)      # waits for an utterance since the mark
    orca.said(mark)                            # every utterance since the mark, in order

Every wait judges once what it waits for has happened, with the whole patience for the real
processes: an utterance in the log, Orca's focus moving (it logs where its focus is after each
event it handles, so a stop it moves to without a word is known as soon as Orca has handled it),
a window on the display. None is a pause that hopes."""

import datetime
import re
import subprocess
import time

# "12:00:01.000001 - SPEECH OUTPUT: 'text'" and after it, at times, the voice (" voice=x") and
# its settings ("{'established': ...}").
_SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?(?:\{.*\})?$")
# Where Orca's focus is after an event it handled: "… - EVENT MANAGER: locusOfFocus: [role | name] …".
# Orca moving its focus: "… - ORCA: Changing locusOfFocus from … to [role | name]. Notify: True".
_CHANGE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - ORCA: Changing locusOfFocus from .* to \[(.*?) \| (.*)\]\. Notify: ")
_LOCUS = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - EVENT MANAGER: locusOfFocus: \[(.*?) \| (.*)\] activeScript:")


def _seconds(h, m, s, us):
    return int(h) * 3600 + int(m) * 60 + int(s) + int(us) / 1e6


def clock(seconds):
    return "%02d:%02d:%06.3f" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)


def now():
    """The time of day on the clock Orca's log uses (seconds since midnight, local time)."""
    t = datetime.datetime.now()
    return t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6


class Utterance:
    """One thing Orca said: its text and the time of day Orca logged it."""

    def __init__(self, at, text, entry):
        self.at = at
        self.text = text
        self.entry = entry  # its place among all the log's entries

    def __repr__(self):
        return "%s %r" % (clock(self.at), self.text)


class Locus:
    """Where Orca's focus was after an event it handled: the object's role and name."""

    def __init__(self, at, role, name, entry):
        self.at = at
        self.role = role
        self.name = name
        self.entry = entry

    def __repr__(self):
        return "%s [%s | %s]" % (clock(self.at), self.role, self.name)


class Change(Locus):
    """Orca moving its focus to an object (the event that did so ends at the next Locus)."""


class Mark:
    """A place in Orca's log: the entries before it."""

    def __init__(self, entries, locus):
        self.entries = entries
        self.locus = locus  # Orca's focus then (a Locus, or None before any)


class Orca:
    def __init__(self, log, app_pid, patience=120.0):
        self.log = log
        self.app_pid = app_pid
        self.patience = max(60.0, float(patience))
        self.window = None
        self._entries = []  # Utterance and Locus, in the log's order
        self._offset = 0
        self._rest = b""
        self._queued = 0  # events of the app Orca queued, and those it has finished handling
        self._handled = 0

    # Reading the log as it grows.

    def _read(self):
        with open(self.log, "rb") as f:
            f.seek(self._offset)
            data = f.read()
        self._offset += len(data)
        data = self._rest + data
        lines = data.split(b"\n")
        self._rest = lines.pop()  # a line not yet whole
        for raw in lines:
            line = raw.decode("utf-8", errors="replace")
            if " - EVENT MANAGER: Queueing " in line:
                self._queued += 1
                continue
            if line.startswith("^^^^^ PROCESS OBJECT EVENT"):
                self._handled += 1
                continue
            m = _SPEECH.match(line)
            if m:
                self._entries.append(Utterance(_seconds(*m.groups()[:4]), m.group(5), len(self._entries)))
                continue
            m = _CHANGE.match(line)
            if m:
                self._entries.append(Change(_seconds(*m.groups()[:4]), m.group(5), m.group(6), len(self._entries)))
                continue
            m = _LOCUS.match(line)
            if m:
                self._entries.append(Locus(_seconds(*m.groups()[:4]), m.group(5), m.group(6), len(self._entries)))
        return self._entries

    def mark(self):
        entries = self._read()
        locus = next((e for e in reversed(entries) if isinstance(e, Locus)), None)
        return Mark(len(entries), locus)

    def said(self, since=None):
        return [e for e in self._read()[since.entries if since else 0:] if isinstance(e, Utterance)]

    def text(self, since=None):
        return " | ".join(u.text for u in self.said(since))

    def focus(self):
        """Where Orca's focus is now (a Locus), or None."""
        return next((e for e in reversed(self._read()) if isinstance(e, Locus)), None)

    def _alive(self):
        try:
            with open("/proc/%d/stat" % self.app_pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            state = "gone"
        if state in ("Z", "X", "gone"):
            raise RuntimeError("the app ended")

    def await_true(self, test, what, within=None):
        """Waits, with the patience (or `within` seconds, for a survey that names a silence after a
        grace), until test() gives something; that; raises when it never does."""
        end = time.monotonic() + (within or self.patience)
        while True:
            found = test()
            if found:
                return found
            if time.monotonic() >= end:
                raise RuntimeError("waited %.0f s for %s" % (within or self.patience, what))
            self._alive()
            time.sleep(0.1)

    def hear(self, since, test, what=None):
        """The first utterance since `since` for which test(text) holds, waiting for it with the
        patience; None when it never came (or raises, when `what` names it)."""
        try:
            return self.await_true(lambda: next((u for u in self.said(since) if test(u.text)), None),
                                   what or "an utterance")
        except RuntimeError:
            if what:
                raise RuntimeError("Orca never said %s; it said: %s" % (what, self.text(since)))
            return None

    # The display.

    def app_tree(self):
        """The app's object on the accessibility bus (pyatspi), or None."""
        import pyatspi
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "qiyu":
                    return a
        except Exception:  # an object gone while it was read
            pass
        return None

    def shows(self, role, test):
        """Whether the app shows an object of `role` whose name satisfies test(name) (read over the
        bus, as Orca reads it)."""
        import pyatspi

        def walk(o, depth):
            try:
                if depth > 60 or not o.getState().contains(pyatspi.STATE_SHOWING):
                    return False
                if o.getRoleName() == role and test(o.name or ""):
                    return True
                return any(walk(o.getChildAtIndex(i), depth + 1) for i in range(o.childCount))
            except Exception:
                return False
        app = self.app_tree()
        return app is not None and any(walk(app.getChildAtIndex(i), 0) for i in range(app.childCount))

    def text_length(self, role):
        """The length of the text of the focused object of `role` the app shows (a field), or None."""
        field = self.focused_object(role)
        try:
            return None if field is None else field.queryText().characterCount
        except Exception:
            return None

    def focused_object(self, role):
        """The focused object of `role` the app shows (a field), or None."""
        import pyatspi
        found = []

        def walk(o, depth):
            try:
                state = o.getState()
                if depth > 60 or not state.contains(pyatspi.STATE_SHOWING):
                    return
                if o.getRoleName() == role and state.contains(pyatspi.STATE_FOCUSED):
                    found.append(o)
                    return
                for i in range(o.childCount):
                    walk(o.getChildAtIndex(i), depth + 1)
            except Exception:
                pass
        app = self.app_tree()
        if app is not None:
            for i in range(app.childCount):
                walk(app.getChildAtIndex(i), 0)
        return found[0] if found else None

    def type_into(self, role, text):
        """Types `text` into the focused field of `role`, and waits until the field holds it. Text
        beyond the keyboard's own keys (Chinese, as an input method would commit it) is put in
        through the field's editable text, at the caret: xdotool types such a character by mapping
        a spare key to it for a moment and back, and an app a busy machine lets read the key after
        that has no character for it."""
        before = self.await_true(lambda: self.text_length(role) is not None and [self.text_length(role)],
                                 "a focused %s" % role)[0]
        if text.isascii():
            self.type(text)
        else:
            field = self.focused_object(role)
            if field is None or not field.queryEditableText().insertText(field.queryText().caretOffset, text, len(text)):
                raise RuntimeError("the focused %s took no text put in" % role)
        self.await_true(lambda: self.text_length(role) == before + len(text), "%r typed into the %s" % (text, role))

    def await_home(self):
        """Waits until the news home shows its rows (the launch's advert gone): a list item named."""
        self.await_true(lambda: self.shows("list item", lambda n: len(n) > 4), "the news home's rows")

    def on_bus(self):
        """Whether Orca has heard of the app on the accessibility bus (its log names it)."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return any("[application | qiyu]" in line for line in f)

    def window_active(self):
        """Whether the app's window says it is the active one (read over the bus)."""
        import pyatspi
        app = self.app_tree()
        try:
            return any(app.getChildAtIndex(i).getState().contains(pyatspi.STATE_ACTIVE) for i in range(app.childCount))
        except Exception:
            return False

    def _xdotool(self, *args):
        return subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              timeout=self.patience)

    def focus_window(self):
        """Gives the display's keyboard focus to the app's window once it shows and the app is on
        the accessibility bus, so that Orca hears it become the active window and says its name. A
        window that took the focus itself before it was on the bus is told it lost it first (the
        display's root takes it, until the app says its window is no longer active), then given it
        again."""
        self.await_true(self.on_bus, "the app on the accessibility bus")

        def window():
            for w in self._xdotool("search", "--onlyvisible", "--pid", str(self.app_pid)).stdout.split():
                if self._xdotool("getwindowname", w).stdout.strip() == "栖屿":
                    return w
            return None
        self.window = self.await_true(window, "the app's window on the display")
        said = lambda: any(u.text.startswith("栖屿") for u in self.said())
        if said():
            return
        if self.window_active():
            root = self._xdotool("search", "--maxdepth", "0", "--name", "").stdout.split()[0]
            self._xdotool("windowfocus", "--sync", root)
            self.await_true(lambda: said() or not self.window_active(),
                            "the app's window to be no longer the active one")
        self._xdotool("windowfocus", "--sync", self.window)
        self.hear(None, lambda t: t.startswith("栖屿"), "the app's window as it became the active one")

    def key(self, *keys):
        """Presses keys (xdotool's names: Tab, shift+Tab, Return, Escape, F10) one after another."""
        for k in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True, timeout=self.patience)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "80", text], check=True, timeout=self.patience)

    # What a key brought.

    @staticmethod
    def is_echo(u):
        """Orca's echo of a key pressed ("tab ", "return ", "left shift ", "1 "): the key's name and
        a space (what Orca says of an object ends otherwise)."""
        return u.text.endswith(" ")

    def settle(self):
        """Waits until Orca has handled every event it has queued: what it says from then on is
        of what comes next, not of what came before (Orca handles the app's events after the
        keys it echoes)."""
        def caught_up():
            self._read()
            return self._handled >= self._queued
        self.await_true(caught_up, "Orca to handle the events it queued")

    def press(self, key):
        """Presses `key` once Orca has handled what came before; the mark before it."""
        self.settle()
        m = self.mark()
        self.key(key)
        return m

    def moved(self, since):
        """Where Orca moved its focus since `since` (all a key brings comes after Orca's echo of it:
        the app has the key only once Orca has let it go): the Locus that ends the event in which
        Orca moved it, else None. A focus object renamed or gone as it goes is no move."""
        entries = self._read()[since.entries:]
        first_echo = next((e.entry for e in entries if isinstance(e, Utterance) and self.is_echo(e)), None)
        start = first_echo if first_echo is not None else since.entries
        change = next((e for e in self._entries[start:] if isinstance(e, Change)), None)
        if change is None:
            return None
        return next((e for e in self._entries[change.entry + 1:] if type(e) is Locus), None)

    def answer(self, since, what, within=None):
        """What Orca said since `since` of where its focus went: the utterances (no key's echo)
        logged up to the end of the event that moved its focus. An empty list when Orca moved its
        focus without a word (a silent stop). Raises when its focus did not move within the
        patience (or `within` seconds)."""
        def came():
            locus = self.moved(since)
            if locus is None:
                return None
            words = [e for e in self._entries[since.entries:locus.entry] if isinstance(e, Utterance) and not self.is_echo(e)]
            return words or ["silent"]
        found = self.await_true(came, "Orca's focus to move on %s (it said: %s)" % (what, self.text(since)), within)
        return [] if found == ["silent"] else found

    def answer_text(self, since, what, within=None):
        return " ".join(u.text for u in self.answer(since, what, within))

    def key_until(self, key, test, what, most=40):
        """Presses `key` until what Orca says of the stop it reaches satisfies test(text), at most
        `most` times; that text. A press Orca does not answer, or answers with silence, is a fault."""
        heard = []
        for _ in range(most):
            m = self.press(key)
            said = self.answer_text(m, "%s towards %s" % (key, what))
            if not said:
                raise RuntimeError("%s towards %s reached a stop Orca said nothing of (%s); before it: %s"
                                   % (key, what, self.focus(), heard[-3:]))
            heard.append(said)
            if test(said):
                return said
        raise RuntimeError("%d presses of %s did not reach %s; Orca said: %s" % (most, key, what, heard))
