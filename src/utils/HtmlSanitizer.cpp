#include "utils/HtmlSanitizer.h"

#include <QStringList>
#include <QUrl>

#include <gumbo.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What becomes of an element of the server's markup.
enum class Fate : unsigned char {
    Unwrap, // its tags go, its content stays
    Keep,   // on the allow-list
    Drop,   // goes with everything inside
    AsPre,  // a text-only element whose text a reader sees: written as pre with that text
};

// Formatting, structure, lists, tables, pictures and plain media: what articles are made of.
constexpr const char *kAllowedElements[] = {
    "a", "abbr", "acronym", "address", "article", "aside", "audio", "b", "bdi", "bdo", "big",
    "blockquote", "br", "caption", "center", "cite", "code", "col", "colgroup", "data", "dd", "del",
    "details", "dfn", "div", "dl", "dt", "em", "figcaption", "figure", "font", "footer", "h1", "h2",
    "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "i", "img", "ins", "kbd", "li", "main", "mark",
    "nav", "ol", "p", "pre", "q", "rb", "rp", "rt", "rtc", "ruby", "s", "samp", "section", "small",
    "source", "span", "strike", "strong", "sub", "summary", "sup", "table", "tbody", "td", "tfoot",
    "th", "thead", "time", "tr", "tt", "u", "ul", "var", "video", "wbr",
};

// Elements that run, load, embed, send or hide something: nothing of them is written. Text-only
// elements the reader never sees (title, style, noscript, noembed, noframes, script, iframe) are
// among them.
constexpr const char *kDroppedElements[] = {
    "applet", "area", "base", "basefont", "bgsound", "canvas", "datalist", "embed", "frame",
    "frameset", "head", "iframe", "input", "isindex", "keygen", "link", "map", "math", "menuitem",
    "meta", "noembed", "noframes", "noscript", "object", "optgroup", "option", "param", "script",
    "select", "style", "svg", "template", "title", "track",
};

constexpr const char *kPreElements[] = {"plaintext", "textarea", "xmp"};

constexpr const char *kVoidElements[] = {"br", "col", "hr", "img", "source", "wbr"};

// Attributes that only shape how an element looks or reads. Addresses, styles and handlers are
// decided on their own below.
constexpr std::string_view kAllowedAttributes[] = {
    "abbr", "align", "alt", "aria-label", "bgcolor", "border", "cellpadding", "cellspacing", "class", "clear",
    "color", "cols", "colspan", "controls", "datetime", "dir", "face", "frame", "headers", "height",
    "hspace", "lang", "loop", "muted", "noshade", "nowrap", "open", "preload", "reversed",
    "rowspan", "rules", "scope", "size", "span", "start", "summary", "title", "type", "valign",
    "value", "vspace", "width",
};

struct AddressAttribute
{
    std::string_view element;
    std::string_view attribute;
};
constexpr AddressAttribute kAddressAttributes[] = {
    {"a", "href"}, {"img", "src"}, {"video", "src"}, {"video", "poster"}, {"audio", "src"}, {"source", "src"},
};

struct TagTable
{
    std::array<Fate, GUMBO_TAG_LAST + 1> fate{};
    std::array<bool, GUMBO_TAG_LAST + 1> isVoid{};

    TagTable()
    {
        fate.fill(Fate::Unwrap);
        for (const char *name : kAllowedElements)
            fate[gumbo_tag_enum(name)] = Fate::Keep;
        for (const char *name : kDroppedElements)
            fate[gumbo_tag_enum(name)] = Fate::Drop;
        for (const char *name : kPreElements)
            fate[gumbo_tag_enum(name)] = Fate::AsPre;
        for (const char *name : kVoidElements)
            isVoid[gumbo_tag_enum(name)] = true;
        // Names the parser does not know are never on the list, whatever they are called.
        fate[GUMBO_TAG_UNKNOWN] = Fate::Unwrap;
        fate[GUMBO_TAG_LAST] = Fate::Unwrap;
    }
};

const TagTable &tags()
{
    static const TagTable table;
    return table;
}

template<typename List>
bool listHolds(const List &list, QStringView name)
{
    for (std::string_view entry : list)
        if (QLatin1StringView(entry.data(), qsizetype(entry.size())) == name)
            return true;
    return false;
}

bool listHolds(const auto &list, std::string_view name)
{
    for (std::string_view entry : list)
        if (entry == name)
            return true;
    return false;
}

