#!/usr/bin/python3
"""The scenarios of scripts/orca-check.sh: the app heard through Orca, by keys alone.

    orca_check.py SCENARIO ORCA_LOG APP_PID PATIENCE

  sign-in        F10, the personal centre, 立即登录/注册: the sign-in says 登录 as it opens; each
                 field says its name and kind as it takes the focus (back in a filled field, its
                 name too); the password typed, Orca says no character of it; signed in, the focus
                 is back on the control that opened the form.
  screen-titles  设置 (the side menu's footer), 收藏 (the personal centre's row) and the sign-in
                 (the centre's 立即登录/注册) each say their title as they open; Escape goes back
                 to the control that opened them, which Orca says. In 设置, the alert of 清空缓存
                 says its message, and closed, gives the focus back to 清空缓存.
  tab-titles     the tabs 数字报, 服务 and 发现, each chosen by Return on the bar, say their screen's
                 title first (电子报, 服务, 发现) and Tab goes on to a named control; 新闻 says its
                 first control; a 发现 article (titled by its page) says its title as it opens.
  walk           every registered screen opened by --open ($QIYU_ORCA_WALK names some; a survey,
                 not a ctest).
  walk-keys      every screen reached by keys from the home: the tabs, the side menu's entries,
                 the personal centre's rows, the home's and each tab's controls, each opened by Tab
                 and Return and left by Escape; prints the walk's table (not a ctest).
  walk-content   the content screens (articles, comments, the video, a photo set, a vote, a live
                 room, search, the board, the leaders, the photo community, the city picker, the
                 column editor, registration, the share sheet, 清空缓存's alert, the first-use
                 hint), each reached by keys from the home; prints the table (not a ctest).
  leader-tabs    the leaders' column (政声), a leader's page by 查看更多新闻 >>: Return on 履历介绍
                 says the top of the biography (its picture, not its comments further down),
                 Return on 相关新闻 the first of the leader's news (the focus goes into the page
                 turned to).
  video-poster   the video article, opened from its push: Tab from its 分享 into the page says
                 its first link, the poster, as a button "播放视频"; Return plays the video, and
                 once it has ended by itself Orca says the poster again (the focus is back on it).
  search         "/" on the news home opens 搜索, which says its field (it has no title); a word
                 typed and Return: Orca says a result's title.
  told-changes   what a key changes in the control the reader is on: → on the news home's banner
                 says its next page; in the column editor, 排序 says 完成 and Ctrl+→ on a shown
                 column says its new place; in an article, → on the text size says the size.

Each prints what Orca said and the time from the key that opened a screen to its title, as Orca
logged both, and fails with FAULT lines."""

import re
import sys
import traceback

from orca_speech import Orca, clock

faults = []

# The role words Orca puts after a container's name ("设置 panel."); what is left is its name.
CONTAINER_ROLES = ("panel", "dialog", "frame", "filler", "page", "section", "form", "heading", "label")


def title_of(text):
    """The first sentence of an utterance without its container role: "设置 panel. 返回 push
    button." → "设置"."""
    first = text.split(". ")[0].strip().rstrip(".").strip()
    for role in CONTAINER_ROLES:
        if first.endswith(" " + role):
            return first[: -len(role) - 1].strip()
    return first


def says(text, name):
    """Whether one of the sentences Orca said starts with `name` ("List with 3 items. 收藏. 第 1
    条，共 3 条." says 收藏)."""
    return any(sentence.strip().startswith(name) for sentence in text.split(". "))


def opens_with_title(orca, key, title, what):
    """Presses `key`, which opens a screen, and hears its title said as what Orca says first of the
    new screen; prints the time from the key's echo to it, as Orca logged both."""
    m = orca.press(key)
    said = orca.answer(m, "%s opening %s" % (key, what))
    echo = next((u for u in orca.said(m) if orca.is_echo(u)), None)
    if not said:
        faults.append("%s is silent as it opens (Orca's focus: %s)" % (what, orca.focus()))
        return
    if title_of(said[0].text) != title:
        faults.append("%s does not say its title %r first as it opens: %r" % (what, title, [u.text for u in said]))
        return
    if echo is not None:
        print("%s: %r said %.2f s after the key (%s → %s)"
              % (what, said[0].text, said[0].at - echo.at, clock(echo.at), clock(said[0].at)))


def back_to(orca, key, name, what):
    """Presses `key` (Escape) and hears the focus back on the control named `name`."""
    m = orca.press(key)
    said = orca.answer_text(m, "%s leaving %s" % (key, what))
    if not says(said, name):
        faults.append("back from %s, Orca says %r, not the control that opened it (%s)" % (what, said, name))
    else:
        print("back from %s: %r" % (what, said))


def start(orca):
    """The app's window has the display's keys, and its news home has come (Orca said its rows'
    first title or the window)."""
    orca.focus_window()
    orca.await_home()


def open_personal_centre(orca):
    said = orca.answer_text(orca.press("F10"), "F10 opening the side menu")
    if "头像" not in said:
        raise RuntimeError("F10 did not open the side menu on its avatar: %r" % said)
    m = orca.press("Return")
    orca.answer(m, "Return on the avatar")


PASSWORD = "qiyu1234"
NUMBER = "13812345678"


