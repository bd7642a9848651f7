#include "DetailPageSupport.h"
#include "HtmlDom.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {

// A stand-in for the browser side: a document with the elements the handlers touch, and a bridge
// that records every call and registration.
const char *const kStubs = R"JS(
var calls = [];
var handlers = {};
var defaultHandler = null;
var listeners = {};
var elements = {};
function element(id) {
  var e = { id: id, innerHTML: '', textContent: '', className: '', style: {}, children: [],
            appendChild: function (c) { this.children.push(c); } };
  elements[id] = e;
  return e;
}
var document = {
  getElementById: function (id) { return elements.hasOwnProperty(id) ? elements[id] : null; },
  addEventListener: function (type, fn) { listeners[type] = fn; },
  createElement: function (tag) { return { tagName: tag, textContent: '' }; }
};
var stubBridge = {
  init: function (h) { defaultHandler = h; },
  registerHandler: function (name, fn) { handlers[name] = fn; },
  callHandler: function (name, data, callback) { calls.push({ name: name, data: data }); }
};
function lastCall() { return calls.length ? calls[calls.length - 1] : null; }
)JS";

// One page function call, the bridge handler it must reach, and the data it must send. The data is
// compared as QVariant after toVariant, so a QString() case expects the function to send empty
// text.
struct FunctionCase
{
    const char *code;
    const char *handler;
    QVariant data;
};

// Holds one engine at a time in m_engine. load replaces it, so every helper works on the page
// loaded last.
class PageScript : public ::testing::Test
{
protected:
    // Runs the page's one script; with `bridgeFirst` the bridge is there before the script runs,
    // else it announces itself afterwards with its ready event.
    void load(const QString &page, bool bridgeFirst)
    {
        // ASSERT_EQ inside this void helper ends only load, not the test. After a page without
        // exactly one script, the caller goes on against the previous engine, or a null one on the
        // first load.
        const HtmlDom dom(page);
        const QStringList scripts = dom.scripts();
        ASSERT_EQ(scripts.size(), 1);
        // A fresh engine per page keeps globals from an earlier page, such as its handlers or
        // listeners, out of the next one.
        m_engine = std::make_unique<QJSEngine>();
        QJSEngine &engine = *m_engine;
        // window is the global object itself. The script's window.QiyuBridge and window.event are
        // then the same globals the stubs and the tests read.
        engine.globalObject().setProperty(QStringLiteral("window"), engine.globalObject());
        // The stubs must run first: the page script registers its listeners on the stub document
        // as it runs.
        check(engine.evaluate(QString::fromUtf8(kStubs)));
        if (bridgeFirst)
            check(engine.evaluate(QStringLiteral("window.QiyuBridge = stubBridge;")));
        check(engine.evaluate(scripts.first()));
        // Until the bridge exists the script must not have called init. Then the stub bridge is
        // installed and the page's QiyuBridgeReady listener is invoked. If the page never
        // registered that listener, calling it throws and check reports the error.
        if (!bridgeFirst) {
            EXPECT_FALSE(eval("defaultHandler !== null").toBool());
            check(engine.evaluate(QStringLiteral("window.QiyuBridge = stubBridge; listeners['QiyuBridgeReady']({});")));
        }
        // Either order must end with init having received the page's default handler.
        EXPECT_TRUE(eval("typeof defaultHandler === 'function'").toBool());
    }

    QJSValue eval(const char *code)
    {
        const QJSValue v = m_engine->evaluate(QString::fromUtf8(code));
        check(v);
        return v;
    }

    // Non-fatal, so one failed evaluation does not stop the remaining cases; the message is the
    // error's text.
    static void check(const QJSValue &v)
    {
        EXPECT_FALSE(v.isError()) << v.toString().toStdString();
    }

    // Calls a page function and returns the bridge handler it reached and the data it sent.
    std::pair<QString, QJSValue> call(const char *code)
    {
        // Clears the record so that only this code's calls are counted.
        eval("calls = [];");
        // As in the engine: the handler runs inside the reader's click.
        eval("window.event = { type: 'click', isTrusted: true };");
        eval(code);
        eval("window.event = undefined;");
        // lastCall() is null when nothing was recorded, so `lastCall() &&` makes the next two
        // evals yield null instead of throwing.
        EXPECT_EQ(eval("calls.length").toInt(), 1) << code;
        return {eval("lastCall() && lastCall().name").toString(), eval("lastCall() && lastCall().data")};
    }

