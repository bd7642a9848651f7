#!/usr/bin/env python3
"""Writes the stand-in server's column list and news lists (demo/content/columns.json and
demo/content/news/<column id>.json): the bar's columns, 政声's "时政要闻", the subscription
columns, every city column of the city picker and the banner lists. The texts are made up for
this project: short headline phrases per column, combined with the province's place names.
Addresses start with {{base}}, which the server replaces by its own address. Run again after
editing the phrases, then make_topic_content.py and make_live_content.py."""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")

PLACES = ["汐城", "岚溪", "枫渡", "梧陂", "棠川", "砚江", "苇州", "桐浦", "榴乡", "栎原", "荻口", "檀屿"]
PICTURES = ["harbor", "tide", "bridge", "market", "hills", "lantern", "stadium", "lab", "tea", "ferry",
            "festival", "library"]

# Server order of the column bar. "2638" is the board, which the app keeps as "2408". The
# subscription feed "2" loads nothing until it is pulled, so a news column comes first.
COLUMNS = [
    {"classid": "2361", "title": "要闻", "defult": "1", "flag": "1", "lbo": "2691", "orders": "0"},
    {"classid": "2388", "title": "汐城", "defult": "1", "flag": "1", "lbo": "2718", "orders": "0"},
    {"classid": "2", "title": "订阅", "defult": "1", "flag": "1", "lbo": "2700", "orders": "0"},
    {"classid": "2638", "title": "问政", "defult": "1", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2736", "title": "光影", "defult": "1", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2637", "title": "政声", "defult": "1", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2365", "title": "财经", "defult": "1", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2366", "title": "文旅", "defult": "1", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2367", "title": "体育", "defult": "0", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2368", "title": "科教", "defult": "0", "flag": "0", "lbo": "", "orders": "0"},
    {"classid": "2369", "title": "健康", "defult": "0", "flag": "0", "lbo": "", "orders": "0"},
]

