/*
 * Checks which addresses may be opened as web pages, when two addresses share an origin, and which
 * pages the app config trusts. Openable means an http or https address with a host, whatever the
 * letter case of its scheme. The trusted-page test works on the one shared config instance and
 * resets it both before and after, so no value it sets reaches other tests.
 */
#include "platform/core/AppConfig.h"
#include "platform/core/WebAddress.h"

#include <gtest/gtest.h>

namespace {

// Addresses as replies, pushes, adverts and pages hand them over.
TEST(WebAddress, OnlyWebPagesWithAHostAreOpenable)
{
    const struct { const char *address; bool openable; } cases[] = {
        {"http://www.example.org/a.html", true},
        {"https://example.org", true},
        {"HTTPS://Example.org/x?y=1#z", true},
        {"http://127.0.0.1:8080/demo/page.html", true},
        {"file:///home/reader/.local/share/qiyu/preferences.json", false},
        {"file://localhost/etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(document.cookie)", false},
        {"JavaScript:alert(1)", false},
        {"qrc:/pages/comment.html", false},
        {"blob:http://example.org/1234", false},
        {"about:blank", false},
        {"weixin://dl/chat", false},
        {"ftp://example.org/file", false},
        {"mailto:desk@example.org", false},
        {"/web/page.html", false},
        {"web/page.html", false},
        {"//example.org/page.html", false},
        {"http:///no-host", false},
        {"http:example.org", false},
        {"", false},
    };
    // Each address is checked as a string and as a QUrl, and openable() must give an empty result
    // exactly where the address is refused.
    for (const auto &c : cases) {
        const QString address = QString::fromLatin1(c.address);
        EXPECT_EQ(WebAddress::isOpenable(address), c.openable) << c.address;
        EXPECT_EQ(WebAddress::isOpenable(QUrl(address)), c.openable) << c.address;
        EXPECT_EQ(WebAddress::openable(address).isEmpty(), !c.openable) << c.address;
    }
}

TEST(WebAddress, SameOriginComparesSchemeHostAndPort)
{
    // A default port counts as no port (80 for http, 443 for https), and hosts match whatever
    // their case. Two qrc addresses with no host match each other, while an empty address matches
    // nothing.
    const struct { const char *a, *b; bool same; } cases[] = {
        {"https://www.example.org/a", "https://WWW.example.org/b?c", true},
        {"http://example.org/", "http://example.org:80/x", true},
        {"https://example.org:443/", "https://example.org/", true},
        {"http://example.org/", "https://example.org/", false},
        {"https://example.org/", "https://www.example.org/", false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
        {"qrc:/pages/", "qrc:/pages/other", true},
        {"", "http://example.org/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebAddress::sameOrigin(QUrl(QString::fromLatin1(c.a)), QUrl(QString::fromLatin1(c.b))), c.same)
            << c.a << " " << c.b;
}

// The pages that learn who the reader is: each named with its scheme and exact host.
TEST(AppConfig, TrustedPagesAreTheNamedOnesOnly)
{
    auto &config = AppConfig::instance();
    config.reset();
    // With SERVER_BASE empty, only the default list decides.
    config.setValue(QStringLiteral("SERVER_BASE"), QString()); // no stand-in server
    // Under the default list, only https on an exact named host and the default port passes.
    // Another scheme, a subdomain, a port such as 8443 or a longer host fails.
    const struct { const char *page; bool trusted; } defaults[] = {
        {"https://www.luzhouchenkan.com/zorv/vote.html", true},
        {"https://m.luzhouchenkan.com/a", true},
        {"https://WWW.LuZhouChenKan.com/", true},
        {"http://www.luzhouchenkan.com/zorv/vote.html", false},  // plain http
        {"https://luzhouchenkan.com/", false},                    // not named
        {"https://evil.www.luzhouchenkan.com/", false},           // a subdomain
        {"https://www.luzhouchenkan.com:8443/", false},           // another port
        {"https://www.luzhouchenkan.com.example.net/", false},
        {"file:///www.luzhouchenkan.com/a.html", false},
        {"about:blank", false},
    };
    for (const auto &c : defaults)
        EXPECT_EQ(config.isTrustedPage(QUrl(QString::fromLatin1(c.page))), c.trusted) << c.page;

    // A configured list, with an entry that is no web address, replaces the default one.
    config.setValue(QStringLiteral("TRUSTED_PAGES"), QStringLiteral(" https://partner.example.org , file:///x, http://127.0.0.1:8080"));
    // Entries are trimmed of spaces, and the file entry is dropped. The configured list replaces
    // the default, so its hosts no longer pass.
    EXPECT_TRUE(config.isTrustedPage(QUrl(QStringLiteral("https://partner.example.org/vote.html"))));
    EXPECT_TRUE(config.isTrustedPage(QUrl(QStringLiteral("http://127.0.0.1:8080/x"))));
    EXPECT_FALSE(config.isTrustedPage(QUrl(QStringLiteral("http://127.0.0.1:8081/x"))));
    EXPECT_FALSE(config.isTrustedPage(QUrl(QStringLiteral("https://www.luzhouchenkan.com/"))));
    EXPECT_FALSE(config.isTrustedPage(QUrl(QStringLiteral("file:///x"))));
    EXPECT_EQ(config.trustedPages().size(), 2);

    // A stand-in server serves the group's pages while the servers point at it.
    config.setValue(QStringLiteral("SERVER_BASE"), QStringLiteral("http://127.0.0.1:9090"));
    // This page is not in the configured list; it passes only because its scheme, host and port
    // match SERVER_BASE.
    EXPECT_TRUE(config.isTrustedPage(QUrl(QStringLiteral("http://127.0.0.1:9090/partner/vote.html"))));
    config.reset();
}

}
