#!/usr/bin/python3
"""Starts the installed app and drives it over the desktop's accessibility bus (see
screen_reader_tree.py), connected to the bus once for both of its starts.

  package_check.py PATIENCE HOME_SHOT VIDEO_SHOT VIDEO_PROGRAM PUSH -- COMMAND...
    starts COMMAND (the desktop entry's Exec line), waits for the news home's rows and for the
    launch picture's fade over them to end, and saves a picture of the window in HOME_SHOT; ends
    it and starts COMMAND --push PUSH (the article with the video), Tabs to the video's picture
    (the page's button 播放视频), presses Enter and waits until the player has played a second of
    it in a process of the app's that runs VIDEO_PROGRAM, and saves a picture of the screen in
    VIDEO_SHOT."""

import hashlib
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from screen_reader_tree import PATIENCE, children, faults, name_of, news_list, page_with_text, role_of, safe, \
    wait_for, window


def every(o, depth=0, limit=60):
    """Every object below `o`, shown or not."""
    if depth > limit:
        return
    yield o
    for c in children(o):
        yield from every(c, depth + 1, limit)


def grab(extents, height, target):
    """The window's top `height` pixels (all of it for None) as `import` writes them to `target`."""
    x, y, width, full = extents
    crop = "%dx%d+%d+%d" % (width, full if height is None else height, x, y)
    return subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", "-crop", crop,
                           "+repage", target], check=True, stdout=subprocess.PIPE).stdout


def a11y_bus():
    """This session's accessibility bus, as the app finds it (through the session bus)."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def bus_call(bus, destination, path, interface, method, args, reply):
    return bus.call_sync(destination, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, -1, None).unpack()


def what_the_bus_shows(app):
    """What the accessibility bus shows of the app: whether it runs, joined the bus, and is among
    the applications the registry lists (asked of the registry itself, past the reader's copy)."""
    if app.poll() is not None:
        return "the app ended with %s" % app.returncode
    bus = a11y_bus()
    names = bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                     None, "(as)")[0]
    owners = {}
    for n in names:
        if n.startswith(":"):
            pid = safe(lambda: bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "GetConnectionUnixProcessID", GLib.Variant("(s)", (n,)), "(u)")[0])
            owners[n] = pid
    joined = [n for n, pid in owners.items() if pid == app.pid]
    registry = "org.a11y.atspi.Registry" in names
    listed = safe(lambda: bus_call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                   "org.a11y.atspi.Accessible", "GetChildren", None, "(a(so))")[0], [])
    listed_names = [n for n, _ in listed]
    return ("the app (process %d) runs; its connections to the accessibility bus: %s; the registry %s; "
            "the registry lists %s; the reader sees %s"
            % (app.pid, joined or "none", "runs" if registry else "does not run",
               ["%s%s" % (n, " (the app)" if n in joined else "") for n in listed_names],
               [name_of(a) for a in children(pyatspi.Registry.getDesktop(0))]))


def wait_for_app(app):
    """The app's window, once the registry lists the app: the app registers itself as it starts,
    and the reader hears the registry's word that it came. Gives up early when the app ends, and
    says what the bus showed of it."""
    started = time.monotonic()
    found = wait_for("the app on the accessibility bus",
                     lambda: window() or (app.poll() is not None and "ended"))
    if found is not None and found != "ended":
        print("the app showed on the accessibility bus %.1f s after it started" % (time.monotonic() - started))
    if found == "ended" or found is None:
        if found == "ended":
            faults.append("the app ended before it showed on the accessibility bus")
        faults.append(safe(lambda: what_the_bus_shows(app), "the accessibility bus could not be asked"))
        return None
    return found