def sign_in(orca):
    start(orca)
    open_personal_centre(orca)
    orca.key_until("Tab", lambda t: t.startswith("立即登录/注册"), "立即登录/注册")
    opens_with_title(orca, "Return", "登录", "the sign-in form")

    # Each field says its name and kind as it takes the focus.
    said = orca.answer_text(orca.press("Tab"), "Tab into the number's field")
    if "昵称或手机号码" not in said or "text" not in said:
        faults.append("the number's field does not say its name and kind as it takes the focus: %r" % said)
    orca.type_into("text", NUMBER)
    said = orca.answer_text(orca.press("Tab"), "Tab into the password's field")
    if "请输入密码" not in said or "password text" not in said:
        faults.append("the password's field does not say its name and kind as it takes the focus: %r" % said)

    # The password: Orca says nothing of its characters, as it is typed.
    typing = orca.mark()
    orca.type_into("password text", PASSWORD)
    # Back in the filled number field: its name, not only its text.
    back = orca.press("shift+Tab")
    said = orca.answer_text(back, "Shift+Tab back to the number's field")
    if "昵称或手机号码" not in said:
        faults.append("back in the filled number field Orca says %r, not its name" % said)
    told = [u.text for u in orca.said(typing) if u.entry < back.entries and any(c in u.text for c in PASSWORD)]
    if told:
        faults.append("Orca said characters of the password as it was typed: %r" % told)
    said = orca.answer_text(orca.press("Tab"), "Tab to the password's field again")
    if "请输入密码" not in said:
        faults.append("back in the password's field Orca says %r, not its name" % said)

    # Signed in: the form closes and the focus is back on what opened it (the name, now the
    # reader's own).
    m = orca.press("Return")
    # The centre shows the reader's number with its middle hidden.
    orca.hear(m, lambda t: NUMBER[-4:] in t and "push button" in t, "the focus back on the centre's name")
    everything = orca.text()
    if PASSWORD in everything or PASSWORD[:4] in everything:
        faults.append("the password is in what Orca said")


def screen_titles(orca):
    start(orca)
    # 设置, the side menu's footer.
    orca.answer(orca.press("F10"), "F10 opening the side menu")
    orca.key_until("Tab", lambda t: t.startswith("设置 push button"), "设置")
    opens_with_title(orca, "Return", "设置", "设置")
    # 清空缓存: its alert's message is said with the alert, and closed, the focus is on the row
    # that asked.
    orca.key_until("Tab", lambda t: says(t, "清空缓存"), "清空缓存")
    m = orca.press("Return")
    if orca.hear(m, lambda t: "缓存被清理" in t) is None:
        faults.append("the alert of 清空缓存 does not say its message: %r" % orca.text(m))
    orca.hear(m, lambda t: t.startswith("确定"), "the alert's 确定")
    back_to(orca, "Return", "清空缓存", "the alert of 清空缓存")
    back_to(orca, "Escape", "设置", "设置")
    # 收藏, a row of the personal centre; and the sign-in from it.
    orca.key_until("shift+Tab", lambda t: "头像" in t, "the avatar")
    orca.answer(orca.press("Return"), "Return on the avatar")
    orca.key_until("Tab", lambda t: says(t, "收藏"), "收藏")
    opens_with_title(orca, "Return", "收藏", "收藏")
    back_to(orca, "Escape", "收藏", "收藏")
    orca.key_until("shift+Tab", lambda t: t.startswith("立即登录/注册"), "立即登录/注册")
    opens_with_title(orca, "Return", "登录", "the sign-in form")
    back_to(orca, "Escape", "立即登录/注册", "the sign-in form")


def video_poster(orca):
    orca.focus_window()
    # The poster is the page's first link: Tab from the bar above the page says it, not the
    # document, and passes no stop on the way.
    orca.key_until("Tab", lambda t: t.startswith("分享"), "the article's 分享")
    said = orca.answer_text(orca.press("Tab"), "Tab into the page")
    if "播放视频" not in said:
        faults.append("Tab into the page does not say its first link, the poster: %r" % said)
        orca.key_until("Tab", lambda t: "播放视频" in t, "the video's poster")
    said = orca.text(None)
    if "播放视频" in said and "button" not in said.split("播放视频", 1)[1][:20]:
        faults.append("the poster is not said as a button: %r" % said)
    # Return plays the video over the whole window; it ends by itself (four seconds), and the focus
    # is back on the poster, which Orca says again.
    orca.answer(orca.press("Return"), "Return on the poster")
    played = orca.mark()
    # A control of the player has the focus as the video ends (its controls hide meanwhile). The key
    # goes once Orca has caught up: on a busy machine the video may have ended before it, and the
    # poster been said then.
    orca.answer(orca.press("Tab"), "Tab in the player")
    back = orca.hear(played, lambda t: "播放视频" in t)
    if back is None:
        faults.append("the video ended by itself, and Orca does not say the poster that played it: %r (its focus: %s)"
                      % (orca.text(played), orca.focus()))
    else:
        print("back from the video: %r" % back.text)