bool isAddressAttribute(std::string_view element, std::string_view attribute)
{
    for (const AddressAttribute &a : kAddressAttributes)
        if (a.element == element && a.attribute == attribute)
            return true;
    return false;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// The address the engine reads from an attribute value: blanks at the ends and tabs and line
// breaks anywhere are skipped by its address parser.
QString engineAddress(QStringView value)
{
    qsizetype from = 0, to = value.size();
    while (from < to && isBlank(value[from]))
        ++from;
    while (to > from && isBlank(value[to - 1]))
        --to;
    QString out;
    out.reserve(to - from);
    for (QChar c : value.mid(from, to - from))
        if (c != u'\t' && c != u'\n' && c != u'\r')
            out += c;
    return out;
}

bool isIdentChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// The argument of the url( function whose '(' is at `open`, unquoted; nothing when it never ends.
std::optional<QStringView> urlArgument(QStringView css, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < css.size() && isBlank(css[i]))
        ++i;
    if (i < css.size() && (css[i] == u'"' || css[i] == u'\'')) {
        const qsizetype close = css.indexOf(css[i], i + 1);
        if (close < 0)
            return std::nullopt;
        return css.mid(i + 1, close - i - 1);
    }
    const qsizetype close = css.indexOf(u')', i);
    if (close < 0)
        return std::nullopt;
    return css.mid(i, close - i);
}

// A style attribute whose functions are colours, sums and http(s) pictures only. Escapes and
// comments could spell any other function, so a style with either goes whole, and so does one
// that names a script scheme or the old script expressions anywhere.
bool isPlainStyle(const QString &value)
{
    const QString css = value.toLower();
    if (css.contains(u'\\') || css.contains(QLatin1StringView("/*")) || css.contains(QLatin1StringView("script:"))
        || css.contains(QLatin1StringView("expression")))
        return false;
    static const std::string_view allowed[] = {"", "rgb", "rgba", "hsl", "hsla", "calc"};
    for (qsizetype i = css.indexOf(u'('); i >= 0; i = css.indexOf(u'(', i + 1)) {
        qsizetype start = i;
        while (start > 0 && isIdentChar(css[start - 1]))
            --start;
        const QStringView name = QStringView(css).mid(start, i - start);
        if (name == u"url") {
            const auto argument = urlArgument(css, i);
            if (!argument || !HtmlSanitizer::isLoadableAddress(*argument))
                return false;
        } else if (!listHolds(allowed, name)) {
            return false;
        }
    }
    return true;
}

// Style properties that colour, size, space and frame an element and set its text, in the place
// the flow gives it. What lifts an element over the rest of the page (position, z-index,
// transform), hides it while it still takes taps (opacity, pointer-events, filters) or moves it
// (animations, transitions) is not among them: a link must not lie over the page's own controls.
constexpr std::string_view kStyleProperties[] = {
    "background", "background-color", "color", "display", "font", "font-family", "font-size",
    "font-stretch", "font-style", "font-variant", "font-weight", "height", "line-height", "margin",
    "margin-bottom", "margin-left", "margin-right", "margin-top", "max-height", "max-width",
    "min-height", "min-width", "padding", "padding-bottom", "padding-left", "padding-right",
    "padding-top", "text-align", "text-decoration", "text-decoration-color", "text-decoration-line",
    "text-decoration-style", "text-indent", "vertical-align", "width",
};
constexpr std::string_view kDisplayValues[] = {"block", "inline", "inline-block", "none"};

bool isCssBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool startsUrlFunction(QStringView css, qsizetype open)
{
    if (open < 3 || css.mid(open - 3, 3).compare(QLatin1StringView("url"), Qt::CaseInsensitive) != 0)
        return false;
    return open == 3 || !isIdentChar(css[open - 4].toLower());
}

