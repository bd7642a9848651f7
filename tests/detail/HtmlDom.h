#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A built page read back with libxml2's lenient HTML parser, for checks on elements rather than
// on markup details.
class HtmlDom
{
public:
    struct Element
    {
        QString name;
        QString attribute(const char *attr) const;
        bool has(const char *attr) const;
        QString text() const; // all text inside
        void *node = nullptr;
    };

    explicit HtmlDom(const QString &html);
    ~HtmlDom();

    bool ok() const { return m_doc != nullptr; }
    QList<Element> all(const std::function<bool(const Element &)> &match = {}) const;
    QList<Element> byName(const char *name) const;
    QList<Element> withAttribute(const char *attr) const;
    QList<Element> byClass(const QString &cls) const;
    std::optional<Element> byId(const QString &id) const;
    // The text of every inline script element.
    QStringList scripts() const;

private:
    void *m_doc = nullptr;
};