def search(orca):
    start(orca)
    # 搜索 has no title: its field, which has the focus, is what it says first.
    said = orca.answer_text(orca.press("slash"), "/ opening 搜索")
    if not said.startswith("搜索栖屿热门新闻 text"):
        faults.append("搜索 does not say its field, where the focus is, as it opens: %r" % said)
    orca.type_into("text", "马拉松")
    m = orca.press("Return")
    orca.hear(m, lambda t: "栖屿马拉松报名通道开启" in t, "a result's title")


# A 发现 article (a partner page, titled by its page).
ARTICLE_FOUND = "跟着晨刊记者走一趟雁岭关古道"


def tab_titles(orca):
    """The tabs by keys: Return on a tab of the bar opens its screen, which says its title first;
    Tab goes on to a control Orca names; the news tab (no title) gives the focus to its first
    control."""
    start(orca)
    for name, title in (("数字报", "电子报"), ("服务", "服务"), ("发现", "发现")):
        seek(orca, "Tab", lambda t, n=name: t.startswith(n + " page tab"), "the %s tab" % name)
        opens_with_title(orca, "Return", title, "the %s tab" % name)
        said = heard(orca, "Tab", "Tab on the %s tab's screen" % name)
        if unnamed(said):
            faults.append("Tab from the %s tab's title reaches a stop Orca names not: %r" % (name, said))
    seek(orca, "Tab", lambda t: t.startswith("新闻 page tab"), "the 新闻 tab")
    said = heard(orca, "Return", "Return on the 新闻 tab")
    if unnamed(said):
        faults.append("the 新闻 tab is silent as it opens: %r" % said)
    else:
        print("the 新闻 tab: %r" % said)
    # A 发现 article is a partner page titled by its page, whose title may come after the page
    # took the focus: it is said as it comes, before anything else of the page.
    seek(orca, "Tab", lambda t: t.startswith("发现 page tab"), "the 发现 tab")
    orca.answer(orca.press("Return"), "Return on the 发现 tab")
    seek(orca, "Tab", lambda t: ARTICLE_FOUND in t, "the 发现 article", 60)
    m = orca.press("Return")
    told = orca.hear(m, lambda t: t.strip() != "" and not t.endswith(" "))  # the first words, no echo
    if told is None or ARTICLE_FOUND not in told.text:
        faults.append("the 发现 article does not say its title as it opens: %r" % orca.text(m))
    else:
        print("the 发现 article: %r" % told.text)


def registered_screens(table):
    """The screens docs/screens.md lists as registered by class name (those --open opens)."""
    names = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.split("|")]
            if len(cells) > 5 and cells[2].startswith("`") and "not registered" not in cells[4]:
                names.append(cells[2].strip("`"))
    return names


def open_by_name(orca, name):
    """Opens a registered screen as a second start of the app hands it to the running one
    (`--open`), and waits for that start to end (the running app took it)."""
    import os
    import subprocess
    env = dict(os.environ, QIYU_DATA_DIR=os.environ["QIYU_ORCA_DATA"])
    subprocess.run([os.environ["QIYU_ORCA_APP"], "--open", name], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=orca.patience, check=True)


# The walk names a screen silent when Orca has said nothing of it this long after it came.
GRACE = 15


def walk(orca):
    """Every registered screen at 414 by keys (opened as --open opens it, from a control of the
    news home with the focus): what Orca says as it opens, the stops Orca says no name of on the
    first rounds of Tab (at most 30), and after Escape whether the focus is back on the home's
    control. Prints one table row a screen; faults for a screen silent as it opens, an unnamed
    stop, or the focus not given back. For the closing note of a walk, not a ctest (it takes long)."""
    import os
    start(orca)
    home = orca.answer_text(orca.press("Tab"), "Tab on the home")
    rows = []
    only = [n for n in os.environ.get("QIYU_ORCA_WALK", "").split(",") if n]
    for name in only or registered_screens(os.environ["QIYU_ORCA_SCREENS"]):
        if name in ("MainTabViewController", "HomeViewController"):
            continue
        orca.settle()
        m = orca.mark()
        try:
            open_by_name(orca, name)
            orca.settle()
            said = orca.answer(m, "%s opening" % name, GRACE)
            opened = " ".join(u.text for u in said) or "(silent)"
        except RuntimeError as e:
            opened = "(silent)"
        unnamed = []
        first = None
        for _ in range(30):
            try:
                text = orca.answer_text(orca.press("Tab"), "Tab on %s" % name, GRACE)
            except RuntimeError:
                text = ""
            role_only = not text or text.rstrip(".").strip() in (
                "push button", "filler", "panel", "image", "label", "list item", "text", "check box", "page tab")
            if role_only:
                unnamed.append(text or "(silent)")
            if first is None:
                first = text
            elif text == first:
                break
        try:
            back = orca.answer_text(orca.press("Escape"), "Escape on %s" % name, GRACE)
        except RuntimeError:
            back = "(silent)"
        left = back.startswith(home.split(".")[0]) if home else False
        rows.append((name, opened, unnamed, back))
        print("| %s | %s | %s | %s |" % (name, opened, ", ".join(unnamed) or "none", back))
        sys.stdout.flush()
        if opened == "(silent)":
            faults.append("%s is silent as it opens" % name)
        if unnamed:
            faults.append("%s has stops Orca says no name of: %s" % (name, unnamed))
        if not left:
            faults.append("back from %s, the focus is not on the home's %r but: %r" % (name, home, back))
            # On to the home again for the next screen.
            for _ in range(3):
                if orca.shows("page tab", lambda n: n == "新闻"):
                    break
                orca.key("Escape")


