#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Read-only, total view over a JSON value as it comes from a server reply. A null or missing
// value answers every query with its empty form: "" for text, 0 / 0.0 / false for numbers,
// nothing for a key lookup, 0 elements for a list. Looking a key up in a list or a bare value
// gives nothing; an index past the end gives a null view. Nothing inserts, throws or crashes.
class JsonView
{
public:
    JsonView() = default;
    JsonView(const QJsonValue &v) : m_v(v) {}
    JsonView(const QJsonObject &o) : m_v(o) {}
    JsonView(const QJsonArray &a) : m_v(a) {}
    // An absent reply reads as null.
    JsonView(const std::optional<QJsonValue> &v) : m_v(v ? *v : QJsonValue()) {}

    const QJsonValue &raw() const { return m_v; }

    bool isNull() const { return m_v.isNull() || m_v.isUndefined(); }
    bool isObject() const { return m_v.isObject(); }
    bool isArray() const { return m_v.isArray(); }
    bool isString() const { return m_v.isString(); }
    bool isNumber() const { return m_v.isDouble(); }
    bool contains(const QString &key) const;

    // Member access. Missing keys and non-objects give a null view.
    JsonView operator[](const QString &key) const;
    JsonView operator[](const char *key) const { return (*this)[QString::fromUtf8(key)]; }
    JsonView at(qsizetype index) const;
    qsizetype count() const; // elements of a list, members of an object, else 0

    // Readings of this value.
    QString text() const;        // text as is; a number as its decimal text; true/false "1"/"0"
    qint64 integer() const;      // leading-digits reading of a text, truncation of a number
    double real() const;
    bool boolean() const;        // non-zero number, true, or a text whose boolean reading holds
    QJsonObject object() const;  // empty unless an object
    QJsonArray list() const;     // empty unless a list

    // Readings of a member: view[key].text() etc.
    QString text(const QString &key) const { return (*this)[key].text(); }
    qint64 integer(const QString &key) const { return (*this)[key].integer(); }
    double real(const QString &key) const { return (*this)[key].real(); }
    bool boolean(const QString &key) const { return (*this)[key].boolean(); }
    QJsonObject object(const QString &key) const { return (*this)[key].object(); }
    QJsonArray list(const QString &key) const { return (*this)[key].list(); }

    // Text of a member, or nothing when it is missing or null (unset stays apart from empty).
    std::optional<QString> optionalText(const QString &key) const;

    // The reply success test: the integer reading of `statecode` is 1.
    bool succeeded() const { return integer(QStringLiteral("statecode")) == 1; }

private:
    QJsonValue m_v;
};
