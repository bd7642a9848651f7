#pragma once

// Reads markup with the HTML5 parser, as the page engine would read the body of a page, and lists
// what in it the sanitiser must never let through. Header-only: the fuzz targets use it too.

#include "utils/HtmlSanitizer.h"

#include <QString>
#include <QStringList>

#include <gumbo.h>

#include <optional>
#include <vector>

namespace SanitizedHtml {

// Elements and attributes that run, load, send or redirect, whatever an allow-list says.
inline bool isNeverAllowed(QStringView element)
{
    static const char *const never[] = {
        "script", "style", "iframe", "frame", "frameset", "object", "embed", "applet", "meta", "base",
        "link", "form", "input", "button", "select", "textarea", "title", "noscript", "noembed",
        "noframes", "xmp", "plaintext", "template", "svg", "math",
    };
    for (const char *name : never)
        if (element == QLatin1StringView(name))
            return true;
    return false;
}

inline bool isNeverAllowedAttribute(QStringView attribute)
{
    static const char *const never[] = {"srcdoc", "http-equiv", "formaction", "action", "target", "srcset", "id", "name"};
    for (const char *name : never)
        if (attribute == QLatin1StringView(name))
            return true;
    return false;
}

// A style that loads nothing but http(s) pictures and runs nothing.
inline bool isQuietStyle(const QString &value)
{
    const QString css = value.toLower();
    if (css.contains(u'\\') || css.contains(u"expression") || css.contains(u"javascript:"))
        return false;
    for (qsizetype at = css.indexOf(u"url("); at >= 0; at = css.indexOf(u"url(", at + 1)) {
        const QString rest = css.mid(at + 4).trimmed().remove(u'"').remove(u'\'');
        if (!rest.startsWith(u"http://") && !rest.startsWith(u"https://"))
            return false;
    }
    return true;
}

// Properties that lift, hide or move an element over the rest of the page, whatever an allow-list
// says. Vendor-prefixed spellings count as the property.
inline bool isNeverAllowedProperty(QString property)
{
    property = property.toLower();
    for (const char *vendor : {"-webkit-", "-moz-", "-ms-", "-o-"})
        if (property.startsWith(QLatin1StringView(vendor)))
            property = property.mid(qsizetype(qstrlen(vendor)));
    static const char *const never[] = {
        "position", "z-index", "opacity", "transform", "pointer-events", "filter", "backdrop-filter",
        "animation", "transition", "top", "left", "right", "bottom", "inset", "clip-path", "mask", "zoom",
        "translate", "scale", "rotate", "offset", "float",
    };
    for (const char *name : never)
        if (property == QLatin1StringView(name) || property.startsWith(QLatin1StringView(name) + u'-'))
            return true;
    return false;
}

// The declarations of a style as the engine's CSS parser reads them, or nothing when the text holds
// anything that parser could read otherwise than this plain split: blocks, a string that a line
// break or the end cuts short, an unquoted address holding quotes, brackets or blanks, brackets
// that do not pair.
inline std::optional<QStringList> plainDeclarations(const QString &css)
{
    QStringList out;
    QString current;
    int depth = 0;
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (c == u'{' || c == u'}' || c == u'[' || c == u']')
            return std::nullopt;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = css.indexOf(c, i + 1);
            const QString text = css.mid(i, close - i + 1);
            if (close < 0 || text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\f'))
                return std::nullopt;
            current += text;
            i = close;
            continue;
        }
        if (c == u'(' && current.endsWith(QLatin1StringView("url"), Qt::CaseInsensitive)) {
            const QString rest = css.mid(i + 1).trimmed();
            if (!rest.startsWith(u'"') && !rest.startsWith(u'\'')) {
                const qsizetype close = css.indexOf(u')', i);
                if (close < 0)
                    return std::nullopt;
                const QString address = css.mid(i + 1, close - i - 1).trimmed();
                for (QChar a : address)
                    if (a == u'"' || a == u'\'' || a == u'(' || a.isSpace() || a.unicode() < 0x20 || a.unicode() == 0x7f)
                        return std::nullopt;
                current += css.mid(i, close - i + 1);
                i = close;
                continue;
            }
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return std::nullopt;
        if (c == u';' && depth == 0) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (depth != 0)
        return std::nullopt;
    out << current;
    return out;
}

// A style whose every declaration is of a property the sanitiser keeps.
inline bool isInPlaceStyle(const QString &value)
{
    const std::optional<QStringList> declarations = plainDeclarations(value);
    if (!declarations)
        return false;
    for (const QString &declaration : *declarations) {
        if (declaration.trimmed().isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(u':');
        if (colon <= 0)
            return false;
        const QString property = declaration.left(colon).trimmed();
        if (isNeverAllowedProperty(property) || !HtmlSanitizer::isAllowedStyle(property, declaration.mid(colon + 1)))
            return false;
    }
    return true;
}

// What of `html`, read as the content of a body, lies outside the sanitiser's allow-list: each
// entry names the element, or the element and attribute. Empty when everything is allowed.
inline QStringList violations(const QString &html, const HtmlSanitizer::HandlerFilter &keepHandler = {})
{
    QStringList found;
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;
    GumboOutput *parsed = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    std::vector<const GumboNode *> pending;
    const GumboVector &top = parsed->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i)
        pending.push_back(static_cast<const GumboNode *>(top.data[i]));
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_TEMPLATE) {
            found << QString::fromLatin1(node->type == GUMBO_NODE_CDATA ? "cdata" : "template");
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement &element = node->v.element;
        QString name = QString::fromUtf8(gumbo_normalized_tagname(element.tag));
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            GumboStringPiece original = element.original_tag;
            gumbo_tag_from_original_text(&original);
            name = QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
        }
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || !HtmlSanitizer::isAllowedElement(name)
            || isNeverAllowed(name))
            found << name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attr = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QString attrName = QString::fromUtf8(attr->name);
            const QString value = QString::fromUtf8(attr->value);
            bool allowed = false;
            if (attrName.startsWith(u"on"))
                allowed = keepHandler && keepHandler(attrName, value);
            else if (attrName == u"role") {
                const GumboAttribute *onclick = gumbo_get_attribute(&element.attributes, "onclick");
                allowed = keepHandler && onclick && keepHandler(QStringLiteral("onclick"), QString::fromUtf8(onclick->value))
                          && keepHandler(attrName, value);
            }
            else if (HtmlSanitizer::isAddressAttribute(name, attrName))
                allowed = value.isEmpty()
                          || (HtmlSanitizer::isLoadableAddress(value)
                              && (value.startsWith(u"http://", Qt::CaseInsensitive)
                                  || value.startsWith(u"https://", Qt::CaseInsensitive)));
            else
                allowed = attrName == u"style" ? isQuietStyle(value) && isInPlaceStyle(value) : HtmlSanitizer::isAllowedAttribute(name, attrName);
            if (!allowed || isNeverAllowedAttribute(attrName) || attr->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
                found << name + u' ' + attrName;
        }
        for (unsigned i = 0; i < element.children.length; ++i)
            pending.push_back(static_cast<const GumboNode *>(element.children.data[i]));
    }
    gumbo_destroy_output(&options, parsed);
    return found;
}

}