# What Orca says of a stop that has no name: its role alone.
ROLES_ALONE = ("push button", "filler", "panel", "image", "label", "list item", "text", "check box", "page tab",
               "toggle button", "document web", "link", "unknown", "scroll pane", "slider")


def unnamed(text):
    return not text or text == "(silent)" or text.rstrip(".").strip() in ROLES_ALONE


def control_of(text):
    """The control Orca says first of a stop ("设置 push button." → "设置")."""
    first = text.split(". ")[0].strip().rstrip(".")
    for role in sorted(ROLES_ALONE + CONTAINER_ROLES, key=len, reverse=True):
        if first.endswith(" " + role):
            return first[: -len(role) - 1].strip()
    return first


def heard(orca, key, what):
    """What Orca says after `key`, "(silent)" when its focus does not move within the grace."""
    try:
        return orca.answer_text(orca.press(key), what, GRACE) or "(silent)"
    except RuntimeError:
        return "(silent)"


def stops_of(orca, what, most=25):
    """Tabs round a screen from where its focus is: what Orca says of each stop, until a stop comes
    again (or two silences in a row)."""
    stops = []
    for _ in range(most):
        before = orca.focus()
        text = heard(orca, "Tab", "Tab on %s" % what)
        after = orca.focus()
        if text == "(silent)" and before is not None and after is not None and before.name \
                and (before.role, before.name) == (after.role, after.name):
            break  # Tab stays on the one stop there is (an alert with one button)
        if stops and text == stops[0] and text != "(silent)":
            break
        if stops.count(text) >= 2 and text != "(silent)":
            break  # a round that never meets its first stop again
        if text == "(silent)" and stops[-1:] == ["(silent)"]:
            break
        stops.append(text)
    return stops


def seek(orca, key, test, what, most=40):
    """Presses `key` until Orca says of a stop what satisfies test(text); silent stops on the way
    (another's fault, listed by the walk) are passed over. That text."""
    for _ in range(most):
        text = heard(orca, key, "%s towards %s" % (key, what))
        if test(text):
            return text
    raise RuntimeError("%d presses of %s did not reach %s" % (most, key, what))


def home(orca):
    """Back on the news home, whatever is open: Escape closes screens and the side menu (it does
    nothing on the home), then the 新闻 tab is chosen."""
    for _ in range(3):
        orca.settle()
        orca.key("Escape")
    orca.settle()
    seek(orca, "Tab", lambda t: t.startswith("新闻 page tab") or t.startswith("新闻 push button"), "the 新闻 tab")
    orca.settle()
    orca.key("Return")
    orca.settle()


def side_menu(orca):
    orca.answer(orca.press("F10"), "F10 opening the side menu")


def personal_centre(orca):
    side_menu(orca)
    orca.answer(orca.press("Return"), "Return on the avatar")


def tab(name):
    def reach(orca):
        seek(orca, "Tab", lambda t: t.startswith(name + " page tab") or t.startswith(name + " push button"),
             "the %s tab" % name)
        orca.settle()
        orca.key("Return")
        orca.settle()
    return reach


def walk_screen(orca, label, opener, rows, has_back=True):
    """Return on the control with the focus (`opener`, what Orca said of it) opens a screen: what Orca
    says as it opens, its unnamed stops, Escape, where the focus lands. One row of the table. A tab
    has no back: Escape is not tried."""
    m = orca.press("Return")
    try:
        opened = orca.answer_text(m, "Return on %s" % opener, GRACE) or "(silent)"
    except RuntimeError:
        opened = "(silent)"
    name = control_of(opener)
    row = name.split("，")[0]
    if opened != "(silent)" and says(opened, row) and re.search(r"第 \d+ 条，共 \d+ 条", opened):
        # The list under the screen said its row again first (its view count went up as it
        # opened): what the screen then says as it comes.
        more = orca.hear(m, lambda t: not says(t, row) and re.match(r"第 \d+ 条", t) is None and not t.endswith(" "))
        opened = "%s → %s" % (opened, more.text if more else "(silent)")
        if more is None:
            faults.append("%s is silent as it opens (only the row that opened it was said again)" % label)
    stops = stops_of(orca, label)
    print("#   stops of %s: %s" % (label, stops))
    nameless = [s for s in stops if unnamed(s)]
    if has_back:
        back = heard(orca, "Escape", "Escape on %s" % label)
        if back.startswith("alert"):
            # A form that asks before it drops what it holds: the reader answers 是 (Tab from
            # 否, Return), and the form goes.
            asked = back
            heard(orca, "Tab", "Tab in %s's alert" % label)
            back = heard(orca, "Return", "是 in %s's alert" % label)
            print("#   Escape on %s asked: %s; 是 → %s" % (label, asked, back))
        if back.startswith("栖屿"):
            # The focus passed through the window (a page's view let go of it as the screen
            # closed): where it goes on to, if it does within the grace.
            try:
                on = orca.answer_text(orca.mark(), "the focus on from the window", GRACE)
                back = "%s → %s" % (back, on or "(silent)")
            except RuntimeError:
                pass
        # A row's name carries its view count, which the visit just raised: its title is enough.
        returned = says(back, name) or says(back, name.split("，")[0])
    else:
        back, returned = "(a tab: no back)", True
    row = (label, opened, nameless, ("yes" if returned or back != "(silent)" else "no") if has_back else "n/a", back)
    rows.append(row)
    print("| %s | %s | %s | %s | %s |" % (row[0], row[1], ", ".join(row[2]) or "none", row[3], row[4]))
    sys.stdout.flush()
    if opened == "(silent)":
        faults.append("%s is silent as it opens" % label)
    if nameless:
        faults.append("%s has stops Orca says no name of: %s" % (label, nameless))
    if not returned:
        faults.append("back from %s, the focus is not on %r but: %r" % (label, name, back))