// The declarations of a style attribute, split where the engine's CSS parser splits them: at each
// ';' outside strings and brackets. Nothing when the text holds what that parser reads in a way a
// plain reading would not: a string a line break ends, an unquoted address it reads as broken, a
// block, or brackets that do not pair.
std::optional<std::vector<QStringView>> styleDeclarations(QStringView css)
{
    std::vector<QStringView> out;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = css.indexOf(c, i + 1);
            if (close < 0)
                return std::nullopt;
            for (QChar inside : css.mid(i + 1, close - i - 1))
                if (inside == u'\n' || inside == u'\r' || inside == u'\f')
                    return std::nullopt;
            i = close;
        } else if (c == u'(') {
            ++depth;
            if (!startsUrlFunction(css, i))
                continue;
            qsizetype j = i + 1;
            while (j < css.size() && isCssBlank(css[j]))
                ++j;
            if (j < css.size() && (css[j] == u'"' || css[j] == u'\''))
                continue; // a quoted address: a string like any other
            // An unquoted address runs to the next ')'; quotes, brackets or a blank inside it
            // make the parser read it as broken and skip on to a place a plain reading does not.
            const qsizetype close = css.indexOf(u')', j);
            if (close < 0)
                return std::nullopt;
            QStringView address = css.mid(j, close - j);
            while (!address.isEmpty() && isCssBlank(address.back()))
                address.chop(1);
            for (QChar inside : address)
                if (inside == u'"' || inside == u'\'' || inside == u'(' || isCssBlank(inside) || inside.unicode() < 0x20
                    || inside.unicode() == 0x7f)
                    return std::nullopt;
            --depth;
            i = close;
        } else if (c == u')') {
            if (--depth < 0)
                return std::nullopt;
        } else if (c == u'[' || c == u']' || c == u'{' || c == u'}') {
            return std::nullopt;
        } else if (c == u';' && depth == 0) {
            out.push_back(css.mid(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0)
        return std::nullopt;
    out.push_back(css.mid(start));
    return out;
}

QStringView trimmedCss(QStringView text)
{
    while (!text.isEmpty() && isCssBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isCssBlank(text.back()))
        text.chop(1);
    return text;
}

// The style with only its declarations of listed properties, as written; nothing when none is
// left. A style whose functions are not plain goes whole.
std::optional<QString> plainStyle(const QString &value)
{
    if (!isPlainStyle(value))
        return std::nullopt;
    const auto declarations = styleDeclarations(value);
    if (!declarations)
        return std::nullopt;
    QStringList kept;
    bool droppedAny = false;
    for (QStringView declaration : *declarations) {
        if (trimmedCss(declaration).isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0 && HtmlSanitizer::isAllowedStyle(trimmedCss(declaration.left(colon)), declaration.mid(colon + 1)))
            kept << trimmedCss(declaration).toString();
        else
            droppedAny = true;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return droppedAny ? kept.join(u';') : value;
}

void appendEscaped(std::string &out, const char *text, bool inAttribute)
{
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += inAttribute ? "&quot;" : "\""; break;
        case '\'': out += inAttribute ? "&#39;" : "'"; break;
        case '\xC2':
            // A no-break space reads better as its name in the text of a page.
            if (!inAttribute && p[1] == '\xA0') {
                out += "&nbsp;";
                ++p;
                break;
            }
            out += *p;
            break;
        default: out += *p;
        }
    }
}

// A comment is written back only when its text cannot close it early or be read otherwise by any
// version of the HTML parsing rules.
bool isQuietComment(std::string_view text)
{
    return text.find("--") == std::string_view::npos && text.find("<!") == std::string_view::npos
           && (text.empty() || (text.front() != '>' && text.front() != '-' && text.back() != '-'));
}

// The parser's time grows with the number of elements open around each tag (it looks through
// them) and with the square of the attributes of one tag (it compares each with those before).
// Server markup is cut before the tag that would pass one of these bounds: an article of any
// length in ordinary paragraphs stays whole, while markup nested thousands deep (ten thousand
// levels reach the bound) or tags of hundreds of attributes are cut.
constexpr qint64 kMaxNestingWork = 50'000'000; // over all tags, the elements open around each
constexpr int kMaxAttributesPerTag = 256;
constexpr qint64 kMaxAttributeWork = 2'600'000; // over all attributes, those before it in its tag