def home(app, shot):
    if wait_for_app(app) is None:
        return 1
    if wait_for("the news home's rows", lambda: news_list(window())) is None:
        return 1
    box = safe(lambda: window().queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    if box is None or box.width <= 0 or box.height <= 0:
        faults.append("the window has no place on the screen")
        return 1
    extents = (box.x, box.y, box.width, box.height)
    # The launch picture fades over the news home once its rows stand: the home is shown when its
    # bars (above the banner, which turns by itself) have not changed for a second.
    seen = []

    def still():
        seen.append(hashlib.sha256(grab(extents, 100, "rgb:-")).hexdigest())
        return len(seen) >= 3 and len(set(seen[-3:])) == 1

    if wait_for("the launch picture's fade to end", lambda: still() or time.sleep(0.5)) is None:
        return 1
    grab(extents, None, shot)
    print("the news home: %s" % shot)
    return 0


def video_processes(program, app_pid):
    """The app's children that run `program`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            exe = os.readlink("/proc/%s/exe" % entry)
        except OSError:
            continue
        if parent == app_pid and exe == program:
            found.append(int(entry))
    return found


def played_seconds():
    """The seconds the player says it has played ("已播放 00:03"), or None while it shows none."""
    w = window()
    if w is None:
        return None
    for o in every(w):
        n = name_of(o)
        if role_of(o) == "label" and n.startswith("已播放 "):
            minutes, _, seconds = n[len("已播放 "):].partition(":")
            if minutes.isdigit() and seconds.isdigit():
                return int(minutes) * 60 + int(seconds)
    return None


def grab_screen(target):
    subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", target], check=True)


def video(program, app, shot):
    app_pid = app.pid
    program = os.path.realpath(program)
    if wait_for_app(app) is None:
        return 1
    page = wait_for("the article's page", lambda: page_with_text(window()))
    if page is None:
        return 1
    # The video's picture is the page's button 播放视频 (its other pictures are images): the reader
    # Tabs to it and presses Enter, as the keyboard reaches it. The keys go to the app's window,
    # given the display's focus.
    picture = wait_for("the video's picture, the button 播放视频",
                       lambda: next((o for o in every(page)
                                     if role_of(o) == "push button" and name_of(o).strip() == "播放视频"), None))
    if picture is None:
        return 1
    # The app's windows that show (Qt makes more than the one that holds the screens); the one that
    # takes the display's focus gets the keys.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app_pid)],
                           stdout=subprocess.PIPE, text=True, timeout=PATIENCE).stdout.split()
    focused = next((w for w in found
                    if subprocess.run(["xdotool", "windowfocus", "--sync", w], stderr=subprocess.DEVNULL,
                                      timeout=PATIENCE).returncode == 0), None)
    print("the app's windows: %s; the focus on %s" % (found, focused))
    if focused is None:
        faults.append("none of the app's windows %s takes the display's focus" % found)
        return 1

    def tabbed_to_picture():
        if safe(lambda: picture.getState().contains(pyatspi.STATE_FOCUSED)):
            return True
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        time.sleep(0.25)
        return False

    if not wait_for("Tab to the video's picture", tabbed_to_picture):
        return 1
    subprocess.run(["xdotool", "key", "Return"], check=True)
    processes = wait_for("a video process of the app's run from %s" % program,
                         lambda: video_processes(program, app_pid))
    if not processes:
        return 1
    print("the video plays in process %s, run from %s" % (processes, program))
    if wait_for("a second of the video played", lambda: (played_seconds() or 0) >= 1) is None:
        return 1
    print("the player has played %s s" % played_seconds())
    grab_screen(shot)
    print("the video playing: %s" % shot)
    return 0


def run(command, drive):
    """Starts the app as `command`, drives it with `drive(app)`, ends it."""
    app = subprocess.Popen(command, stdout=LOG, stderr=subprocess.STDOUT)
    try:
        return drive(app)
    finally:
        app.terminate()
        try:
            app.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()


if __name__ == "__main__":
    home_shot, video_shot, video_program, push = sys.argv[2:6]
    command = sys.argv[sys.argv.index("--") + 1:]
    LOG = open(os.environ["QIYU_APP_LOG"], "ab")
    code = run(command, lambda app: home(app, home_shot))
    if code == 0:
        code = run(command + ["--push", push], lambda app: video(video_program, app, video_shot))
    for f in faults:
        print("FAULT: " + f)
    if faults:
        code = code or 1
    sys.exit(code)
