#!/usr/bin/env python3
"""Writes the stand-in server's topics (demo/content/topics/topics.json) and push history
(demo/content/push/history.json) from the news lists that make_news_content.py wrote, so that
every row they show opens the article the news lists open. Every topic row of the news lists
opens a topic of its own title; its sections name their items by id, which the server looks up
in the news lists. Run after make_news_content.py."""

import copy
import glob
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


PLACES = ["雁岭关", "汐城", "岚溪", "枫渡", "梧陂", "棠川", "砚江", "苇州", "桐浦", "榴乡", "栎原", "荻口", "檀屿", "溪南"]

# Topics of the banners, described by hand; the others are described from their row.
DESCRIPTIONS = {
    "2691003": ("枫渡跨海大桥主桥今日合龙，这座连接枫渡与汐城的大桥全长十二公里，建成后两地车程将缩短到二十分钟。"
                "本专题记录大桥从打下第一根桩到合龙的三年，汇集建设者的故事、现场图片和沿线城市的新变化。"),
    "2718003": ("第一届汐城海鲜美食节在老码头开幕，六十多家渔家排档和老字号摆开长桌宴。"
                "本专题汇集美食节的现场报道、图片和吃货攻略，带你尝遍汐城的海味。"),
    "2700004": ("梧陂这几年变了样：湿地公园候鸟归来，古桥完成加固，夜市灯火更亮。"
                "本专题用图片讲述梧陂的新变化，欢迎读者留言分享你镜头里的梧陂。"),
}


def all_lists():
    """Every news list by column id, in file order."""
    lists = {}
    for path in sorted(glob.glob(os.path.join(CONTENT, "news", "*.json"))):
        with open(path, encoding="utf-8") as f:
            lists[os.path.basename(path)[:-5]] = json.load(f)["items"]
    return lists


def place_of(title):
    for place in PLACES:
        if place in title:
            return place
    return ""


def own_topics(lists):
    """A topic for every topic row but the civic-city one (the default topic), and its sections.
    A banner's topic takes its rows from the column whose banner it is (the banner id less 330)."""
    topics, sections = {}, {}
    banner_columns = {"2691": "2361", "2700": "2", "2718": "2388", "2720": "2390", "2721": "2391"}
    for classid, items in lists.items():
        column = banner_columns.get(classid, str(int(classid) - 330) if str(int(classid) - 330) in lists
                                    and 2718 <= int(classid) <= 2731 else classid)
        for row in items:
            if row["IsAtlas"] != "2" or row["ID"] == "2361005":
                continue
            title = row["title"].split("｜", 1)[-1]
            place = place_of(title)
            near = [i["ID"] for i in lists[column] if readable(i)]
            start = int(row["ID"]) % max(1, len(near) - 6)
            related = [i["ID"] for c in sorted(lists) for i in lists[c]
                       if readable(i) and place and place in i["title"] and i["ID"] not in near][:6]
            photos = [i["ID"] for c in sorted(lists) for i in lists[c]
                      if i["IsAtlas"] == "1" and (place and place in i["title"] or c == column)][:3]
            tags = []
            for n, (name, ids) in enumerate([("最新进展", near[start:start + 8] or near[:8]),
                                             ("图说" + (place or ""), photos),
                                             ("相关阅读", related)], 1):
                if ids:
                    tag = row["ID"] + str(n)
                    sections[tag] = {"TagName": name, "items": ids}
                    tags.append(tag)
            summary = row["absContent"] or "记者从相关部门获悉，这项工作已按计划推进。"
            topics[row["ID"]] = {
                "title": title,
                "picurl": row["BigPic"] or row["pic"],
                "descriptions": DESCRIPTIONS.get(row["ID"], "“%s”专题持续关注%s的最新动态。%s"
                                                 "本专题汇集现场报道、图片和相关阅读，欢迎读者留言分享身边的变化。"
                                                 % (title, place or "各地", summary)),
                "url": "{{base}}/web/page.html?topic=" + row["ID"],
                "sections": tags,
            }
    return topics, sections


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
    topics, own_sections = own_topics(all_lists())
    topics["default"] = topic
    all_sections = {tag: {"TagName": name, "items": items} for tag, (name, items) in sections.items()}
    all_sections.update(own_sections)
    write(os.path.join(CONTENT, "topics", "topics.json"), {"topics": topics, "sections": all_sections})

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
