#!/usr/bin/python3
"""Reads the running app over the desktop's accessibility bus as a screen reader does (pyatspi, the
library Orca uses) and prints the tree of the news home, an article, its comments and the sign-in
form: each object's role, name and states, indented by depth; a page's own tree (the page engine's:
headings, paragraphs, pictures, links) whole, as a reader's browse mode reads it, not only what
shows. It moves between them as a screen reader's user does, by the objects' own actions (press a
row, a button), and keeps the article as a favourite on the way, listening for what the app
announces. Exits non-zero when the news home shows a row that is not a list item named by its title,
or a button without a name; when the article's page does not read as its title's heading with its
paragraphs, its comments' heading and no picture or link without a name; when keeping the article
is not announced as it comes; or when a screen does not come within the patience given."""

import sys
import time

import pyatspi
from gi.repository import GLib

PATIENCE = float(sys.argv[1]) if len(sys.argv) > 1 else 90.0
APP_NAME = "qiyu"
faults = []


def safe(f, default=None):
    try:
        return f()
    except Exception:  # an object gone while it was read
        return default


def role_of(o):
    return safe(lambda: o.getRoleName(), "?")


def name_of(o):
    return safe(lambda: o.name, "") or ""


def states_of(o):
    s = safe(lambda: o.getState())
    if s is None:
        return []
    shown = []
    for st in (pyatspi.STATE_SELECTED, pyatspi.STATE_CHECKED, pyatspi.STATE_FOCUSED, pyatspi.STATE_BUSY,
               pyatspi.STATE_EXPANDED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_FOCUSABLE):
        if s.contains(st):
            shown.append(pyatspi.stateToString(st) if hasattr(pyatspi, "stateToString") else str(st))
    return shown


def showing(o):
    s = safe(lambda: o.getState())
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def is_page(o):
    return role_of(o) in ("document web", "document frame")


def children(o):
    n = safe(lambda: o.childCount, 0) or 0
    out = []
    for i in range(n):
        c = safe(lambda: o.getChildAtIndex(i))
        if c is not None:
            out.append(c)
    return out


def walk(o, depth=0, limit=60, in_page=False):
    """The objects that show, depth first, with their depth; inside a page, all that the page
    engine puts in its tree, scrolled out of sight or not (a reader's browse mode reads the whole
    page; what the page hides is not in the tree)."""
    if depth > limit or not (in_page or showing(o)):
        return
    yield o, depth
    in_page = in_page or is_page(o)
    for c in children(o):
        yield from walk(c, depth + 1, limit, in_page)


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for a in children(desktop):
        if name_of(a) == APP_NAME:
            return a
    return None


def window():
    a = app()
    if a is None:
        return None
    for w in children(a):
        if showing(w):
            return w
    return None


# What the app announced as it came: the notices that came to show, by name.
announced = []


def heard(event):
    o = event.source
    if event.detail1 and role_of(o) in ("notification", "alert"):
        announced.append(name_of(o))