def same_control(said, name):
    """Whether what Orca says of a stop names the control `name`: a banner is the same banner on
    whichever of its pictures it stands ("…，第 2 张，共 5 张")."""
    place = re.compile(r"^.*，第 \d+ 张，(共 \d+ 张)$")
    if place.match(name) and said is not None:
        return place.match(said) is not None and place.match(said).group(1) == place.match(name).group(1)
    return said == name


def walk_container(orca, reach, where, rows, skip=()):
    """Each control of a container (the side menu, the personal centre, a tab) opened in turn by
    keys from the home: reach() brings the focus into it, Tab to the control, Return."""
    home(orca)
    reach(orca)
    controls = []
    for text in stops_of(orca, where):
        name = control_of(text)
        # The column strip's columns turn the home's pager, no screen: walked, they would leave
        # the home on another column, whose rows are not the ones listed here.
        column = where == "news home" and " page tab" in text
        if text != "(silent)" and name and name not in controls and not unnamed(text) and name not in skip and not column:
            controls.append(name)
    print("# %s: %s" % (where, controls))
    for name in controls:
        try:
            home(orca)
            reach(orca)
            opener = seek(orca, "Tab", lambda t: same_control(control_of(t), name), name, 30)
            walk_screen(orca, "%s › %s" % (where, name), opener, rows)
        except RuntimeError as e:
            print("| %s › %s | (not reached: %s) | | | |" % (where, name, str(e)[:120]))
            faults.append("%s › %s: %s" % (where, name, e))


def walk_keys(orca):
    """Every screen a reader reaches by keys at 414 from the news home: the home's own controls
    (a row, the bar), the tabs, the side menu's entries and the personal centre's rows, each opened
    by Tab and Return; one table row each (screen | what Orca says on open | unnamed stops |
    Escape back | focus after back). $QIYU_ORCA_ROUTES picks some of: home, tabs, menu, centre,
    paper, services, discover. For a walk's table, not a ctest (it takes long)."""
    import os
    start(orca)
    rows = []
    routes = [r for r in os.environ.get("QIYU_ORCA_ROUTES", "").split(",") if r] or \
        ["tabs", "menu", "centre", "home", "paper", "services", "discover"]
    for route in routes:
        if route == "tabs":
            for name in ("数字报", "服务", "发现"):
                home(orca)
                opener = seek(orca, "Tab", lambda t, n=name: t.startswith(n + " page tab"), name)
                walk_screen(orca, "tab %s" % name, opener, rows, has_back=False)
        elif route == "menu":
            walk_container(orca, side_menu, "side menu", rows)
        elif route == "centre":
            walk_container(orca, personal_centre, "personal centre", rows, skip=("返回",))
        elif route == "home":
            walk_container(orca, close_search_hint, "news home", rows, skip=("新闻", "数字报", "服务", "发现"))
        elif route in ("paper", "services", "discover"):
            name = {"paper": "数字报", "services": "服务", "discover": "发现"}[route]
            walk_container(orca, tab(name), "tab " + name, rows, skip=("新闻", "数字报", "服务", "发现"))
    print("-- the table:")
    print("| screen | what Orca says on open | unnamed stops | Escape back | focus after back |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| %s | %s | %s | %s | %s |" % (r[0], r[1], ", ".join(r[2]) or "none", r[3], r[4]))


def follow(orca, steps, what):
    """Goes from where the focus is along `steps`, as a reader does by keys: ("to", text) Tabs to the
    stop Orca says `text` of; ("press", key) presses a key and hears where the focus went; ("strip",
    name) moves along the column strip by → to the column `name` (its page follows it); ("type",
    text) types into the focused field; ("open", Class) hands a screen over as a second start does
    (only where no key reaches it). What Orca said of the last stop reached."""
    said = ""
    for kind, arg in steps:
        if kind == "to":
            said = seek(orca, "Tab", lambda t, a=arg: a in t, "%s (%s)" % (arg, what), 60)
        elif kind == "at":
            said = seek(orca, "Tab", lambda t, a=arg: t.startswith(a), "%s (%s)" % (arg, what), 60)
        elif kind == "press":
            said = heard(orca, arg, "%s on the way to %s" % (arg, what))
        elif kind == "strip":
            on = seek(orca, "Tab", lambda t: " page tab" in t and not t.startswith(("新闻", "数字报", "服务", "发现")),
                      "the column strip (%s)" % what, 60)
            said = on
            if not on.startswith(arg):
                said = seek(orca, "Right", lambda t, a=arg: t.startswith(a), "the column %s" % arg, 20)
        elif kind == "type":
            orca.type_into("text", arg)
        elif kind == "open":
            m = orca.mark()
            open_by_name(orca, arg)
            try:
                said = " ".join(u.text for u in orca.answer(m, "%s handed over" % arg, GRACE)) or "(silent)"
            except RuntimeError:
                said = "(silent)"
        orca.settle()
    return said


