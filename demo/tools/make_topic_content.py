#!/usr/bin/env python3
"""Writes the stand-in server's topics (demo/content/topics/topics.json) and push history
(demo/content/push/history.json) from the news lists that make_news_content.py wrote, so that
every row they show opens the article the news lists open. Run after make_news_content.py."""

import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")


def news(classid):
    with open(os.path.join(CONTENT, "news", classid + ".json"), encoding="utf-8") as f:
        return json.load(f)["items"]


def readable(item):
    """Rows that open an article or a photo set."""
    return item["IsAtlas"] in ("0", "1") and item["IsDirect"] != "1" and item["Url"] == ""


def picked(classid, count, start=0):
    return [copy.deepcopy(i) for i in news(classid) if readable(i)][start:start + count]


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    # Section id -> (name, items). "2373" is the chosen city's local-news column: its rows open
    # as local news.
    sections = {
        "9101": ("最新进展", picked("2361", 15) + picked("2365", 8)),
        "9102": ("城市面貌", picked("2366", 6)),
        "9103": ("市民声音", picked("2365", 5)),
        "9104": ("图说文明", [i for c in ("2367", "2368") for i in picked(c, 12) if i["IsAtlas"] == "1"][:3]),
        "2373": ("本地快讯", picked("2388", 8)),
        "9106": ("各地动态", picked("2369", 4)),
    }
    topic = {
        "title": "文明城市创建进行时",
        "picurl": "{{base}}/img/festival.jpg",
        "descriptions": ("全省各地正在开展文明城市创建工作。本专题汇集“最新进展”、城市面貌、市民声音和各地动态，"
                         "记录街巷里的点滴变化：老街换新颜，口袋公园多了起来，志愿者走进社区，公交站台更整洁，"
                         "夜市更有烟火气。欢迎读者通过客户端留言，说说你身边的文明故事。"),
        "url": "{{base}}/web/page.html?topic=1",
        "sections": list(sections.keys()),
    }
    write(os.path.join(CONTENT, "topics", "topics.json"), {
        "topics": {"default": topic},
        "sections": {tag: {"TagName": name, "items": items} for tag, (name, items) in sections.items()},
    })

    # The push history: a mix of row kinds across three pages of ten.
    history = []
    history += picked("2361", 6)
    history += [copy.deepcopy(i) for i in news("2361") if i["IsAtlas"] == "2"][:1]   # a topic
    history += [copy.deepcopy(i) for i in news("2361") if i["flag"] == 3][:1]        # opens with kind 5
    history += [copy.deepcopy(i) for i in news("2365") if i["IsAtlas"] == "7"][:1]   # an advert: a plain row here
    local = picked("2388", 5)
    for i in local:
        i["ClassID"] = "2373"  # pushed as the chosen city's local news
    history += local
    history += picked("2366", 6)
    history += picked("2368", 4)
    write(os.path.join(CONTENT, "push", "history.json"), {"items": history})


if __name__ == "__main__":
    main()
