/*
 * Each reading checks the value's JSON type and converts it, falling back to an empty object,
 * list, text, zero or false instead of failing. Text and boolean parsing defer to TextNumbers and
 * Preferences.
 */
#include "platform/core/JsonView.h"

#include "platform/core/Preferences.h"
#include "platform/core/TextNumbers.h"

#include <cmath>
#include <optional>

bool JsonView::contains(const QString &key) const
{
    return m_v.isObject() && m_v.toObject().contains(key);
}

JsonView JsonView::operator[](const QString &key) const
{
    if (!m_v.isObject())
        return {};
    return JsonView(m_v.toObject().value(key));
}

JsonView JsonView::at(qsizetype index) const
{
    // Negative and past-the-end indexes both give a null view.
    if (!m_v.isArray() || index < 0)
        return {};
    const QJsonArray a = m_v.toArray();
    if (index >= a.size())
        return {};
    return JsonView(a.at(index));
}

qsizetype JsonView::count() const
{
    if (m_v.isArray())
        return m_v.toArray().size();
    if (m_v.isObject())
        return m_v.toObject().size();
    return 0;
}

QString JsonView::text() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return m_v.toString();
    case QJsonValue::Double:
        // JSON has no integer type, so 3 arrives as the double 3.0 and its text is
        // TextNumbers::doubleText's.
        return TextNumbers::doubleText(m_v.toDouble());
    case QJsonValue::Bool:
        return m_v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

qint64 JsonView::integer() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return TextNumbers::leadingInt(m_v.toString());
    case QJsonValue::Double: {
        const double d = m_v.toDouble();
        // Doubles of magnitude 9.2e18 or more lie outside qint64, where the cast is undefined, so
        // they read as 0, as do NaN and infinities. 3.9 truncates to 3 and -3.9 to -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return qint64(d);
    }
    case QJsonValue::Bool:
        return m_v.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double JsonView::real() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return TextNumbers::leadingDouble(m_v.toString());
    case QJsonValue::Double:
        return m_v.toDouble();
    case QJsonValue::Bool:
        return m_v.toBool() ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool JsonView::boolean() const
{
    switch (m_v.type()) {
    case QJsonValue::String:
        return Preferences::textBoolValue(m_v.toString());
    case QJsonValue::Double:
        return m_v.toDouble() != 0.0;
    case QJsonValue::Bool:
        return m_v.toBool();
    default:
        return false;
    }
}

QJsonObject JsonView::object() const { return m_v.isObject() ? m_v.toObject() : QJsonObject(); }
QJsonArray JsonView::list() const { return m_v.isArray() ? m_v.toArray() : QJsonArray(); }

std::optional<QString> JsonView::optionalText(const QString &key) const
{
    const JsonView v = (*this)[key];
    // Arrays and objects count as unset, as null does, so only strings, numbers and booleans yield
    // text. A missing key gives an undefined value, which isNull() also treats as null.
    if (v.isNull() || v.isArray() || v.isObject())
        return std::nullopt;
    return v.text();
}