def walk_one(orca, label, steps, rows, from_home=True, has_back=True):
    """From the news home along `steps` to the control that opens a screen (the last step reaches
    it), then that screen's row of the table (`walk_screen`)."""
    try:
        if from_home:
            try:
                home(orca)
            except RuntimeError:
                home(orca)  # a screen two deep, or a form that took one Escape for its field
        if steps[-1][0] == "open":
            # Handed over, not opened by a key: what it says as it comes, its stops, Escape.
            opened = follow(orca, steps, label)
            stops = stops_of(orca, label)
            print("#   stops of %s: %s" % (label, stops))
            back = heard(orca, "Escape", "Escape on %s" % label)
            nameless = [t for t in stops if unnamed(t)]
            rows.append((label, opened, nameless, "yes" if back != "(silent)" else "no", back))
            print("| %s | %s | %s | %s | %s |" % (label, opened, ", ".join(nameless) or "none", rows[-1][3], back))
            if opened == "(silent)":
                faults.append("%s is silent as it opens" % label)
            if nameless:
                faults.append("%s has stops Orca says no name of: %s" % (label, nameless))
            return
        opener = follow(orca, steps, label)
        walk_screen(orca, label, opener, rows, has_back)
    except RuntimeError as e:
        print("| %s | (not reached: %s) | | | |" % (label, str(e)[:160]))
        sys.stdout.flush()
        faults.append("%s: %s" % (label, e))


# The content screens, each reached from the news home by keys: a row, a column of the strip, a
# control of a screen. Label, the way there (`follow`), the control whose Return opens it last.
ARTICLE = "汐城港区新泊位投入运营"
NEWS = ("strip", "要闻"), ("press", "Return")  # the first column again, whichever a route before chose
CONTENT_ROUTES = {
    "article": [("article", [*NEWS, ("to", ARTICLE)])],
    "comments": [("article › 评论", [*NEWS, ("to", ARTICLE), ("press", "Return"),
                                          ("at", "评论 push button")]),
                 ("article › 写评论", [*NEWS, ("to", ARTICLE), ("press", "Return"), ("to", "写评论")])],
    "share": [("article › share sheet", [*NEWS, ("to", ARTICLE), ("press", "Return"), ("to", "分享")])],
    "video": [("video article", [*NEWS, ("to", "视频：夜航船首航")]),
              ("video article › 播放视频", [*NEWS, ("to", "视频：夜航船首航"), ("press", "Return"), ("to", "播放视频")])],
    "photoset": [("photo set", [*NEWS, ("to", "组图：枫渡跨海大桥")])],
    "vote": [("vote", [*NEWS, ("to", "你怎么看？桐浦")])],
    "live": [("live room", [*NEWS, ("to", "直播｜汐城国际马拉松")])],
    "search": [("search", [("press", "slash"), ("type", "马拉松"), ("press", "Return"), ("to", "马拉松")])],
    "board": [("board › a question", [("strip", "岑问"), ("press", "Return"), ("to", "第 1 条")])],
    # The board's publish button (its picture says 问政) opens 选择类型; a type opens its form.
    "boardform": [("board › 问政 › 选择类型", [("strip", "岑问"), ("press", "Return"), ("at", "问政 push button")]),
                  ("board › 选择类型 › 发布咨询 form", [("strip", "岑问"), ("press", "Return"), ("at", "问政 push button"),
                                                  ("press", "Return"), ("to", "咨询")])],
    "leaders": [("leaders › a leader", [("strip", "政声"), ("press", "Return"), ("to", "第 1 条")]),
                # A pane of the leader's page, not a screen: Escape leaves the page.
                ("leaders › a leader › 履历介绍", [("strip", "政声"), ("press", "Return"), ("to", "第 1 条"),
                                               ("press", "Return"), ("at", "履历介绍")], False)],
    "photo": [("photo community", [("strip", "光影"), ("press", "Return"), ("to", "第 1 条")])],
    # The first choice of the local column asks whether to switch to the reader's city: its alert
    # is a row of its own; 忽略 (Escape) leaves the column as it is.
    "city": [("city column › 城市切换 alert", [("strip", "汐城")]),
             ("city picker 选择市州", [("strip", "汐城"), ("press", "Return"), ("at", "汐城 push button")])],
    "editor": [("column editor", [("to", "栏目")])],
    "tipoff": [("tip-off 爆料 form (--open)", [("open", "ComplainsViewController")])],
    "register": [("registration 注册", [("press", "F10"), ("press", "Return"), ("to", "立即登录/注册"),
                                        ("press", "Return"), ("to", "注册")])],
    "cache": [("设置 › 清空缓存 alert", [("press", "F10"), ("to", "设置 push button"), ("press", "Return"),
                                        ("to", "清空缓存")])],
}