    void expectCalls(const std::vector<FunctionCase> &cases)
    {
        for (const FunctionCase &c : cases) {
            const auto [handler, data] = call(c.code);
            EXPECT_EQ(handler, QString::fromLatin1(c.handler)) << c.code;
            EXPECT_EQ(data.toVariant(), c.data) << c.code;
        }
    }

    std::unique_ptr<QJSEngine> m_engine;
    FakeLookups lookups;
};

}

TEST_F(PageScript, NewsPageFunctionsCallTheirHandlers)
{
    // Each page must work whether the bridge was there first or came with the ready event.
    for (bool bridgeFirst : {true, false}) {
        const auto d = article(QStringLiteral("b"));
        load(HandleNewsDetail::getHTMLDetail(d, {}, {}, std::nullopt, false, 1.2, pageContext(lookups)), bridgeFirst);
        const std::vector<FunctionCase> cases = {
            {"onclickimage(3)", "testObjcCallback", 3},
            {"onclickxiangguan(1)", "NewsCallback", 1},
            {"onclickxiangguanYuedu(2)", "NewsAdCallback", 2},
            {"onClickShare(2)", "ShareCallback", 2},
            {"onClickShare(0)", "ShareCallback", 0},
            {"onClickDingyue()", "DingyueCallback", QString()},
            {"onClickToClass()", "ToClassCallback", QString()},
            {"onClickToCommit()", "ToCommitCallback", QString()},
        };
        expectCalls(cases);
        // The full news page has no like control: neither the function nor the bridge's zanSucess
        // handler exists.
        EXPECT_TRUE(eval("typeof onClickZan === 'undefined'").toBool());
        EXPECT_TRUE(eval("typeof handlers['zanSucess'] === 'undefined'").toBool());

        // The screen's subscribe answers change the label.
        eval("element('dy');");
        // The screen's subscribe answer is handled with a reply callback; the page answers it with
        // a fixed object.
        eval("var reply = null; handlers['dingyueSucess']('', function (r) { reply = r; });");
        EXPECT_EQ(eval("elements['dy'].innerHTML").toString(), QStringLiteral("已订阅"));
        EXPECT_EQ(eval("reply['Javascript Says']").toString(), QStringLiteral("Right back atcha!"));
        eval("handlers['dingyueCancel']('', null);");
        EXPECT_EQ(eval("elements['dy'].innerHTML").toString(), QStringLiteral("+订阅"));
        // A call the page registered no handler for goes to the default handler given to init.
        eval("defaultHandler({}, function (r) { reply = r; });");
        EXPECT_EQ(eval("reply['Javascript Responds']").toString(), QStringLiteral("Wee!"));
    }
}

// A page function reaches the app only from the reader's click: not from a handler some other event
// runs (markup that got an onerror or onmouseover into the page), nor from a script's click.
TEST_F(PageScript, FunctionsReachTheAppOnlyInsideTheReadersClick)
{
    const auto d = article(QStringLiteral("b"));
    const QString pages[] = {
        HandleNewsDetail::getHTMLDetailVadOvovt(d, {}, false, 1.2, pageContext(lookups)),
        HandleNewsDetail::getHTMLDetailForPhotograph(&d, true, 1.2, pageContext(lookups)),
    };
    // Every event here is one the page must ignore: no event at all, a trusted event of another
    // type, a script's click or Enter, another key, a held Enter, and a key release.
    const char *const events[] = {
        "undefined",
        "{ type: 'error', isTrusted: true }",
        "{ type: 'load', isTrusted: true }",
        "{ type: 'mouseover', isTrusted: true }",
        "{ type: 'click', isTrusted: false }",
        "{ type: 'keydown', key: 'Enter', isTrusted: false }",
        "{ type: 'keydown', key: 'a', isTrusted: true }",
        "{ type: 'keydown', key: 'Enter', isTrusted: true, repeat: true }",
        "{ type: 'keyup', key: 'Enter', isTrusted: true }",
    };
    for (const QString &page : pages) {
        load(page, true);
        for (const char *event : events) {
            SCOPED_TRACE(event);
            eval("calls = [];");
            // evaluate is called directly because the text is built as a QString. Assigning
            // `undefined` or an object literal cannot fail.
            m_engine->evaluate(QStringLiteral("window.event = %1;").arg(QLatin1StringView(event)));
            // All four functions run under the same event, and the count must stay at zero after
            // all of them.
            eval("onClickShare(2); onclickimage(0); onClickZan(); onClickToClass();");
            EXPECT_EQ(eval("calls.length").toInt(), 0);
        }
        // After the loop a trusted click still reaches ShareCallback. This shows the functions
        // themselves work and only the event kept them from the app.
        eval("window.event = undefined;");
        EXPECT_EQ(call("onClickShare(2)").first, QStringLiteral("ShareCallback"));
    }
}