# Headline phrases per column; "{p}" is a place name.
PHRASES = {
    "2": ["{p}早市迎来春季第一批海鲜", "{p}社区食堂试行扫码点餐", "{p}老街改造后重新开放",
          "{p}公交新开两条夜间线路", "{p}图书馆延长周末开放时间", "{p}举办邻里运动会",
          "{p}志愿者清理海滩垃圾三吨", "{p}新建口袋公园五处", "{p}菜篮子价格保持平稳",
          "{p}小学开设海洋科普课"],
    "2361": ["{p}港区新泊位投入运营", "全省春耕进度过半，{p}领先", "{p}跨海大桥完成荷载试验",
             "{p}出台稳就业十二条措施", "{p}入选省级文明城市候选名单", "{p}海堤加固工程全面完工",
             "{p}开通首条城际快线", "{p}上半年外贸进出口增长", "{p}启动老旧小区加装电梯",
             "{p}防汛应急演练圆满完成"],
    "2388": ["汐城地铁二号线开始试运行", "汐城滨海步道全线贯通", "汐城发布夏季错峰用电安排",
             "汐城老码头变身文创街区", "汐城新增十个便民服务点", "汐城渔港休渔期管理启动",
             "汐城中心医院开设夜间门诊", "汐城举办首届海鲜美食节", "汐城轮渡恢复双向对开",
             "汐城公园绿道夜景灯光亮起"],
    "2390": ["岚溪茶园进入春茶采摘季", "岚溪古镇修缮工程开工", "岚溪溪流治理见成效",
             "岚溪山区公路完成拓宽", "岚溪乡村学校迎来新教师"],
    "2391": ["梧陂湿地公园候鸟归来", "梧陂古桥完成加固", "梧陂稻田迎来开镰",
             "梧陂夜市延长营业时间", "梧陂乡村图书室开放"],
    "2365": ["{p}小微企业贷款余额创新高", "{p}港口集装箱吞吐量稳步上升", "{p}海产品出口订单回暖",
             "{p}新能源产业园签约八个项目", "{p}消费券带动周末客流", "{p}农产品直播带货走俏",
             "{p}数字人民币试点扩围", "{p}物流园区智能仓储上线", "{p}民宿经济带动村民增收",
             "{p}首家跨境电商综合服务中心开业"],
    "2366": ["{p}古厝群申报历史文化街区", "{p}海岛露营地迎来旺季", "{p}非遗木偶戏走进校园",
             "{p}灯会吸引游客十万人次", "{p}滨海骑行线路推荐", "{p}博物馆推出夜游专场",
             "{p}渔村民俗节开幕", "{p}茶山徒步路线完成整修", "{p}老戏台重新唱响闽腔",
             "{p}美术馆举办海洋主题展"],
    "2367": ["{p}马拉松报名人数创纪录", "{p}龙舟队备战全省赛事", "{p}青少年足球联赛开踢",
             "{p}全民健身中心免费开放", "{p}帆船训练基地迎来新学员", "{p}篮球队主场取得三连胜",
             "{p}举办沙滩排球邀请赛", "{p}体育公园新增攀岩墙", "{p}游泳馆开设暑期公益班",
             "{p}老年门球赛热闹开场"],
    "2368": ["{p}中学生机器人队获省赛一等奖", "{p}海洋研究所发现新藻种", "{p}职业院校新设无人机专业",
             "{p}科技馆上线天文观测夜", "{p}高校与企业共建实验室", "{p}乡村课堂接入远程教学",
             "{p}少儿编程夏令营开营", "{p}图书馆开设科普讲座季", "{p}台风预警系统完成升级",
             "{p}大学生创新项目落地"],
    "2369": ["{p}社区医院开设慢病门诊", "{p}夏季防暑指南发布", "{p}家庭医生签约率提升",
             "{p}中医院推出三伏贴服务", "{p}无偿献血点延长服务时间", "{p}儿童疫苗接种预约上线",
             "{p}健步走活动覆盖全部街道", "{p}食品安全抽检结果公布", "{p}急救知识进商场",
             "{p}养老服务中心新增床位"],
    # The columns of the subscription tree (demo/content/subscription), opened one by one.
    "2811": ["短评：{p}的早市为何越办越旺", "短评：让{p}的公交再晚一点", "短评：{p}老街改造贵在留住烟火气",
             "短评：{p}的口袋公园要常修常新", "短评：给{p}的志愿者点个赞"],
    "2812": ["早知道：{p}今起调整部分公交线路", "早知道：{p}周末有雷阵雨", "早知道：{p}图书馆闭馆检修一天",
             "早知道：{p}渡轮加开早班", "早知道：{p}菜价小幅回落"],
    "2813": ["深读｜{p}渔港的最后一代手艺人", "深读｜一条街道的二十年：{p}老城更新记",
             "深读｜{p}湿地里的守鸟人", "深读｜{p}山村学校的第一届毕业生", "深读｜{p}海堤背后的人"],
    "2821": ["{p}巷口的修鞋摊开了三十年", "{p}老屋里开出社区书房", "{p}街巷里的早点地图",
             "{p}骑楼下的手写招牌", "{p}小巷迎来第一家咖啡馆"],
    "2822": ["{p}湿地边的观鸟小屋", "{p}芦苇编织走进课堂", "{p}渔家乐的夏天",
             "{p}小城里的露天电影", "{p}河堤上的晨跑队"],
    "2823": ["{p}古镇的竹编手艺", "{p}时令枇杷上市", "{p}老字号酱园开门迎客",
             "{p}木雕艺人的新徒弟", "{p}茶农的春天"],
    "2831": ["{p}老街的鱼丸店", "{p}夜市里的海蛎煎", "{p}山里的土笋冻",
             "{p}一碗咸饭的讲究", "{p}早茶铺子的第三代"],
    "2832": ["{p}周末自驾路线推荐", "{p}新开通的环岛公交", "{p}假日渡轮加班表",
             "{p}骑行绿道全线开放", "{p}停车难有了新办法"],
    "2833": ["医生提醒：{p}进入流感高发期", "医生提醒：夏季{p}防中暑要点", "医生提醒：{p}儿童近视早防",
             "医生提醒：{p}老人跌倒怎么办", "医生提醒：{p}饮食清淡少盐"],
    # 政声's ordinary list, "时政要闻".
    "2637": ["省政府常务会议部署{p}港区建设", "{p}召开优化营商环境推进会", "省人大代表到{p}调研乡村振兴",
             "{p}公布年度十件民生实事", "{p}政务服务中心推行“一窗通办”", "省政协委员视察{p}海堤工程",
             "{p}出台老旧小区改造实施方案", "{p}召开防汛防台工作会议", "{p}政府工作报告解读",
             "{p}启动基层减负专项整治"],
    "2700": ["订阅精选：{p}一周要事回顾", "订阅精选：{p}周末去哪儿", "订阅精选：{p}城事速览",
             "订阅精选：{p}图说新变化"],
    "2691": ["{p}港区夜景", "{p}春耕画卷", "{p}跨海大桥合龙", "{p}海堤新貌"],
    "2718": ["汐城滨海步道航拍", "汐城老码头新生", "汐城海鲜美食节", "汐城地铁试运行"],
    "2720": ["岚溪茶园晨雾", "岚溪古镇夜色"],
    "2721": ["梧陂湿地晨光", "梧陂古桥倒影"],
}

