/*
 * Helpers for tests of the article page builder. FakeLookups answers the builder's store reads
 * (column, and liked state for news, politics and photo items) from public fields, and ignores the
 * ids it is given. pageContext puts those lookups into a Context with a fixed template folder,
 * zone and notice address. picture, article and boardItem build models with fixed values, so a
 * test sets only the body and pictures.
 */
#pragma once

#include "detail/DetailLookups.h"
#include "detail/HandleNewsDetail.h"
#include "utils/CommonFunc.h"

#include <QTimeZone>

// Answers the page builder's store reads from fields the test sets.
class FakeLookups : public DetailLookups
{
public:
    // Left empty, column() reports that no column is known for any id.
    std::optional<ColumnItem> columnItem;
    bool newsLiked = false;
    bool politicsLiked = false;
    bool photoLiked = false;

    std::optional<ColumnItem> column(const std::optional<QString> &) const override { return columnItem; }
    bool isNewsDetailZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return newsLiked;
    }
    bool isPoliticsZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return politicsLiked;
    }
    bool isPhotographZan(const std::optional<QString> &, const std::optional<QString> &) const override
    {
        return photoLiked;
    }
};

inline HandleNewsDetail::Context pageContext(const FakeLookups &lookups)
{
    HandleNewsDetail::Context c;
    // The Context keeps only a pointer, so the FakeLookups passed in must outlive every use of the
    // returned Context.
    c.lookups = &lookups;
    c.templateFolder = QStringLiteral(":/pages");
    c.zone = QTimeZone(8 * 3600); // the province's zone, fixed so texts do not follow the machine
    c.replyNoticeUrl = QStringLiteral("http://wz.example/notice.html");
    return c;
}

inline NewsDetailImageModel picture(const QString &url, qint64 width, const QString &ref)
{
    NewsDetailImageModel p;
    p.url = url;
    p.width = width;
    p.ref = ref;
    return p;
}

inline NewsDetailsModel article(const QString &body, const QList<NewsDetailImageModel> &pictures = {})
{
    NewsDetailsModel d;
    d.ID = QStringLiteral("9001");
    d.ClassID = QStringLiteral("19");
    d.title = QStringLiteral("栖屿新港开通首条夜间航线");
    d.ClassCn = QStringLiteral("要闻");
    d.Source = QStringLiteral("鹭洲晨刊");
    d.PublishTime = QStringLiteral("1700000000");
    // The builder reads Content as base64, so the plain body is encoded here and tests can pass
    // readable text.
    d.Content = CommonFunc::base64StringFromText(body);
    d.IMG = pictures;
    d.support = QStringLiteral("7");
    return d;
}

inline ComplainsDetailModel boardItem(const QString &content, const QList<NewsDetailImageModel> &pictures = {})
{
    ComplainsDetailModel d;
    d.id = QStringLiteral("501");
    d.isNews = QStringLiteral("0");
    d.title = QStringLiteral("老城区路灯多日不亮");
    d.laiyuan = QStringLiteral("网友");
    d.format_time = QStringLiteral("11月14日 18:20");
    d.views = QStringLiteral("321");
    d.content = content;
    d.imgs = pictures;
    d.category = QStringLiteral("城建");
    d.zan = QStringLiteral("4");
    return d;
}