def first_use_hint(orca, rows):
    """The first article a reader opens shows the text-size hint over it: it is said as the article
    opens, and Escape closes the hint alone, the article staying with the focus in it. The hint
    goes by itself after 5 s (GeneralNewsDetailsController::GuideMs): an Escape Orca echoed later
    than that after the hint was said closes the article, as it should, and is no fault."""
    home(orca)
    opener = follow(orca, [*NEWS, ("to", ARTICLE)], "the first article")
    m = orca.press("Return")
    try:
        said = " ".join(u.text for u in orca.answer(m, "the first article opening", GRACE)) or "(silent)"
    except RuntimeError:
        said = "(silent)"
    hint = orca.hear(m, lambda t: "字号" in t)
    e = orca.mark()
    orca.key("Escape")
    try:
        back = orca.answer_text(e, "Escape on the text-size hint", GRACE) or "(silent)"
    except RuntimeError:
        back = "(silent)"
    echo = next((u for u in orca.said(e) if orca.is_echo(u)), None)
    late = hint is not None and echo is not None and echo.at - hint.at >= 5
    stayed = not says(back, control_of(opener).split("，")[0])
    verdict = "yes" if stayed else ("the hint had gone by itself (%.1f s); Escape closed the article" % (echo.at - hint.at)
                                     if late else "no (closed the article)")
    row = ("first-use text-size hint", said, [], verdict, back)
    rows.append(row)
    print("| %s | %s | %s | %s | %s |" % (row[0], row[1], "none", row[3], row[4]))
    sys.stdout.flush()
    if hint is None:
        faults.append("the first-use text-size hint is not said as the first article opens: %r" % orca.text(m))
    if not stayed and not late:
        faults.append("Escape on the first-use text-size hint closed the article: %r" % back)


def photo_set_turning(orca, rows):
    """The photo set by keys: → on its picture turns to the next, and Orca says the new picture's
    place and caption."""
    label = "photo set › → turning"
    try:
        home(orca)
        follow(orca, [*NEWS, ("to", "组图：枫渡跨海大桥"), ("press", "Return"), ("to", "第 1 张")], label)
        # The focus stays on the picture: what Orca says of the turn is told as it comes.
        m = orca.press("Right")
        try:
            told = orca.await_true(lambda: next((u for u in orca.said(m) if "第 2 张" in u.text), None),
                                   "the turn told", GRACE)
            said = told.text
        except RuntimeError:
            said = orca.text(m) or "(silent)"
        back = heard(orca, "Escape", "Escape on the photo set")
        rows.append((label, said, [], "yes" if back != "(silent)" else "no", back))
        print("| %s | %s | none | %s | %s |" % (label, said, rows[-1][3], back))
        if "第 2 张" not in said:
            faults.append("→ on the photo set does not say the next picture: %r" % said)
    except RuntimeError as e:
        print("| %s | (not reached: %s) | | | |" % (label, str(e)[:160]))
        faults.append("%s: %s" % (label, e))


def close_search_hint(orca):
    """The news home's first-use hint of its search, while it shows, holds Tab with the tab bar:
    Return closes it. The focus is then on the column strip."""
    first = seek(orca, "Tab", lambda t: t.startswith(("点这里搜索新闻", "要闻 page tab")), "the column strip")
    if first.startswith("点这里搜索新闻"):
        heard(orca, "Return", "Return on the search's hint")


def notice_of(text):
    """What a notice says, without the role Orca puts before it ("notification 字号：中." → "字号：中.")."""
    return text[len("notification "):] if text.startswith("notification ") else text