# The local-news columns of the city picker: id -> city name (the banner column is the id plus 330,
# as the app's city table has it). 汐城 (2388), 岚溪 (2390) and 梧陂 (2391) have phrases of their own.
CITIES = {"2389": "枫渡", "2392": "棠川", "2393": "砚江", "2394": "苇州", "2395": "桐浦", "2396": "榴乡",
          "2397": "栎原", "2398": "荻口", "2399": "檀屿", "2400": "溪南", "2401": "雁岭关"}
# A city column's rows and banner items; "{p}" is the city.
CITY_PHRASES = ["{p}老城区道路完成提升改造", "{p}新建社区卫生服务站投用", "{p}渔港码头迎来开渔季",
                "{p}举办第三届乡村文化节", "{p}中小学新学期增加学位两千个", "{p}河道清淤工程进入收尾",
                "{p}菜市场完成改造重新开业", "{p}开通两条城乡公交新线路", "{p}特色民宿入选省级示范",
                "{p}图书馆分馆走进乡镇"]
CITY_BANNER_PHRASES = ["{p}城市新貌", "{p}四季风光", "{p}城事一览"]

SUMMARIES = ["记者从相关部门获悉，这项工作已按计划推进，市民反响良好。",
             "据介绍，下一步还将听取群众意见，持续完善配套服务。",
             "现场不少市民表示，变化看得见、摸得着。",
             "有关负责人说，相关举措将在年内全面落实。"]

COLUMN_NAMES = {c["classid"]: c["title"] for c in COLUMNS}
COLUMN_NAMES.update({c: name for c, name in CITIES.items()})
COLUMN_NAMES.update({str(int(c) + 330): name for c, name in CITIES.items()})
COLUMN_NAMES.update({"2390": "岚溪", "2700": "订阅", "2691": "要闻", "2718": "汐城", "2720": "岚溪",
                     "2391": "梧陂", "2721": "梧陂", "2811": "晨刊评论", "2812": "鹭洲早知道", "2813": "深读",
                     "2821": "汐城街巷", "2822": "苇州故事", "2823": "砚江风物", "2831": "美食", "2832": "出行",
                     "2833": "健康提醒"})

# The kind of each position within a page of ten, so that every page shows every kind.
PAGE_KINDS = ["bigpic", "article", "photoset", "article", "topic", "advert", "article", "vote", "webpage", "live"]
# A banner item goes to the router as a standard row, which opens no photo set: banners hold none.
BANNER_KINDS = ["article", "article", "topic", "vote", "live"]
# The subscription feed shows no carousel; its banner items only report their impressions.
FEED_BANNER_KINDS = ["advert", "article", "photoset", "topic", "vote"]
# The cities' and 时政要闻's lists have no live rooms; a city's banner ends with its topic.
PLAIN_PAGE_KINDS = ["bigpic", "article", "photoset", "article", "topic", "article", "article", "vote", "webpage",
                    "article"]
CITY_BANNER_KINDS = ["article", "article", "topic"]
SUBSCRIPTION_COLUMNS = ["2811", "2812", "2813", "2821", "2822", "2823", "2831", "2832", "2833"]


def base(path):
    return "{{base}}" + path


def picture(n):
    return base("/img/%s.jpg" % PICTURES[n % len(PICTURES)])


