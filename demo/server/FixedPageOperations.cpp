// The group's fixed web pages that the app opens by address (about, privacy statement, the
// business page, the board's complaint guide and its notice on department replies), with
// sample text written for the demo. They are plain HTML and need no content files, so every
// test server serves them.
#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QStringList>

namespace {
struct FixedPage {
    const char *path;
    const char *title;
    QStringList paragraphs;
};

const QList<FixedPage> &fixedPages()
{
    static const QList<FixedPage> pages{
        {"/zorv/about.html", "关于我们",
         {QStringLiteral("栖屿是鹭洲晨刊报业集团的新闻客户端，每天为全省读者送上本地新闻、政务信息和生活服务。"),
          QStringLiteral("编辑部地址：鹭洲市滨海路十八号。读者热线：400-000-0000。")}},
        {"/zorv/ys.html", "隐私声明",
         {QStringLiteral("我们只收集提供服务所需的信息，例如您注册时填写的手机号码和您选择的城市。"),
          QStringLiteral("未经您的同意，我们不会向任何第三方提供您的个人信息。")}},
        {"/zorv/open.html", "商务合作",
         {QStringLiteral("欢迎各界朋友与栖屿开展广告投放、活动策划和内容合作。"),
          QStringLiteral("合作邮箱：hezuo@example.com。")}},
        {"/zorv/xw.html", "投诉须知",
         {QStringLiteral("请如实填写投诉内容，写明事件发生的时间、地点和经过，并留下联系方式。"),
          QStringLiteral("我们会将您的投诉转交相关部门，办理结果将在问政平台公布。")}},
        {"/notice/reply.html", "部门回复须知",
         {QStringLiteral("部门回复由相关单位或本报记者提供，内容仅代表回复单位的意见。"),
          QStringLiteral("如对回复有疑问，可以在问政平台继续留言。")}},
    };
    return pages;
}

QByteArray fixedPageHtml(const FixedPage &page)
{
    QString body;
    for (const QString &p : page.paragraphs)
        body += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>\n");
    const QString title = QString::fromUtf8(page.title).toHtmlEscaped();
    return (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width\"><title>")
            + title + QStringLiteral("</title></head>\n<body><h3>") + title + QStringLiteral("</h3>\n") + body
            + QStringLiteral("</body></html>\n"))
        .toUtf8();
}

const DemoContent::Registrar fixedPageOperations("fixed pages", [](StandInServer &server, DemoContent &) {
    for (const FixedPage &page : fixedPages()) {
        const QByteArray html = fixedPageHtml(page);
        server.onPath(QString::fromUtf8(page.path), [html](const RecordedRequest &) {
            return StandInReply::raw(html, "text/html; charset=utf-8");
        });
    }
});
}