def told_changes(orca):
    """What a key changes in the control that has the focus, heard: the news home's banner turned
    by → says its next page; in the column editor a shown column moved by Ctrl+→ says its new
    place; in an article the text size moved by → says the size."""
    start(orca)
    close_search_hint(orca)
    banner = seek(orca, "Tab", lambda t: re.search(r"第 \d+ 张，共 \d+ 张", t) is not None, "the banner")
    at, of = map(int, re.search(r"第 (\d+) 张，共 (\d+) 张", banner).groups())
    page = "第 %d 张，共 %d 张" % (at % of + 1, of)
    m = orca.press("Right")
    if orca.hear(m, lambda t: page in t) is None:
        faults.append("→ on the banner does not say its next page, %s: %r" % (page, orca.text(m)))
    print("→ on the banner %r: %r" % (banner, orca.text(m)))

    follow(orca, [("to", "栏目")], "the column editor")
    heard(orca, "Return", "Return on 栏目")
    seek(orca, "Tab", lambda t: t.startswith("排序"), "the editor's 排序")
    done = heard(orca, "space", "Space on 排序")
    if not says(done, "完成"):
        faults.append("Space on 排序 does not say the button's new word 完成: %r" % done)
    chip = seek(orca, "Tab", lambda t: "个，已选栏目" in t and "固定" not in t, "the first shown column that moves")
    name = chip.split("，")[0]
    place = "第 %d 个" % (int(re.search(r"第 (\d+) 个", chip).group(1)) + 1)
    m = orca.press("ctrl+Right")
    if orca.hear(m, lambda t: notice_of(t).startswith(name) and place in t) is None:
        faults.append("Ctrl+→ on %s does not say its new place, %s: %r" % (name, place, orca.text(m)))
    print("Ctrl+→ on %r: %r" % (chip, orca.text(m)))
    heard(orca, "Escape", "Escape on the column editor")

    # An article's text size. The first article opened shows the text-size hint, which Escape
    # closes; should the hint have gone by itself first, Escape closed the article: open it again.
    home(orca)
    follow(orca, [*NEWS, ("to", ARTICLE)], "the first article")
    heard(orca, "Return", "Return on the first article")
    if says(heard(orca, "Escape", "Escape on the text-size hint"), ARTICLE):
        heard(orca, "Return", "Return on the first article again")
    size = seek(orca, "Tab", lambda t: t.startswith("字号 push button"), "the article's 字号")
    opened = heard(orca, "Return", "Return on 字号")
    m = orca.press("Right")
    was = re.search(r"字号：(\w)", opened)
    if was is None:
        faults.append("the text size does not say its size as it opens: %r" % opened)
    told = orca.hear(m, lambda t: re.match(r"字号：(\w)", notice_of(t)) is not None and (
        was is None or re.match(r"字号：(\w)", notice_of(t)).group(1) != was.group(1)))
    print("字号 %r, then → : %r" % (opened, orca.text(m)))
    if told is None:
        faults.append("→ on the text size does not say the new size (it said %r on opening): %r" % (opened, orca.text(m)))


def walk_content(orca):
    """The content screens by keys at 414 (an article and its comments, the video article, a photo
    set, a vote, the board, the leaders, the photo community, a live room, search, the column
    editor, the city picker, registration, the share sheet, the alert of 清空缓存, the older tip-off
    form, which only --open opens): one table row each, as walk-keys prints. The first article
    opened shows the first-use text-size hint, walked first. $QIYU_ORCA_ROUTES picks some of
    CONTENT_ROUTES (and hint, turn: → in the photo set). For a walk's table, not a ctest (it takes long)."""
    import os
    start(orca)
    rows = []
    routes = [r for r in os.environ.get("QIYU_ORCA_ROUTES", "").split(",") if r] or ["hint"] + list(CONTENT_ROUTES) + ["turn"]
    for route in routes:
        if route == "hint":
            first_use_hint(orca, rows)
            continue
        if route == "turn":
            photo_set_turning(orca, rows)
            continue
        for label, steps, *back in CONTENT_ROUTES[route]:
            walk_one(orca, label, steps, rows, has_back=not back or back[0])
    print("-- the table:")
    print("| screen | what Orca says on open | unnamed stops | Escape back | focus after back |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| %s | %s | %s | %s | %s |" % (r[0], r[1], ", ".join(r[2]) or "none", r[3], r[4]))


def leader_tabs(orca):
    """A leader's page by keys from the news home: the column strip's 政声, the first leader's 查看更多新闻
    >>; then each of the page's tabs pressed by Return: Orca says what the page it turned to holds
    (the top of the biography, where a reader starts to read it; the first of the leader's news),
    not nothing."""
    start(orca)
    seek(orca, "Tab", lambda t: t.startswith("要闻 page tab"), "the column strip")
    seek(orca, "Right", lambda t: t.startswith("政声 page tab"), "the column 政声", 12)
    orca.settle()
    orca.key("Return")
    orca.settle()
    seek(orca, "Tab", lambda t: t.startswith("查看更多新闻"), "a leader's 查看更多新闻 >>")
    print("the leader's page: %r" % heard(orca, "Return", "Return on 查看更多新闻 >>"))
    for tab, after in (("履历介绍", lambda t: not t.startswith(("履历介绍", "read only", "用户跟帖"))),
                       ("相关新闻", lambda t: "条" in t or "list item" in t)):
        seek(orca, "Tab", lambda t, n=tab: t.startswith(n), "the tab " + tab)
        said = heard(orca, "Return", "Return on " + tab)
        print("| leader › %s | %s |" % (tab, said))
        if unnamed(said) or not after(said):
            faults.append("Return on the leader's %s says %r, not what the page turned to holds" % (tab, said))


SCENARIOS = {"sign-in": sign_in, "leader-tabs": leader_tabs, "screen-titles": screen_titles, "tab-titles": tab_titles, "video-poster": video_poster, "search": search,
             "walk": walk, "walk-keys": walk_keys,
             "walk-content": walk_content, "told-changes": told_changes}


def main():
    scenario, log, app_pid, patience = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    orca = Orca(log, app_pid, patience)
    code = 0
    try:
        SCENARIOS[scenario](orca)
    except Exception as e:  # a step that could not go on
        traceback.print_exc()
        faults.append(str(e))
    print("-- what Orca said:")
    for u in orca.said():
        print("  %s" % u)
    for f in faults:
        print("FAULT: " + f)
    if faults:
        code = 1
    print("orca check %s: %s" % (scenario, "passed" if code == 0 else "FAILED"))
    return code


if __name__ == "__main__":
    sys.exit(main())
