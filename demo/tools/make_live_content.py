#!/usr/bin/env python3
"""Writes the stand-in server's live rooms (demo/content/live/rooms.json): one room for every live
row of the news lists that make_news_content.py wrote, titled as its row, with the host posts
written below and chat lines of readers with avatars of their own. The rooms written by hand in
rooms.json ("default", the marathon, also opened for ids without a room; "quiet", not begun;
"ended") are kept, and the rows that open them are named in its "alias". Addresses start with
{base}, which the server replaces by its own address. Run after make_news_content.py."""

import glob
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
ROOMS = os.path.join(CONTENT, "live", "rooms.json")

HAND_WRITTEN = {"2361010": "default", "2388004": "ended", "2388020": "quiet"}
REPORTERS = ["林潮", "苏晴", "许帆", "陈屿", "周岚", "郑浩", "黄蕾", "吴川"]
PAPERS = {"汐城晨报": "{base}/demo/pictures/live/paper-xicheng.png",
          "鹭洲晨刊": "{base}/demo/pictures/live/paper-luzhou.png"}

# Readers in the chat, each with an avatar of their own (content/live/pictures).
CHATTERS = [("20001", "鹭洲阿梅"), ("20002", "滨海路跑团"), ("20003", "热心市民老周"), ("20004", "岚溪茶农小叶"),
            ("20005", "海边的猫"), ("20006", "骑车上班的阿杰"), ("20007", "枫渡老船长"), ("20008", "棠川小林"),
            ("20009", "读报的奶奶"), ("20010", "砚江摄影爱好者")]
CHAT_LINES = ["记者辛苦了，现场图片拍得真清楚。", "在外地工作，看直播就像回到了家乡。", "求多发几张现场照片！",
              "我就在现场，人比想象的还多。", "这个活动明年一定要去看看。", "给主办方点个赞，组织得很有序。",
              "家里老人也在看，说变化太大了。", "直播比看新闻稿更有现场感。", "有没有回放？晚上下班再看。",
              "孩子看得很认真，说长大也想去。", "停车方便吗？想带家人过去。", "为家乡的变化骄傲！"]