// The keyboard on the app's pages: once the page has loaded, what a tap opens is a stop of Tab
// (a link that is one keeps its place), and the reader's Enter or Space on it does what the tap
// does; a script's key, another key or a held one does nothing, nor does Enter on what a tap
// would not open.
TEST_F(PageScript, EnterOnWhatATapOpensIsTheReadersTap)
{
    const auto d = article(QStringLiteral("b"));
    const auto item = boardItem(QStringLiteral("c"));
    const QString pages[] = {
        HandleNewsDetail::getHTMLDetail(d, {}, {}, std::nullopt, false, 1.2, pageContext(lookups)),
        HandleNewsDetail::getHTMLDetailForPhotograph(&d, true, 1.2, pageContext(lookups)),
        HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, pageContext(lookups)),
    };
    for (const QString &page : pages) {
        // From here on `element` is this test's builder: it replaces the stubs' element(id) for
        // the rest of this load.
        load(page, true);
        // Each element says whether the page gave it a place in the order (`placed`) and notes a
        // place given to it; the engine reads 0 for a link without an address (the anchor) and
        // still passes over it.
        eval("function element(index, placed, onclick, tap) { return { index: index, given: false,"
             "  get tabIndex() { return this.index; }, set tabIndex(v) { this.index = v; this.given = true; },"
             "  hasAttribute: function (n) { return n === 'tabindex' && placed; },"
             "  getAttribute: function (n) { return n === 'onclick' ? onclick : null; }, onclick: tap }; }"
             "var picture = element(-1, false, 'onclickimage(0)', function (event) { onclickimage(0); });"
             "var anchor = element(0, false, 'onClickShare(0)', function (event) { onClickShare(0); });"
             "var link = element(0, true, 'onClickShare(1)', function (event) { onClickShare(1); });"
             "var text = element(-1, false, null, null);"
             "document.querySelectorAll = function (selector) { return selector === '[onclick]' ? [picture, anchor, link] : []; };");
        // The page must have registered both listeners before the load event is fired.
        ASSERT_TRUE(eval("typeof listeners['DOMContentLoaded'] === 'function' && typeof listeners['keydown'] === 'function'").toBool());
        eval("listeners['DOMContentLoaded']({});");
        // The picture with -1 gains place 0. The anchor also reads 0 but has no place of its own,
        // so it must be given one. The link's own place stays untouched, and the element without
        // onclick stays at -1.
        EXPECT_EQ(eval("picture.tabIndex").toInt(), 0);
        EXPECT_TRUE(eval("anchor.given && anchor.tabIndex === 0").toBool()) << "a link without an address is no stop";
        EXPECT_FALSE(eval("link.given").toBool()) << "the page's own place was changed";
        EXPECT_EQ(eval("text.tabIndex").toInt(), -1);
        const struct {
            const char *key;
            const char *on;
            const char *reaches; // nothing when empty
        } cases[] = {
            {"key: 'Enter', isTrusted: true", "picture", "testObjcCallback"},
            {"key: ' ', isTrusted: true", "link", "ShareCallback"},
            {"key: 'Enter', isTrusted: false", "picture", ""},
            {"key: 'a', isTrusted: true", "picture", ""},
            {"key: 'Enter', isTrusted: true, repeat: true", "picture", ""},
            {"key: 'Enter', isTrusted: true", "text", ""},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.key << " on " << c.on);
            eval("calls = []; var prevented = false;");
            // The key event carries a target and stands as window.event while the listener runs,
            // as the engine sets it. preventDefault only records that it was called.
            m_engine->evaluate(QStringLiteral("var e = { type: 'keydown', %1, target: %2, preventDefault: function () { prevented = true; } };"
                                              "window.event = e; listeners['keydown'](e); window.event = undefined;")
                                   .arg(QLatin1StringView(c.key), QLatin1StringView(c.on)));
            // An empty `reaches` means the key must reach nothing.
            const bool reaches = *c.reaches != 0;
            EXPECT_EQ(eval("calls.length").toInt(), reaches ? 1 : 0);
            if (reaches)
                EXPECT_EQ(eval("lastCall().name").toString(), QString::fromLatin1(c.reaches));
            // Space would scroll the page as well: the key is the tap's alone.
            EXPECT_EQ(eval("prevented").toBool(), reaches);
        }
    }
}

