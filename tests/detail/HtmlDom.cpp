/*
 * Parses an HTML string into a libxml2 document and finds elements in it by tag name, attribute,
 * class or id. The constructor keeps the parsed document in m_doc, and the destructor frees it.
 * Each query runs all(), which walks the tree depth first in document order and wraps each element
 * node in an Element. An Element holds the raw node pointer, so it is valid only while its HtmlDom
 * lives.
 */
#include "HtmlDom.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace {

// Pre-order walk over a node, its following siblings and all their descendants, calling visit only
// on element nodes.
void walk(xmlNode *node, const std::function<void(xmlNode *)> &visit)
{
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            visit(n);
        walk(n->children, visit);
    }
}

}

QString HtmlDom::Element::attribute(const char *attr) const
{
    // xmlGetProp returns a copy that the caller must free; a missing attribute gives a null
    // QString.
    xmlChar *v = xmlGetProp(static_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(attr));
    if (!v)
        return {};
    const QString out = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return out;
}

bool HtmlDom::Element::has(const char *attr) const
{
    return xmlHasProp(static_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(attr)) != nullptr;
}

QString HtmlDom::Element::text() const
{
    // Joins the text of every descendant, so <p>a<b>b</b></p> gives "ab".
    xmlChar *v = xmlNodeGetContent(static_cast<xmlNode *>(node));
    const QString out = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
    xmlFree(v);
    return out;
}

HtmlDom::HtmlDom(const QString &html)
{
    const QByteArray bytes = html.toUtf8();
    // Recovering parse with no network access; if parsing fails, m_doc stays null, ok() is false
    // and every query returns nothing.
    m_doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                           HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
}

HtmlDom::~HtmlDom()
{
    if (m_doc)
        xmlFreeDoc(static_cast<xmlDoc *>(m_doc));
}

QList<HtmlDom::Element> HtmlDom::all(const std::function<bool(const Element &)> &match) const
{
    QList<Element> out;
    if (!m_doc)
        return out;
    walk(xmlDocGetRootElement(static_cast<xmlDoc *>(m_doc)), [&](xmlNode *n) {
        Element e{QString::fromUtf8(reinterpret_cast<const char *>(n->name)), n};
        // An empty match accepts every element.
        if (!match || match(e))
            out.append(e);
    });
    return out;
}

QList<HtmlDom::Element> HtmlDom::byName(const char *name) const
{
    const QString wanted = QString::fromLatin1(name);
    return all([&](const Element &e) { return e.name == wanted; });
}

QList<HtmlDom::Element> HtmlDom::withAttribute(const char *attr) const
{
    return all([&](const Element &e) { return e.has(attr); });
}

QList<HtmlDom::Element> HtmlDom::byClass(const QString &cls) const
{
    // Splits on single spaces, so class "lead story" matches both "lead" and "story".
    return all([&](const Element &e) { return e.attribute("class").split(u' ').contains(cls); });
}

std::optional<HtmlDom::Element> HtmlDom::byId(const QString &id) const
{
    // When ids repeat, the first element in document order wins.
    const auto found = all([&](const Element &e) { return e.attribute("id") == id; });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QStringList HtmlDom::scripts() const
{
    QStringList out;
    for (const Element &e : byName("script"))
        out.append(e.text());
    return out;
}