def item(classid, n, kind, title):
    news_id = str(int(classid) * 1000 + n + 1)
    day = 28 - n // 3
    hour = 20 - (n % 3) * 4
    it = {
        "ID": news_id,
        "IsDirect": "0",
        "Statusdirect": "0",
        "DID": "",
        "ClassID": classid,
        "ParentID": "0",
        "flag": 0,
        "hcity": "",
        "biaoqian": "",
        "Url": "",
        "IsPic": "1",
        "IsAtlas": "0",
        "IsBigPic": 0,
        "BigPic": "",
        "tnum": 0,
        "tuji": [],
        "jixing": [],
        "IsTitle": "0",
        "pic": picture(n),
        "ypic": base("/img/thumb.jpg") if n % 4 == 3 else picture(n + 3),
        "title": title,
        "PublishTime": "2024-05-%02d %02d:%02d:00" % (max(day, 1), hour, (n * 7) % 60),
        "ClassCn": COLUMN_NAMES.get(classid, ""),
        "absContent": SUMMARIES[n % len(SUMMARIES)],
        "reply": str((n * 13) % 97),
        "Hits": 100 + n * 37,
        "show": str(100 + n * 37),
        "clktracker": "",
        "imptracker": "",
        "iswpp": "1" if n == 6 else "0",
    }
    if kind == "bigpic":
        it["IsBigPic"] = 1
        it["BigPic"] = picture(n + 1)
        it["biaoqian"] = "头条"
    elif kind == "photoset":
        it["IsAtlas"] = "1"
        pics = [{"ID": int(news_id) * 10 + k, "Title": "%s（%d）" % (title, k + 1),
                 "ImageUrl": picture(n + k), "Content": "图%d：%s" % (k + 1, SUMMARIES[k % len(SUMMARIES)])}
                for k in range(3 + n % 2)]
        it["tuji"] = pics
        it["tnum"] = len(pics)
        it["title"] = "组图：" + title
    elif kind == "topic":
        it["IsAtlas"] = "2"
        it["title"] = "专题｜" + title
        it["biaoqian"] = "专题"
    elif kind == "advert":
        it["IsAtlas"] = "7"
        it["title"] = "推广：鹭洲晨刊数字版限时免费阅读"
        it["BigPic"] = base("/img/festival.jpg")
        it["Url"] = base("/web/ad.html")
        it["imptracker"] = base("/track/imp?ad=%s" % news_id)
        it["clktracker"] = base("/track/clk?ad=%s" % news_id)
        it["biaoqian"] = "广告"
        it["absContent"] = ""
    elif kind == "vote":
        it["IsAtlas"] = "9"
        it["title"] = "你怎么看？" + title
        it["Url"] = base("/web/vote.html?id=%s" % news_id)
        it["biaoqian"] = "互动"
    elif kind == "webpage":
        it["IsAtlas"] = "6"
        it["Url"] = base("/web/page.html?id=%s" % news_id)
    elif kind == "live":
        it["IsAtlas"] = "10"
        it["IsDirect"] = "1"
        it["Statusdirect"] = "1"
        it["DID"] = str(500 + n)
        it["title"] = "直播｜" + title
        it["biaoqian"] = "直播"
    if classid == "2361" and kind == "article" and n % 10 == 3:
        it["ParentID"] = "2847"  # partner channel article
    if classid == "2361" and n == 11:
        it["flag"] = 3
    return it


# What each live row broadcasts (its room's title, after "直播｜"); the rooms are written by
# make_live_content.py. The first of 要闻 is the sample room of the tests.
LIVE_TITLES = {
    "2010": "栎原社区邻里节现场", "2020": "榴乡海滩净滩行动", "2030": "桐浦夜市开市第一晚",
    "2361010": "汐城国际马拉松鸣枪开跑", "2361020": "全省防汛应急演练", "2361030": "枫渡跨海大桥通车仪式",
    "2365010": "汐城港首趟中欧班列发车", "2365020": "棠川农产品直播带货节",
    "2366010": "砚江古镇秋季灯会开幕", "2366020": "美术馆海洋主题展开展导览",
    "2367010": "全省龙舟邀请赛决赛", "2367020": "青少年足球联赛揭幕战",
    "2368010": "中学生机器人大赛决赛", "2368020": "科技馆天文观测夜",
    "2369010": "中医院三伏贴首日", "2369020": "社区义诊进广场",
    "2388010": "汐城地铁二号线试乘", "2388030": "汐城海鲜美食节开幕",
    "2390010": "岚溪春茶开采节", "2391010": "梧陂湿地观鸟季",
    "2691005": "砚江港区夜间作业探访", "2718005": "汐城滨海步道夜骑",
    "2811010": "晨刊评论员在线答读者问", "2812010": "早高峰路况播报", "2813010": "记者重走渔港老街",
    "2821010": "汐城骑楼修缮现场", "2822010": "苇州芦苇荡收割季", "2823010": "砚江老字号酱园开缸",
    "2831010": "老街鱼丸手打现场", "2832010": "环岛公交首发试乘", "2833010": "医生在线答流感问题",
}