bool isTagNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Elements that never hold anything, so never stay open around later tags.
bool isVoidElement(QStringView name)
{
    static const QStringList names{
        QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"), QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("input"),
        QStringLiteral("keygen"), QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("wbr")};
    for (const QString &n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// How much of `html` the parser is given: all of it, or what stands before the first tag past the
// bounds. Counted the way the tokenizer reads tags and attributes; the elements open around a tag
// are counted as start tags less end tags, which counts too many where the parser closes elements
// by itself or reads text (in comments or text-only elements): that only cuts earlier.
qsizetype boundedLength(const QString &html)
{
    const qsizetype n = html.size();
    qint64 nestingWork = 0;
    qint64 open = 0;
    qint64 attributeWork = 0;
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        const qsizetype tagStart = i;
        ++i;
        const bool endTag = i < n && html[i] == u'/';
        if (endTag)
            ++i;
        if (i >= n || !isTagNameStart(html[i]))
            continue;
        nestingWork += open + 1;
        if (nestingWork > kMaxNestingWork)
            return tagStart;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(html[i]) && html[i] != u'/' && html[i] != u'>')
            ++i;
        if (endTag)
            open = qMax<qint64>(0, open - 1);
        else if (!isVoidElement(QStringView(html).mid(nameStart, i - nameStart)))
            ++open;
        int attributesHere = 0;
        for (;;) {
            while (i < n && (isBlank(html[i]) || html[i] == u'/'))
                ++i;
            if (i >= n || html[i] == u'>')
                break;
            if (++attributesHere > kMaxAttributesPerTag || (attributeWork += attributesHere) > kMaxAttributeWork)
                return tagStart;
            ++i; // a name may start with '='
            while (i < n && !isBlank(html[i]) && html[i] != u'/' && html[i] != u'>' && html[i] != u'=')
                ++i;
            while (i < n && isBlank(html[i]))
                ++i;
            if (i >= n || html[i] != u'=')
                continue;
            ++i;
            while (i < n && isBlank(html[i]))
                ++i;
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                const qsizetype close = html.indexOf(html[i], i + 1);
                i = close < 0 ? n : close + 1;
            } else {
                while (i < n && !isBlank(html[i]) && html[i] != u'>')
                    ++i;
            }
        }
    }
    return n;
}

class Writer
{
public:
    Writer(const HtmlSanitizer::HandlerFilter &keepHandler, qsizetype sizeHint) : m_keepHandler(keepHandler)
    {
        m_out.reserve(size_t(sizeHint));
    }

    // The children of `root`, one after the other; kept iteratively, as server markup can nest
    // deeper than a call stack.
    void writeContentOf(const GumboNode *root)
    {
        struct Open
        {
            const GumboNode *node;
            unsigned next;
            const char *endTag; // null when the element's tags are not written
        };
        std::vector<Open> open{{root, 0, nullptr}};
        while (!open.empty()) {
            Open &top = open.back();
            const GumboVector &children = top.node->v.element.children;
            if (top.next >= children.length) {
                if (top.endTag)
                    write(std::string("</") + top.endTag + '>');
                open.pop_back();
                continue;
            }
            const auto *child = static_cast<const GumboNode *>(children.data[top.next++]);
            switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
                writeText(child->v.text.text);
                break;
            case GUMBO_NODE_COMMENT:
                if (isQuietComment(child->v.text.text))
                    write(std::string("<!--") + child->v.text.text + "-->");
                break;
            case GUMBO_NODE_ELEMENT: {
                const GumboElement &element = child->v.element;
                const Fate fate = element.tag_namespace == GUMBO_NAMESPACE_HTML ? tags().fate[element.tag] : Fate::Drop;
                if (fate == Fate::Unwrap) {
                    open.push_back({child, 0, nullptr});
                } else if (fate == Fate::AsPre) {
                    writePre(element);
                } else if (fate == Fate::Keep) {
                    const char *name = gumbo_normalized_tagname(element.tag);
                    writeStartTag(name, element);
                    if (!tags().isVoid[element.tag])
                        open.push_back({child, 0, name});
                }
                break;
            }
            case GUMBO_NODE_CDATA:    // only inside svg and math, which go whole
            case GUMBO_NODE_TEMPLATE: // template content is never shown
            case GUMBO_NODE_DOCUMENT:
                break;
            }
        }
    }

    QString result() const { return QString::fromUtf8(m_out); }