# Per room: the paper, its summary, the host posts (the first two show at once, the third comes
# with the next poll) and the picture of the first and last post; status 1 live, 2 ended.
EVENTS = {
    "2010": ("汐城晨报", "栎原十个社区同一天办邻里节，长桌宴、旧物交换和孩子们的才艺表演轮番登场。",
             ["上午九点，第一张长桌已经摆满各家拿手菜，海蛎煎和芋泥最受欢迎。",
              "旧物交换区里，一位老人用一台收音机换到了一套儿童绘本，说要送给孙女。",
              "傍晚的才艺表演压轴，社区合唱团唱起了老渔歌，不少居民跟着一起哼。"], "market", "festival", 2),
    "2020": ("汐城晨报", "三百多名志愿者沿榴乡海岸线清理垃圾，记者全程跟随。",
             ["志愿者分成十二个小组，从北礁一路向南，每人领到一副手套和两个编织袋。",
              "半小时后，第一批垃圾已经装满了一辆三轮车，塑料瓶和渔网最多。",
              "活动结束，共清理海滩垃圾三吨，组织方说下个月还会再来。"], "tide", "harbor", 2),
    "2030": ("汐城晨报", "桐浦老街夜市今晚开市，八十个摊位从街头排到街尾。",
             ["晚上六点半，摊主们陆续亮灯，炒米粉的锅气飘满整条街。",
              "七点刚过，老街已经挤满了人，最长的队排在一家卖石花膏的小摊前。",
              "管理方临时增加了两名志愿者，引导游客单向通行，现场秩序井然。"], "lantern", "market", 1),
    "2361020": ("鹭洲晨刊", "全省防汛应急演练今天上午在沿海五市同步举行，本报记者在汐城海堤现场。",
                ["九点整，演练开始，模拟台风登陆后海堤出现管涌险情。",
                 "抢险队员十分钟内运来两百袋沙包，在堤后筑起围井。",
                 "演练顺利结束，指挥部对各小组的到场时间一一点评。"], "tide", "harbor", 2),
    "2361030": ("鹭洲晨刊", "枫渡跨海大桥今天上午通车，本报在桥头、桥面和汐城收费站三处直播。",
                ["十点整，第一批车辆驶上大桥，桥头的居民挥动国旗欢送。",
                 "桥面上，记者乘坐的公交车用时十九分钟抵达汐城一侧。",
                 "通车首个小时，大桥车流平稳，未出现拥堵。"], "bridge", "ferry", 1),
    "2365010": ("鹭洲晨刊", "汐城港首趟中欧班列今天发车，满载五十个集装箱的海产品和茶叶。",
                ["列车停在港区铁路站台，工人们正在做最后一次加固检查。",
                 "十点零八分，汽笛长鸣，班列缓缓驶出站台。",
                 "据港务集团介绍，班列预计十六天后抵达目的地。"], "harbor", "ferry", 2),
    "2365020": ("鹭洲晨刊", "棠川二十位乡村主播同场带货，枇杷、笋干和海带是今天的主角。",
                ["直播间设在村委会礼堂，二十张桌子一字排开，每张桌前一部手机。",
                 "开播一小时，枇杷已经卖出三千箱，快递车排到了村口。",
                 "村支书说，今年准备再培训五十名村民做主播。"], "tea", "market", 1),
    "2366010": ("汐城晨报", "砚江古镇秋季灯会今晚开幕，百余盏手扎花灯点亮老街。",
                ["傍晚六点，老街两侧的花灯同时亮起，游客纷纷举起手机拍照。",
                 "最受欢迎的是一盏三米高的鲤鱼灯，扎灯师傅花了整整一个月。",
                 "灯会将持续到月底，每晚七点还有舞龙表演。"], "lantern", "festival", 1),
    "2366020": ("汐城晨报", "美术馆海洋主题展今天开展，策展人带着记者先看一遍。",
                ["第一展厅是六十年代渔民画，色彩浓烈，画的都是出海和归航。",
                 "第二展厅的装置用回收的渔网织成一片海浪，孩子们在下面钻来钻去。",
                 "展览免费开放，需要在美术馆公众号提前预约。"], "library", "tide", 2),
    "2367010": ("鹭洲晨刊", "全省龙舟邀请赛决赛在砚江江面进行，十二支队伍争夺冠军。",
                ["第一组预赛开始，鼓点整齐，岸边观众的喊声盖过了江风。",
                 "决赛中枫渡队在最后五十米反超，以半个船身的优势夺冠。",
                 "颁奖仪式上，枫渡队的老舵手说，这是他划的第二十个年头。"], "stadium", "ferry", 2),
    "2367020": ("汐城晨报", "青少年足球联赛揭幕战在汐城体育公园开踢。",
                ["上半场汐城实验小学队率先破门，看台上的家长们站了起来。",
                 "下半场岚溪队扳平比分，比赛进入最后十分钟的拉锯。",
                 "全场比赛结束，双方一比一握手言和。"], "stadium", "hills", 2),
    "2368010": ("鹭洲晨刊", "中学生机器人大赛决赛在汐城科技馆举行，三十支队伍同场竞技。",
                ["决赛任务是让机器人在三分钟内搬运十个积木，不能碰倒障碍。",
                 "汐城一中队的机器人用了两分十秒完成任务，现场响起掌声。",
                 "评委说，今年参赛作品的自主导航明显比去年成熟。"], "lab", "library", 2),
    "2368020": ("汐城晨报", "科技馆天文观测夜，今晚可以看到土星环。",
                ["天台上架起八台望远镜，排队的孩子已经有五十多个。",
                 "九点过后云层散开，土星清楚地出现在目镜里，孩子们惊呼起来。",
                 "科技馆说，下个月的观测夜将安排观看月面环形山。"], "hills", "lab", 1),
    "2369010": ("鹭洲晨刊", "中医院今天开始贴三伏贴，记者一早来到门诊大厅。",
                ["早上七点，门诊大厅已经排起长队，医院临时增开了四个窗口。",
                 "医生提醒，贴敷时间成人一般不超过两小时，皮肤敏感的要缩短。",
                 "截至中午，已有一千二百多名市民完成贴敷。"], "lab", "library", 2),
    "2369020": ("汐城晨报", "二十名医生走进滨海广场义诊，量血压、测血糖、答疑问。",
                ["义诊八点半开始，量血压的队伍排得最长。",
                 "心内科医生提醒，血压偏高的老人要按时服药，不要自行停药。",
                 "中午前，医生们共接待市民四百余人次，发放健康手册一千份。"], "market", "festival", 2),
    "2388010": ("汐城晨报", "汐城地铁二号线开始试乘，记者从起点站坐到终点站。",
                ["早上八点，第一列试乘列车从滨海站出发，车厢里坐满了受邀市民。",
                 "列车全程二十一公里，途经十六站，用时三十五分钟。",
                 "试乘结束，不少市民说换乘通道的指示牌还可以再清楚一些。"], "ferry", "bridge", 1),
    "2388030": ("汐城晨报", "第一届汐城海鲜美食节在老码头开幕，六十多家排档同场开灶。",
                ["中午十一点，开幕式上渔民们抬出一条两米长的大石斑。",
                 "最火的是海蛎煎和姜母鸭摊位，排队要等二十分钟。",
                 "美食节将持续三天，每晚八点有渔歌表演。"], "market", "harbor", 1),
    "2390010": ("鹭洲晨刊", "岚溪春茶开采节今天在高山茶园举行，采茶姑娘们天不亮就上了山。",
                ["清晨六点，茶园里雾气未散，第一筐嫩芽已经采满。",
                 "制茶师傅现场演示杀青和揉捻，茶香飘满整个晒场。",
                 "开采节上，今年的第一斤明前茶拍出了八千元。"], "tea", "hills", 2),
    "2391010": ("鹭洲晨刊", "梧陂湿地迎来观鸟季，观鸟协会的志愿者带着记者清点候鸟。",
                ["清晨五点半，湿地的芦苇丛里传来白鹭的叫声。",
                 "志愿者用望远镜数出了四十多只黑脸琵鹭，比去年多了十只。",
                 "湿地管理处说，观鸟季期间栈道每天六点开放。"], "tide", "hills", 1),
    "2691005": ("鹭洲晨刊", "夜里十点的砚江港区依然灯火通明，记者跟随夜班装卸工人走了一圈。",
                ["晚上十点，第一艘集装箱船靠泊，桥吊开始作业。",
                 "夜班工人每四小时轮换一次，食堂通宵供应热汤面。",
                 "凌晨一点，三百个集装箱全部卸完，船将在天亮前离港。"], "harbor", "lantern", 2),
    "2718005": ("汐城晨报", "记者和夜骑爱好者一起，沿刚贯通的滨海步道骑完全程十八公里。",
                ["晚上七点，三十多位夜骑爱好者在北岸灯塔下集合出发。",
                 "骑过中段的红树林，步道的灯带在林间绕出一道弧线。",
                 "九点到达终点老码头广场，全程用时一小时四十分钟。"], "harbor", "tide", 2),
    "2811010": ("鹭洲晨刊", "晨刊评论员在线回答读者关于早市、公交和老街改造的提问。",
                ["第一个问题来自读者“海边的猫”：早市越办越旺，怎么管好占道？",
                 "评论员说，划线经营加错时收摊，比一刀切更有烟火气。",
                 "一小时的答问结束，评论员说会把读者意见整理后转给有关部门。"], "library", "market", 2),
    "2812010": ("汐城晨报", "早高峰路况播报：记者在三个路口实时报道。",
                ["七点半，滨海大道往市区方向车流较大，车速约二十公里。",
                 "新开的公交专用道上，三路公交车准点到站，等车的人明显少了。",
                 "八点四十，各主要路口恢复畅通，早高峰结束。"], "bridge", "ferry", 2),
    "2813010": ("鹭洲晨刊", "深读记者重走渔港老街，寻访街上最后几家老手艺铺子。",
                ["老街口的补网铺还在，八十岁的老师傅一边补网一边讲当年的渔汛。",
                 "走到街中段，一家打铁铺改成了咖啡馆，店主保留了原来的风箱。",
                 "老街尽头，老师傅说，只要有人愿意学，手艺就不会断。"], "harbor", "market", 2),
    "2821010": ("汐城晨报", "汐城老街的骑楼正在修缮，工匠们用老办法补灰塑。",
                ["脚手架搭到了三楼，工匠正在清理骑楼檐口的旧灰塑。",
                 "修缮用的是掺了糯米浆的灰泥，配方是老师傅家里传下来的。",
                 "这一段骑楼预计年底完工，一层的老店铺照常营业。"], "lantern", "market", 1),
    "2822010": ("汐城晨报", "苇州芦苇荡进入收割季，村民们忙着割苇、打捆、晾晒。",
                ["清晨的芦苇荡一片金黄，收割机和镰刀同时下田。",
                 "打好捆的芦苇在河堤上晒成一排，远看像一道黄色的墙。",
                 "这些芦苇将编成席子和工艺品，销往省内外。"], "hills", "tide", 2),
    "2823010": ("鹭洲晨刊", "砚江百年老字号酱园今天开缸，第一缸新酱出缸。",
                ["晒场上两百口酱缸排得整整齐齐，酱香扑鼻。",
                 "老师傅揭开缸盖，用竹勺舀起新酱，颜色红亮。",
                 "第一缸新酱当天就被街坊们买空了。"], "tea", "market", 2),
    "2831010": ("汐城晨报", "老街鱼丸店的师傅现场演示手打鱼丸。",
                ["凌晨四点，师傅把新鲜马鲛鱼去骨刮成鱼泥。",
                 "鱼泥加盐和番薯粉，师傅用手掌摔打了足足二十分钟。",
                 "六点开门，第一锅鱼丸出锅，门口已经排起了队。"], "market", "harbor", 2),
    "2832010": ("汐城晨报", "环岛公交今天首发，记者坐上了第一班车。",
                ["早上六点半，第一班环岛公交从轮渡码头准时发车。",
                 "车上有不少带着鱼竿的老人，说以后去南湾钓鱼方便多了。",
                 "全程一小时十分钟，沿途经过八个村和两个景点。"], "ferry", "bridge", 2),
    "2833010": ("鹭洲晨刊", "流感高发季，中心医院呼吸科医生在线回答读者提问。",
                ["医生说，发热超过三天或者呼吸急促，要及时到医院就诊。",
                 "有读者问孩子要不要打流感疫苗，医生建议六个月以上的孩子都可以接种。",
                 "问答最后，医生提醒大家勤洗手、多通风，出门戴好口罩。"], "lab", "library", 2),
}


