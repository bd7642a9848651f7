/*
 * Implements ZVBaseModel's map-driven filling, archiving and description. Each step goes through
 * the virtual reflection calls, answered from the model's field table. setAttributes and
 * decodeWithCoder both end in runSetter, which decides between setting inline and queueing to the
 * main thread. encodeWithCoder writes under property names, the same names decodeWithCoder reads
 * back.
 */
#include "net/models/ZVBaseModel.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>

QString ZVBaseModel::getSetterSelWithAttibuteName(const QString &attributeName)
{
    // An empty name still yields a selector, and no field answers to "set:".
    if (attributeName.isEmpty())
        return QStringLiteral("set:");
    return QStringLiteral("set%1%2:").arg(attributeName.left(1).toUpper(), attributeName.mid(1));
}

void ZVBaseModel::runSetter(const QString &name, const QJsonValue &value)
{
    // Without an application instance the setter also runs inline, on whatever thread called.
    if (Dispatch::isMainThread() || !QCoreApplication::instance()) {
        setProperty(name, value);
        return;
    }
    // Queued, not waited for. A model nobody shares cannot be reached safely later, so it is
    // set here and now.
    std::weak_ptr<ZVBaseModel> weak = weak_from_this();
    // weak_from_this is empty when no shared_ptr owns the model, so such a model is set inline
    // right away.
    if (weak.expired()) {
        setProperty(name, value);
        return;
    }
    // The lambda holds only a weak pointer and copies of name and value, so a model destroyed
    // before it runs is skipped.
    Dispatch::main([weak, name, value] {
        if (auto self = weak.lock())
            self->setProperty(name, value);
    });
}

void ZVBaseModel::setAttributes(const QJsonObject &dataDic)
{
    AttributeMap map;
    if (auto own = attributeMapDictionary()) {
        map = *own;
    } else {
        // The identity map lists only keys present in the dictionary, so here a missing key leaves
        // its field as it was, while an own map empties it.
        for (auto it = dataDic.begin(); it != dataDic.end(); ++it)
            map.append({it.key(), it.key()});
    }
    for (const auto &[name, key] : map) {
        // Properties without a field are skipped, e.g. a key "foo" when the model has no "foo".
        if (!respondsToSelector(getSetterSelWithAttibuteName(name)))
            continue;
        runSetter(name, dataDic.value(key));
    }
}

void ZVBaseModel::decodeWithCoder(const QJsonObject &archive)
{
    const auto map = attributeMapDictionary();
    if (!map)
        return;
    // The value is read under the property name, not the reply key, because encodeWithCoder stores
    // it that way; this makes an archive round-trip through the same map.
    for (const auto &[name, key] : *map) {
        Q_UNUSED(key)
        if (respondsToSelector(getSetterSelWithAttibuteName(name)))
            runSetter(name, archive.value(name));
    }
}

QJsonObject ZVBaseModel::encodeWithCoder() const
{
    QJsonObject out;
    const auto map = attributeMapDictionary();
    if (!map)
        return out;
    for (const auto &[name, key] : *map) {
        Q_UNUSED(key)
        if (!hasProperty(name))
            continue;
        // A property with no value is left out of the archive.
        if (auto v = property(name))
            out.insert(name, *v);
    }
    return out;
}

QByteArray ZVBaseModel::getArchivedData() const
{
    return ModelMapper::jsonText(encodeWithCoder());
}

QString ZVBaseModel::description() const
{
    QString entries;
    if (const auto map = attributeMapDictionary()) {
        for (const auto &[name, key] : *map) {
            Q_UNUSED(key)
            if (hasProperty(name))
                entries += ModelMapper::describeEntry(name, property(name));
        }
    }
    // Properties without a field are left out of the entries; the custom part is added by
    // describeFrame.
    return ModelMapper::describeFrame(QString::fromUtf8(className()), entries, customDescription());
}

QString ZVBaseModel::cleanString(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("");
    QString out = *text;
    // Both kinds of line break are removed, so "a\r\nb" becomes "ab".
    out.remove(u'\n');
    out.remove(u'\r');
    return out;
}