private:
    void write(const std::string &markup)
    {
        m_out += markup;
        m_atPreStart = false;
    }

    void writeText(const char *text)
    {
        // The parser drops a line break right after <pre>: one that belongs to the text needs
        // another in front.
        if (m_atPreStart && text[0] == '\n')
            m_out += '\n';
        m_atPreStart = false;
        appendEscaped(m_out, text, false);
    }

    void writePre(const GumboElement &element)
    {
        write("<pre>");
        m_atPreStart = true;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                writeText(child->v.text.text);
        }
        write("</pre>");
    }

    void writeStartTag(const char *name, const GumboElement &element)
    {
        std::string tag = std::string("<") + name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attr = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (attr->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
                continue;
            const std::string_view attrName = attr->name;
            std::string value = attr->value;
            if (attrName.starts_with("on")) {
                if (!m_keepHandler
                    || !m_keepHandler(QString::fromUtf8(attr->name), QString::fromUtf8(attr->value)))
                    continue;
            } else if (isAddressAttribute(name, attrName)) {
                const QString address = engineAddress(QString::fromUtf8(attr->value));
                if (!address.isEmpty() && !HtmlSanitizer::isLoadableAddress(address))
                    continue;
                value = address.toStdString();
            } else if (attrName == "style") {
                const std::optional<QString> style = plainStyle(QString::fromUtf8(attr->value));
                if (!style)
                    continue;
                value = style->toStdString();
            } else if (attrName == "role") {
                // A role says what a tap does, so only on an element whose tap the app keeps (its
                // picture that is a button): a server's role on anything else would misname it.
                const GumboAttribute *onclick = gumbo_get_attribute(&element.attributes, "onclick");
                if (!m_keepHandler || !onclick || !m_keepHandler(QStringLiteral("onclick"), QString::fromUtf8(onclick->value))
                    || !m_keepHandler(QStringLiteral("role"), QString::fromUtf8(attr->value)))
                    continue;
            } else if (!listHolds(kAllowedAttributes, attrName) || attrName == "preload") {
                continue;
            }
            tag += ' ';
            tag += attr->name;
            // The parser gives an attribute written without a value its name as source text.
            const bool valueWritten = attr->original_value.data != attr->original_name.data;
            if (valueWritten) {
                tag += "=\"";
                appendEscaped(tag, value.c_str(), true);
                tag += '"';
            }
        }
        // Media load nothing before the reader taps play: an address fetched on opening would
        // tell its server who reads what. Nothing starts by itself either, so the reader always
        // gets the controls to start it.
        if (element.tag == GUMBO_TAG_AUDIO || element.tag == GUMBO_TAG_VIDEO) {
            if (!gumbo_get_attribute(&element.attributes, "controls"))
                tag += " controls";
            tag += " preload=\"none\"";
        }
        const GumboStringPiece &source = element.original_tag;
        const bool selfClosed = tags().isVoid[element.tag] && source.length >= 2
                                && std::string_view(source.data + source.length - 2, 2) == "/>";
        tag += selfClosed ? "/>" : ">";
        write(tag);
        if (element.tag == GUMBO_TAG_PRE)
            m_atPreStart = true;
    }

    const HtmlSanitizer::HandlerFilter &m_keepHandler;
    std::string m_out;
    bool m_atPreStart = false;
};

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
    if (html.isEmpty())
        return {};
    const qsizetype bounded = boundedLength(html);
    const QByteArray utf8 = bounded == html.size() ? html.toUtf8() : QStringView(html).left(bounded).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // the errors are not read; keeping them costs time and memory
    GumboOutput *parsed = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    Writer writer(keepHandler, utf8.size());
    writer.writeContentOf(parsed->root);
    gumbo_destroy_output(&options, parsed);
    return writer.result();
}

bool HtmlSanitizer::isAllowedElement(QStringView name)
{
    return listHolds(kAllowedElements, name);
}

bool HtmlSanitizer::isAllowedAttribute(QStringView, QStringView attribute)
{
    return listHolds(kAllowedAttributes, attribute);
}

bool HtmlSanitizer::isAddressAttribute(QStringView element, QStringView attribute)
{
    for (const AddressAttribute &a : kAddressAttributes)
        if (QLatin1StringView(a.element.data(), qsizetype(a.element.size())) == element
            && QLatin1StringView(a.attribute.data(), qsizetype(a.attribute.size())) == attribute)
            return true;
    return false;
}

bool HtmlSanitizer::isLoadableAddress(QStringView address)
{
    const QString text = engineAddress(address);
    if (!text.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive))
        return false;
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty();
}

bool HtmlSanitizer::isAllowedStyle(QStringView property, QStringView value)
{
    const QString name = property.toString().toLower();
    const bool border = name == u"border" || name.startsWith(QLatin1StringView("border-"));
    if (!border && !listHolds(kStyleProperties, QStringView(name)))
        return false;
    if (name != u"display")
        return true;
    return listHolds(kDisplayValues, QStringView(trimmedCss(value).toString().toLower()));
}
