#include "utils/HtmlSanitizer.h"

#include <QStringView>

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool startsWithAt(const QString &s, qsizetype at, QLatin1StringView what)
{
    return QStringView(s).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Character references that can spell a scheme; enough to see through "&#106;avascript&colon;".
QString decodeReferences(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'&') {
            out += v[i];
            continue;
        }
        qsizetype j = i + 1;
        if (j < v.size() && v[j] == u'#') {
            ++j;
            int base = 10;
            if (j < v.size() && (v[j] == u'x' || v[j] == u'X')) {
                base = 16;
                ++j;
            }
            const qsizetype digitsStart = j;
            const auto isDigit = [base](QChar c) {
                return (c >= u'0' && c <= u'9')
                       || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
            };
            while (j < v.size() && isDigit(v[j]))
                ++j;
            bool ok = false;
            const uint code = v.mid(digitsStart, j - digitsStart).toUInt(&ok, base);
            if (!ok || j == digitsStart) {
                out += v[i];
                continue;
            }
            if (j < v.size() && v[j] == u';')
                ++j;
            out += (code > 0 && code < 0x110000) ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                                                 : QString(QChar(0xFFFD));
            i = j - 1;
            continue;
        }
        static const struct { const char *name; char16_t ch; } named[] = {
            {"colon;", u':'}, {"tab;", u'\t'}, {"newline;", u'\n'}, {"amp;", u'&'}, {"amp", u'&'},
            {"lt;", u'<'}, {"gt;", u'>'}, {"quot;", u'"'}, {"apos;", u'\''},
        };
        bool matched = false;
        for (const auto &n : named) {
            const QLatin1StringView name(n.name);
            if (v.mid(j).startsWith(name, Qt::CaseInsensitive)) {
                out += QChar(n.ch);
                i = j + name.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            out += v[i];
    }
    return out;
}

bool isScriptAddress(QStringView raw)
{
    QString compact;
    for (QChar c : decodeReferences(raw))
        if (c.unicode() > 0x20)
            compact += c.toLower();
    return compact.startsWith(u"javascript:") || compact.startsWith(u"vbscript:");
}

// Index just after the end of a comment that starts at `at` ("<!--").
qsizetype commentEnd(const QString &s, qsizetype at)
{
    const qsizetype body = at + 4;
    if (startsWithAt(s, body, QLatin1StringView(">")))
        return body + 1;
    if (startsWithAt(s, body, QLatin1StringView("->")))
        return body + 2;
    const qsizetype a = s.indexOf(QLatin1StringView("-->"), body);
    const qsizetype b = s.indexOf(QLatin1StringView("--!>"), body);
    if (a < 0 && b < 0)
        return s.size();
    if (b >= 0 && (a < 0 || b < a))
        return b + 4;
    return a + 3;
}

struct Tag
{
    QString name;     // lower case
    bool closing = false;
    qsizetype end = 0; // just after '>'
    QString rebuilt;  // the tag with unsafe attributes left out
};

// Reads the tag that starts at `at` ('<' followed by a letter, or "</" and a letter). Nothing when
// it has no '>'.
std::optional<Tag> readTag(const QString &s, qsizetype at, const HtmlSanitizer::HandlerFilter &keep)
{
    Tag tag;
    qsizetype i = at + 1;
    if (s[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < s.size() && !isSpace(s[i]) && s[i] != u'/' && s[i] != u'>')
        ++i;
    const QString rawName = s.mid(nameStart, i - nameStart);
    tag.name = rawName.toLower();
    tag.rebuilt = QLatin1StringView(tag.closing ? "</" : "<") + rawName;

    while (i < s.size()) {
        while (i < s.size() && (isSpace(s[i]) || s[i] == u'/')) {
            if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>')
                break;
            ++i;
        }
        if (i >= s.size())
            return std::nullopt;
        if (s[i] == u'>') {
            tag.rebuilt += u'>';
            tag.end = i + 1;
            return tag;
        }
        if (s[i] == u'/') { // "/>"
            tag.rebuilt += QLatin1StringView("/>");
            tag.end = i + 2;
            return tag;
        }
        // Attribute name: the first character may be '=' as browsers allow.
        const qsizetype attrStart = i;
        ++i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != u'/' && s[i] != u'>' && s[i] != u'=')
            ++i;
        const QString attrName = s.mid(attrStart, i - attrStart);
        qsizetype j = i;
        while (j < s.size() && isSpace(s[j]))
            ++j;
        bool hasValue = false;
        QString value;
        if (j < s.size() && s[j] == u'=') {
            hasValue = true;
            ++j;
            while (j < s.size() && isSpace(s[j]))
                ++j;
            if (j < s.size() && (s[j] == u'"' || s[j] == u'\'')) {
                const QChar quote = s[j];
                const qsizetype close = s.indexOf(quote, j + 1);
                if (close < 0)
                    return std::nullopt;
                value = s.mid(j + 1, close - j - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = j;
                while (j < s.size() && !isSpace(s[j]) && s[j] != u'>')
                    ++j;
                value = s.mid(valueStart, j - valueStart);
                i = j;
            }
        }
        const QString lowerName = attrName.toLower();
        const bool handler = lowerName.startsWith(u"on");
        // A name that starts with '=' is a parse error; written back after a space it would
        // become the previous attribute's value, so it goes.
        const bool unsafe = (handler && !(keep && hasValue && keep(lowerName, value))) || lowerName == u"srcdoc"
                            || lowerName.startsWith(u'=') || (hasValue && isScriptAddress(value));
        if (unsafe || tag.closing)
            continue;
        tag.rebuilt += u' ';
        tag.rebuilt += attrName;
        if (hasValue) {
            // Values keep their character references; only the quotes are made uniform.
            QString quoted = value;
            quoted.replace(u'"', QLatin1StringView("&quot;"));
            tag.rebuilt += QLatin1StringView("=\"") + quoted + u'"';
        }
    }
    return std::nullopt;
}

}

QString HtmlSanitizer::escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1StringView("&amp;"); break;
        case u'<': out += QLatin1StringView("&lt;"); break;
        case u'>': out += QLatin1StringView("&gt;"); break;
        case u'"': out += QLatin1StringView("&quot;"); break;
        case u'\'': out += QLatin1StringView("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString HtmlSanitizer::sanitize(const QString &html, const HandlerFilter &keepHandler)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0) {
            out += QStringView(html).mid(i);
            break;
        }
        out += QStringView(html).mid(i, lt - i);
        if (lt + 1 >= n) {
            out += QLatin1StringView("&lt;");
            break;
        }
        const QChar next = html[lt + 1];
        if (startsWithAt(html, lt, QLatin1StringView("<!--"))) {
            const qsizetype end = commentEnd(html, lt);
            out += QStringView(html).mid(lt, end - lt);
            i = end;
            continue;
        }
        if (next == u'!' || next == u'?' || (next == u'/' && (lt + 2 >= n || !isNameStart(html[lt + 2])))) {
            // Bogus comments and declarations end at the first '>'; they hold nothing that runs.
            const qsizetype gt = html.indexOf(u'>', lt);
            const qsizetype end = gt < 0 ? n : gt + 1;
            if (next == u'!' && startsWithAt(html, lt, QLatin1StringView("<!doctype")))
                out += QStringView(html).mid(lt, end - lt);
            i = end;
            continue;
        }
        if (!isNameStart(next) && next != u'/') {
            out += QLatin1StringView("&lt;");
            i = lt + 1;
            continue;
        }
        const auto tag = readTag(html, lt, keepHandler);
        if (!tag) // an unfinished tag at the end is dropped with the rest
            break;
        i = tag->end;
        if (tag->name == u"script") {
            if (tag->closing)
                continue;
            // Everything up to the closing tag goes.
            qsizetype search = i;
            qsizetype close = -1;
            while ((close = html.indexOf(QLatin1StringView("</script"), search, Qt::CaseInsensitive)) >= 0) {
                const qsizetype after = close + 8;
                if (after >= n || isSpace(html[after]) || html[after] == u'/' || html[after] == u'>')
                    break;
                search = after;
            }
            if (close < 0) {
                i = n;
            } else {
                const qsizetype gt = html.indexOf(u'>', close);
                i = gt < 0 ? n : gt + 1;
            }
            continue;
        }
        if (tag->name == u"meta" || tag->name == u"base")
            continue;
        out += tag->rebuilt;
    }
    return out;
}
