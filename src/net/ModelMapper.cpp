/*
 * Holds the non-template helpers behind the field tables: the per-kind readings of a reply value
 * that ModelField::assign applies, the JSON text that archive and unarchive go through, and the
 * pieces describe() joins. Numbers become text through TextNumbers, and true/false read as "1"/"0"
 * or 1/0 in every reading.
 */
#include "net/ModelMapper.h"

#include "platform/core/TextNumbers.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace ModelMapper {

std::optional<QString> textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return TextNumbers::doubleText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integerOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return TextNumbers::numericTextToInt(v.toString());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // A non-finite number, or one whose magnitude reaches 9.2e18, reads as 0 instead of
        // overflowing the cast. Others truncate toward zero, so 3.9 gives 3 and -3.9 gives -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return qint64(d);
    }
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return std::nullopt;
    }
}

std::optional<double> realOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Any text that reads as a finite double is taken, "2.5" included. Unreadable or
        // non-finite text gives 0 rather than nothing, so the field ends up 0.
        return ok && std::isfinite(d) ? d : 0.0;
    }
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool() ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

// Clamps to the qint32 range, so 3000000000 becomes 2147483647.
qint32 saturate32(qint64 v)
{
    if (v > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (v < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

QByteArray jsonText(const QJsonValue &v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: write it as the only element of a list and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // The wrapped text is "[x]", so dropping its first and last byte leaves the literal; a string
    // keeps its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> parseJsonText(const QByteArray &bytes)
{
    // Wrapping in a list lets one parse read objects, lists and scalars alike.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']', &error);
    // Exactly one element must come out. Empty bytes parse to an empty list, and two
    // comma-separated values to a list of two; both give nothing.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QString describeEntry(const QString &name, const std::optional<QJsonValue> &value)
{
    // An absent value, JSON null and undefined all show as nil.
    if (!value || value->isNull() || value->isUndefined())
        return QStringLiteral(" [%1=nil] ").arg(name);
    QString shown;
    switch (value->type()) {
    case QJsonValue::String:
        shown = value->toString();
        break;
    case QJsonValue::Double:
        shown = TextNumbers::doubleText(value->toDouble());
        break;
    case QJsonValue::Bool:
        shown = value->toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    default:
        shown = QString::fromUtf8(jsonText(*value));
        break;
    }
    return QStringLiteral(" [%1=%2] ").arg(name, shown);
}

QString describeFrame(const QString &className, const QString &entries, const QString &custom)
{
    if (custom.isEmpty())
        return QStringLiteral("%1:{%2}").arg(className, entries);
    return QStringLiteral("%1:{%2,%3}").arg(className, entries, custom);
}

}
