#pragma once

#include "net/ModelMapper.h"

#include <QPair>

#include <memory>

// Base of models that fill themselves from a reply dictionary through a property → reply key
// map, archive themselves by the same map and describe themselves by it. The "reflection" it
// needs (has the model this property, set it, read it) is answered from the model's field table
// by ZVModel<Derived> below.
class ZVBaseModel : public std::enable_shared_from_this<ZVBaseModel>
{
public:
    // Property name → reply key, visited in list order.
    using AttributeMap = QList<QPair<QString, QString>>;

    ZVBaseModel() = default;
    ZVBaseModel(const ZVBaseModel &) = default;
    ZVBaseModel &operator=(const ZVBaseModel &) = default;
    virtual ~ZVBaseModel() = default;

    // The hook; none in the base.
    virtual std::optional<AttributeMap> attributeMapDictionary() const { return std::nullopt; }
    // "set", the first character in upper case, the rest, ":" ("newsID" → "setNewsID:").
    static QString getSetterSelWithAttibuteName(const QString &attributeName);

    // Runs the setter of every mapped property that the model has with the dictionary's value
    // (none when absent, which empties the field). Without a map every key of the dictionary
    // maps to itself. Setters run on the main thread: inline when called there; from another
    // thread they are queued and not waited for, and only reach a model owned by a shared_ptr
    // that is still alive then (other models are set inline).
    void setAttributes(const QJsonObject &dataDic);

    // The mapped properties that are set, keyed by property name (nothing without a map).
    QJsonObject encodeWithCoder() const;
    QByteArray getArchivedData() const;

    virtual QString customDescription() const { return QString(); }
    // "Class:{ [name=value]  [name=nil] }", or "Class:{entries,custom}".
    QString description() const;

    // A copy without line feeds and carriage returns; "" for none.
    static QString cleanString(const std::optional<QString> &text);

    virtual const char *className() const = 0;
    virtual bool respondsToSelector(const QString &selector) const = 0;
    virtual bool hasProperty(const QString &name) const = 0;
    virtual void setProperty(const QString &name, const QJsonValue &value) = 0;
    virtual std::optional<QJsonValue> property(const QString &name) const = 0;

    // The base carries no fields of its own.
    bool operator==(const ZVBaseModel &) const { return true; }

protected:
    // Decodes the mapped properties stored under their property names.
    void decodeWithCoder(const QJsonObject &archive);

private:
    void runSetter(const QString &name, const QJsonValue &value);
};

template <class D>
class ZVModel : public ZVBaseModel
{
public:
    static std::shared_ptr<D> initWithDataDic(const QJsonObject &dataDic)
    {
        auto model = std::make_shared<D>();
        model->setAttributes(dataDic);
        return model;
    }
    static std::shared_ptr<D> initWithCoder(const QByteArray &archive)
    {
        auto model = std::make_shared<D>();
        const auto v = ModelMapper::parseJsonText(archive);
        if (v && v->isObject())
            model->decodeWithCoder(v->toObject());
        return model;
    }

    const char *className() const override { return D::kClassName; }
    bool respondsToSelector(const QString &selector) const override
    {
        for (const auto &field : D::fields())
            if (getSetterSelWithAttibuteName(field.key()) == selector)
                return true;
        return false;
    }
    bool hasProperty(const QString &name) const override { return D::fields().find(name) != nullptr; }
    void setProperty(const QString &name, const QJsonValue &value) override
    {
        if (const auto *field = D::fields().find(name))
            field->assign(static_cast<D &>(*this), value);
    }
    std::optional<QJsonValue> property(const QString &name) const override
    {
        if (const auto *field = D::fields().find(name))
            return field->value(static_cast<const D &>(*this));
        return std::nullopt;
    }
};