def avatar(index):
    return "{base}/demo/pictures/live/avatar%02d.png" % (index % len(CHATTERS) + 1)


def chat_line(room, k, pubtime):
    """The k-th chat line of the n-th room: a reader and a line of their own for that room."""
    n = room["n"]
    who = (n * 3 + k) % len(CHATTERS)
    uid, name = CHATTERS[who]
    return {"id": 900 + k + 1, "uid": uid, "username": name, "avatar": avatar(who), "ip": "10.0.0.%d" % (who + 1),
            "content": CHAT_LINES[(n * 5 + k * 7) % len(CHAT_LINES)], "pubtime": pubtime}


def room_of(n, row):
    paper, summary, moments, first_picture, last_picture, status = EVENTS[row["ID"]]
    start = 1796716800 + n * 86400
    face = PAPERS[paper]
    posts = []
    for k, text in enumerate(moments):
        posts.append({"ID": 5000 + k + 1, "Author": REPORTERS[(n + k) % len(REPORTERS)], "Title": "",
                      "Content": text, "Source": "来源：" + paper,
                      "picurl": "{base}/img/%s.jpg" % (first_picture if k == 0 else last_picture) if k != 1 else "",
                      "face": face, "pubtime": start + 1200 * (k + 1)})
    room = {"n": n}
    chat = [chat_line(room, k, start + 900 * (k + 1)) for k in range(3)]
    return {
        "Title": row["title"].split("｜", 1)[-1] + (" 图文直播" if status == 1 else " 直播回看"),
        "absContent": summary,
        "Author": paper,
        "avatar": face,
        "videourl": "",
        "isStore": 0,
        "status": status,
        "ptime": start,
        "url": "https://m.qiyu.example/live/%s.html" % row["ID"],
        # Newest first; a room on air brings its last post and chat line with the next poll.
        "posts": list(reversed(posts if status == 2 else posts[:2])),
        "later": [] if status == 2 else posts[2:],
        "chat": list(reversed(chat if status == 2 else chat[:2])),
        "laterChat": [] if status == 2 else chat[2:],
    }


def live_rows():
    rows = []
    for path in sorted(glob.glob(os.path.join(CONTENT, "news", "*.json"))):
        with open(path, encoding="utf-8") as f:
            for item in json.load(f)["items"]:
                if item["IsAtlas"] == "10" or item["IsDirect"] == "1":
                    rows.append(item)
    return rows


def main():
    with open(ROOMS, encoding="utf-8") as f:
        written = json.load(f)
    rooms = {name: written["rooms"][name] for name in sorted(set(HAND_WRITTEN.values()))}
    n = 0
    for row in live_rows():
        if row["ID"] in HAND_WRITTEN:
            continue
        if row["ID"] not in EVENTS:
            raise SystemExit("no room written for the live row %s %s" % (row["ID"], row["title"]))
        rooms[row["ID"]] = room_of(n, row)
        n += 1
    with open(ROOMS, "w", encoding="utf-8") as f:
        json.dump({"alias": HAND_WRITTEN, "rooms": rooms}, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