def pump():
    """Lets the bus's events in (the listeners run here)."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, test):
    """Waits for `test()` to give something, within the patience."""
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        pump()
        found = safe(test)
        if found:
            return found
        time.sleep(0.25)
    faults.append("waited %.0f s for %s" % (PATIENCE, what))
    return None


def describe(o):
    states = ", ".join(states_of(o))
    line = "%s \"%s\"" % (role_of(o), name_of(o))
    description = safe(lambda: o.description, "")
    if description:
        line += " (%s)" % description
    if states:
        line += " [%s]" % states
    return line


def print_tree(title, root):
    print("== %s" % title)
    for o, depth in walk(root):
        # What a reader skips: unnamed fillers and panels holding nothing named of their own.
        if role_of(o) in ("filler", "panel") and not name_of(o):
            continue
        print("  " * depth + describe(o))
    print()
    sys.stdout.flush()


def find(root, role, name=None, startswith=None):
    for o, _ in walk(root):
        if role_of(o) != role:
            continue
        n = name_of(o)
        if name is not None and n != name:
            continue
        if startswith is not None and not n.startswith(startswith):
            continue
        return o
    return None


def page_with_text(root, last=None):
    """The page engine's document, once it holds what it reads (headings, paragraphs, text); with
    `last`, once it holds a heading so named (the page's end is laid out too)."""
    for o, _ in walk(root):
        if is_page(o):
            for p, _ in walk(o, in_page=True):
                if p is o:
                    continue
                if last is not None:
                    if role_of(p) == "heading" and name_of(p).strip() == last:
                        return o
                elif name_of(p).strip() or role_of(p) in ("heading", "paragraph", "static"):
                    return o
    return None


def check_page(what, root, title, sections):
    """The page reads as a reader needs: its title as a heading, then paragraphs, each of the
    sections' headings, and no picture or link without a name."""
    page = next((o for o, _ in walk(root) if is_page(o)), None)
    if page is None:
        faults.append("%s: no page" % what)
        return
    headings, paragraphs = [], 0
    for o, _ in walk(page, in_page=True):
        role = role_of(o)
        if role == "heading":
            headings.append(name_of(o).strip())
        elif role == "paragraph":
            paragraphs += 1
        elif role in ("image", "link") and not name_of(o).strip():
            faults.append("%s: a %s without a name" % (what, role))
    if not headings or headings[0] != title:
        faults.append("%s: its first heading is not its title %r but %r" % (what, title, headings[:1]))
    for section in sections:
        if section not in headings:
            faults.append("%s: no heading %r among %r" % (what, section, headings))
    if paragraphs == 0:
        faults.append("%s: no paragraph" % what)


def news_list(root):
    """The list of the news home's rows: the showing list with the most items."""
    best, most = None, 0
    for o, _ in walk(root):
        if role_of(o) == "list":
            items = sum(1 for c in children(o) if role_of(c) == "list item")
            if items > most:
                best, most = o, items
    return best


def press(o, what):
    action = safe(lambda: o.queryAction())
    if action is None:
        faults.append("%s has no action" % what)
        return False
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate"):
            action.doAction(i)
            return True
    faults.append("%s has no press among %s" % (what, [action.getName(i) for i in range(action.nActions)]))
    return False


def check_news_home(root, rows):
    # Every row of the list is a list item named by its title: its name starts with what its
    # first label (the title) says.
    for c in children(rows):
        if not showing(c):
            continue
        role = role_of(c)
        if role != "list item":
            # The list holds its rows only (the banner and the search stand beside it).
            faults.append("news home: a row that is not a list item: %s" % describe(c))
            continue
        title = None
        for o, _ in walk(c):
            if role_of(o) == "label" and name_of(o).strip():
                title = name_of(o).strip()
                break
        if not name_of(c).strip():
            faults.append("news home: a list item without a name")
        elif title is None or not name_of(c).startswith(title):
            faults.append("news home: a list item not named by its title %r: %s" % (title, describe(c)))
    for o, _ in walk(root):
        if role_of(o) in ("push button", "toggle button", "check box", "page tab") and not name_of(o).strip():
            faults.append("news home: a %s without a name" % role_of(o))


def main():
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    win = wait_for("the app on the accessibility bus", window)
    if win is None:
        return 1
    rows = wait_for("the news home's rows", lambda: news_list(window()))
    if rows is None:
        return 1
    win = window()
    print_tree("news home", win)
    check_news_home(win, news_list(win))

    # An article: the reader presses the first row.
    first = next((c for c in children(news_list(win)) if role_of(c) == "list item" and showing(c)), None)
    if first is None or not press(first, "the first row"):
        return 1
    article_title = name_of(first).split("，")[0]
    comments = wait_for("the article's comment button",
                        lambda: find(window(), "push button", startswith="评论"))
    # The page itself, as the engine exposes it, once its text is there to its end.
    wait_for("the article's page", lambda: page_with_text(window(), last="猜你喜欢"))
    print_tree("article (%s)" % article_title, window())
    check_page("the article", window(), article_title, ["用户跟帖", "相关报道", "猜你喜欢"])
    if comments is None:
        return 1

    # Kept as a favourite: the box is checked and the app says so as it comes.
    keep = find(window(), "check box", name="收藏")
    if keep is None or not press(keep, "收藏"):
        return 1
    if wait_for("收藏成功 announced", lambda: "收藏成功" in announced) is None:
        faults.append("keeping the article was not announced; heard %r" % announced)
    wait_for("the favourite checked", lambda: safe(lambda: find(window(), "check box", name="收藏")
                                                            .getState().contains(pyatspi.STATE_CHECKED)))
    print("announced: %s" % ", ".join(announced))
    print()

    # Its comments.
    if not press(comments, "the comment button"):
        return 1
    wait_for("the comments screen", lambda: find(window(), "label", name="评论") or find(window(), "heading", name="评论"))
    print_tree("comments", window())

    # Back to the news home, then the side menu's sign-in.
    for _ in range(2):
        back = wait_for("a back button", lambda: find(window(), "push button", name="返回"))
        if back is None or not press(back, "the back button"):
            return 1
        time.sleep(0.6)
    menu = wait_for("the side menu's button", lambda: find(window(), "push button", name="菜单"))
    if menu is None or not press(menu, "the side menu's button"):
        return 1
    sign_in = wait_for("the side menu's sign-in", lambda: find(window(), "push button", name="登录/注册"))
    if sign_in is None or not press(sign_in, "登录/注册"):
        return 1
    # The reader's own page comes first; its button signs in.
    own = wait_for("the reader's page", lambda: find(window(), "push button", name="立即登录/注册"))
    if own is None or not press(own, "立即登录/注册"):
        return 1
    if wait_for("the sign-in form", lambda: find(window(), "password text")) is None:
        return 1
    time.sleep(0.5)  # its slide in ends; the tree is read as it stands
    print_tree("sign-in form", window())
    return 0


if __name__ == "__main__":
    code = main()
    for f in faults:
        print("FAULT: " + f)
    if faults:
        code = code or 1
    print("screen reader tree: %s" % ("passed" if code == 0 else "FAILED"))
    sys.exit(code)