# Items that stand for another kind than their place in the page gives them.
SPECIAL_ITEMS = {
    # A live room without the live flag.
    "2388004": {"IsAtlas": "10", "biaoqian": "直播", "title": "直播回看｜汐城渔港开渔节",
                "absContent": "开渔节当天，上百艘渔船依次出港，岸边挤满了送行的家人。"},
    # The announcement of a room that has not begun.
    "2388020": {"title": "直播预告｜汐城两会新闻发布会",
                "absContent": "发布会定于明日上午九时开始，届时本报将进行图文直播。"},
    # The topic of the civic-city campaign.
    "2361005": {"title": "专题｜文明城市创建进行时"},
    # A board item, on the column's second page.
    "2388014": {"IsAtlas": "11", "biaoqian": "问政", "title": "问政｜汐城老街路灯何时修好？",
                "absContent": "居民反映老街一段路灯连续多日不亮，相关部门已到现场查看。"},
}


def written_titles():
    """The titles of the hand-written articles (content/articles), by id: their rows carry
    the same title, so a row opens the article it names."""
    titles = {}
    folder = os.path.join(CONTENT, "articles")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                titles[name[:-5]] = json.load(f)["data"]["title"]
    return titles


def news_list(classid, count, kinds=PAGE_KINDS, phrases=None):
    phrases = phrases or PHRASES[classid]
    titles = written_titles()
    items = []
    for n in range(count):
        phrase = phrases[n % len(phrases)]
        title = phrase.format(p=PLACES[(n // len(phrases) + n) % len(PLACES)])
        kind = kinds[n % len(kinds)]
        it = item(classid, n, kind, title)
        if it["ID"] in LIVE_TITLES:
            it["title"] = "直播｜" + LIVE_TITLES[it["ID"]]
        it.update(SPECIAL_ITEMS.get(it["ID"], {}))
        if it["ID"] in titles and it["IsAtlas"] == "0":
            it["title"] = titles[it["ID"]]
        items.append(it)
    return items


def write(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    write(os.path.join(CONTENT, "columns.json"), {"statecode": 1, "version": "3.9", "lanmu": COLUMNS})
    lists = {"2": 30, "2361": 30, "2388": 30, "2365": 25, "2366": 25, "2367": 20, "2368": 20, "2369": 20,
             "2390": 10, "2391": 10}
    for classid, count in lists.items():
        write(os.path.join(CONTENT, "news", classid + ".json"), {"items": news_list(classid, count)})
    for classid in SUBSCRIPTION_COLUMNS:
        write(os.path.join(CONTENT, "news", classid + ".json"), {"items": news_list(classid, 15)})
    write(os.path.join(CONTENT, "news", "2637.json"), {"items": news_list("2637", 20, PLAIN_PAGE_KINDS)})
    for classid, city in CITIES.items():
        rows = [p.replace("{p}", city) for p in CITY_PHRASES]
        write(os.path.join(CONTENT, "news", classid + ".json"),
              {"items": news_list(classid, len(rows), PLAIN_PAGE_KINDS, rows)})
        banner = [p.replace("{p}", city) for p in CITY_BANNER_PHRASES]
        write(os.path.join(CONTENT, "news", str(int(classid) + 330) + ".json"),
              {"items": news_list(str(int(classid) + 330), len(banner), CITY_BANNER_KINDS, banner)})
    for banner in ["2700", "2691", "2718", "2720", "2721"]:
        count = 2 if banner in ("2720", "2721") else 5
        kinds = FEED_BANNER_KINDS if banner == "2700" else BANNER_KINDS
        write(os.path.join(CONTENT, "news", banner + ".json"), {"items": news_list(banner, count, kinds)})


if __name__ == "__main__":
    main()