// The partner page has a like and a picture handler but no related-reading or comment functions.
TEST_F(PageScript, PartnerPageLikesAndHasNoCommentFunctions)
{
    const auto d = article(QStringLiteral("b"));
    load(HandleNewsDetail::getHTMLDetailVadOvovt(d, {}, false, 1.2, pageContext(lookups)), true);
    EXPECT_EQ(call("onClickZan()").first, QStringLiteral("ZanCallback"));
    EXPECT_EQ(call("onclickimage(0)").first, QStringLiteral("testObjcCallback"));
    EXPECT_TRUE(eval("typeof onclickxiangguanYuedu === 'undefined' && typeof onClickToCommit === 'undefined'").toBool());

    ASSERT_TRUE(eval("typeof handlers['zanSucess'] === 'function'").toBool());
    // The count is passed as markup on purpose: it must come out as the text of a new `a` element,
    // and the sub element's background becomes the praise picture.
    eval("element('sub'); element('sub_word'); handlers['zanSucess']('<b>8</b>', null);");
    EXPECT_EQ(eval("elements['sub'].style.backgroundImage").toString(), QStringLiteral("url(praise.png)"));
    EXPECT_EQ(eval("elements['sub_word'].children.length").toInt(), 1);
    EXPECT_EQ(eval("elements['sub_word'].children[0].tagName").toString(), QStringLiteral("a"));
    // The count goes in as text, never as markup.
    EXPECT_EQ(eval("elements['sub_word'].children[0].textContent").toString(), QStringLiteral("<b>8</b>"));
}

// For the photo and board templates, every function their fragments call must exist and reach its
// handler, under both bridge orders.
TEST_F(PageScript, TemplatesDefineTheFunctionsTheirFragmentsCall)
{
    const auto post = article(QStringLiteral("b"));
    const auto item = boardItem(QStringLiteral("c"));
    const QString pages[] = {
        HandleNewsDetail::getHTMLDetailForPhotograph(&post, true, 1.2, pageContext(lookups)),
        HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, pageContext(lookups)),
    };
    for (const QString &page : pages) {
        for (bool bridgeFirst : {true, false}) {
            load(page, bridgeFirst);
            const std::vector<FunctionCase> cases = {
                {"onclickimage(3)", "testObjcCallback", 3},
                {"onClickZan()", "ZanCallback", QString()},
                {"onClickToClass()", "ToClassCallback", QString()},
                {"onClickShare(0)", "ShareCallback", 0},
                {"onClickShare(1)", "ShareCallback", 1},
                {"onClickShare(2)", "ShareCallback", 2},
                {"onClickJuBao()", "JuBaoCallback", QString()},
            };
            expectCalls(cases);
            ASSERT_TRUE(eval("typeof handlers['zanSucess'] === 'function'").toBool());
            // sub starts with another class and inner markup. The like answer must replace the
            // class and clear the markup, and sub_word must get the count as text.
            eval("element('sub').className = 'share_sub_img'; elements['sub'].innerHTML = '<a></a>'; element('sub_word');");
            eval("var reply = null; handlers['zanSucess']('13', function (r) { reply = r; });");
            EXPECT_EQ(eval("elements['sub'].className").toString(), QStringLiteral("share_praise_img"));
            EXPECT_EQ(eval("elements['sub'].innerHTML").toString(), QString());
            EXPECT_EQ(eval("elements['sub_word'].textContent").toString(), QStringLiteral("13"));
            EXPECT_EQ(eval("reply['Javascript Says']").toString(), QStringLiteral("Right back atcha!"));
        }
    }
}

// The share and report controls of the templates call the functions above.
TEST(PageTemplateControls, ShareAndReportControls)
{
    FakeLookups lookups;
    const auto item = boardItem(QStringLiteral("c"));
    // Reads the board page's markup without running it and gathers the onclick of every element
    // that has one. The check only needs each expected call to appear at least once.
    const HtmlDom dom(HandleNewsDetail::getHTMLDetailForComplain(&item, {}, true, 1.2, pageContext(lookups)));
    QStringList calls;
    for (const auto &e : dom.withAttribute("onclick"))
        calls << e.attribute("onclick");
    for (const char *expected : {"onClickShare(0)", "onClickShare(1)", "onClickShare(2)", "onClickJuBao()"})
        EXPECT_TRUE(calls.contains(QLatin1StringView(expected))) << expected;
}
