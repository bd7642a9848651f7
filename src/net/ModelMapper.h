#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// Models are plain structs that list their reply keys once, in a field table:
//
//   struct IndexAtlasItemModel {
//       static constexpr const char *kClassName = "IndexAtlasItemModel";
//       qint64 ID = 0;
//       std::optional<QString> Title;
//       static const ModelFields<IndexAtlasItemModel> &fields();
//   };
//   const ModelFields<IndexAtlasItemModel> &IndexAtlasItemModel::fields()
//   {
//       static const ModelFields<IndexAtlasItemModel> table{
//           {"ID", &IndexAtlasItemModel::ID}, {"Title", &IndexAtlasItemModel::Title}};
//       return table;
//   }
//
// The member's type picks the kind. The one table serves filling from a reply, archiving
// (JSON text) and description, so the three never drift apart.
//
// Filling rules (ModelMapper::fill):
//  - a key missing from the dictionary leaves the field as it is (unset / 0 on a new model);
//  - a JSON null, or a value of a kind the field cannot take, leaves the field empty;
//  - text fields (std::optional<QString> keeps unset apart from ""): a number becomes its
//    decimal text, true/false "1"/"0";
//  - integer fields: a number is truncated; a text must be a whole number ("12" → 12,
//    "12abc" → 0); true/false 1/0; 32-bit fields saturate;
//  - double fields: a number as is; a text must be a whole number text, else 0;
//  - QJsonObject / QJsonArray fields keep the value as sent;
//  - a nested model field maps a dictionary into its class; a QList<T> field maps each
//    dictionary of the list into T, in list order, and skips elements that are not dictionaries.

template <class T>
concept MappedModel = requires {
    { T::fields() };
    { T::kClassName } -> std::convertible_to<const char *>;
};

namespace ModelMapper {
// The readings of one reply value; nothing means "leave the field empty".
std::optional<QString> textOf(const QJsonValue &v);
std::optional<qint64> integerOf(const QJsonValue &v);
std::optional<double> realOf(const QJsonValue &v);
qint32 saturate32(qint64 v);
// " [name=value] " or " [name=nil] ", and the "Class:{...}" frame around the entries.
QString describeEntry(const QString &name, const std::optional<QJsonValue> &value);
QString describeFrame(const QString &className, const QString &entries, const QString &custom = QString());
// JSON text of any value (objects and lists as documents, scalars as JSON literals).
QByteArray jsonText(const QJsonValue &v);
// Reads what jsonText wrote; nothing when the bytes are not JSON.
std::optional<QJsonValue> parseJsonText(const QByteArray &bytes);
}

template <class M>
class ModelField
{
public:
    // Access to a member whose element type is itself a mapped model.
    struct ModelAccess
    {
        virtual ~ModelAccess() = default;
        virtual void assign(M &m, const QJsonValue &v) const = 0;
        virtual std::optional<QJsonValue> value(const M &m) const = 0;
        virtual const char *elementClass() const = 0;
        virtual bool isList() const = 0;
    };

    using TextMember = std::optional<QString> M::*;
    using PlainTextMember = QString M::*;
    using Int32Member = qint32 M::*;
    using Int64Member = qint64 M::*;
    using DoubleMember = double M::*;
    using DictionaryMember = QJsonObject M::*;
    using ArrayMember = QJsonArray M::*;
    using Member = std::variant<TextMember, PlainTextMember, Int32Member, Int64Member, DoubleMember,
                                DictionaryMember, ArrayMember, std::shared_ptr<const ModelAccess>>;

    ModelField(const char *key, TextMember m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, PlainTextMember m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, Int32Member m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, Int64Member m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, DoubleMember m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, DictionaryMember m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    ModelField(const char *key, ArrayMember m) : m_key(QString::fromUtf8(key)), m_member(m) {}
    template <MappedModel T>
    ModelField(const char *key, QList<T> M::*m)
        : m_key(QString::fromUtf8(key)), m_member(std::shared_ptr<const ModelAccess>(new ListAccess<T>(m)))
    {
    }
    template <MappedModel T>
    ModelField(const char *key, T M::*m)
        : m_key(QString::fromUtf8(key)), m_member(std::shared_ptr<const ModelAccess>(new NestedAccess<T>(m)))
    {
    }

    const QString &key() const { return m_key; }
    // The element class of a list or nested model field, else nullptr.
    const char *elementClass() const
    {
        const auto *access = std::get_if<std::shared_ptr<const ModelAccess>>(&m_member);
        return access ? (*access)->elementClass() : nullptr;
    }
    bool isList() const
    {
        const auto *access = std::get_if<std::shared_ptr<const ModelAccess>>(&m_member);
        return access && (*access)->isList();
    }

    // Sets the field from a reply value by the filling rules; null or undefined empties it.
    void assign(M &m, const QJsonValue &v) const
    {
        using namespace ModelMapper;
        std::visit([&](const auto &member) {
            using T = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<T, TextMember>)
                m.*member = textOf(v);
            else if constexpr (std::is_same_v<T, PlainTextMember>)
                m.*member = textOf(v).value_or(QString());
            else if constexpr (std::is_same_v<T, Int32Member>)
                m.*member = saturate32(integerOf(v).value_or(0));
            else if constexpr (std::is_same_v<T, Int64Member>)
                m.*member = integerOf(v).value_or(0);
            else if constexpr (std::is_same_v<T, DoubleMember>)
                m.*member = realOf(v).value_or(0.0);
            else if constexpr (std::is_same_v<T, DictionaryMember>)
                m.*member = v.isObject() ? v.toObject() : QJsonObject();
            else if constexpr (std::is_same_v<T, ArrayMember>)
                m.*member = v.isArray() ? v.toArray() : QJsonArray();
            else
                member->assign(m, v);
        }, m_member);
    }

    // The field in its archived form; nothing when it is unset (texts) or empty (containers).
    std::optional<QJsonValue> value(const M &m) const
    {
        return std::visit([&](const auto &member) -> std::optional<QJsonValue> {
            using T = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<T, TextMember>) {
                const auto &t = m.*member;
                return t ? std::optional<QJsonValue>(*t) : std::nullopt;
            } else if constexpr (std::is_same_v<T, PlainTextMember>) {
                return QJsonValue(m.*member);
            } else if constexpr (std::is_same_v<T, Int32Member> || std::is_same_v<T, Int64Member>
                                 || std::is_same_v<T, DoubleMember>) {
                return QJsonValue(double(m.*member));
            } else if constexpr (std::is_same_v<T, DictionaryMember> || std::is_same_v<T, ArrayMember>) {
                const auto &c = m.*member;
                return c.isEmpty() ? std::nullopt : std::optional<QJsonValue>(c);
            } else {
                return member->value(m);
            }
        }, m_member);
    }

private:
    // Unconstrained here (the constructors above check the element class): clang 14 cannot
    // instantiate out-of-line members of constrained member templates.
    template <class T>
    struct ListAccess : ModelAccess
    {
        explicit ListAccess(QList<T> M::*m) : member(m) {}
        void assign(M &m, const QJsonValue &v) const override;
        std::optional<QJsonValue> value(const M &m) const override;
        const char *elementClass() const override { return T::kClassName; }
        bool isList() const override { return true; }
        QList<T> M::*member;
    };
    template <class T>
    struct NestedAccess : ModelAccess
    {
        explicit NestedAccess(T M::*m) : member(m) {}
        void assign(M &m, const QJsonValue &v) const override;
        std::optional<QJsonValue> value(const M &m) const override;
        const char *elementClass() const override { return T::kClassName; }
        bool isList() const override { return false; }
        T M::*member;
    };

    QString m_key;
    Member m_member;
};

// The field table of one model class.
template <class M>
class ModelFields
{
public:
    ModelFields(std::initializer_list<ModelField<M>> fields) : m_fields(fields) {}
    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }
    qsizetype size() const { return qsizetype(m_fields.size()); }
    const ModelField<M> *find(const QString &key) const
    {
        for (const auto &f : m_fields)
            if (f.key() == key)
                return &f;
        return nullptr;
    }

private:
    std::vector<ModelField<M>> m_fields;
};

namespace ModelMapper {

// Fills `m` from a reply dictionary by the filling rules above.
template <MappedModel M>
void fill(M &m, const QJsonObject &dict)
{
    for (const auto &field : M::fields()) {
        const auto it = dict.constFind(field.key());
        if (it != dict.constEnd())
            field.assign(m, it.value());
    }
}

// A new model from a reply value; a value that is not a dictionary gives an empty model.
template <MappedModel M>
M fromJson(const QJsonValue &v)
{
    M m{};
    if (v.isObject())
        fill(m, v.toObject());
    return m;
}

// One model per dictionary of a reply list, in list order.
template <MappedModel M>
QList<M> listFromJson(const QJsonValue &v)
{
    QList<M> out;
    if (!v.isArray())
        return out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue &e : a)
        if (e.isObject())
            out.append(fromJson<M>(e));
    return out;
}

// The archived form: the reply-shaped dictionary of every set field, which fill() reads back
// to an equal model.
template <MappedModel M>
QJsonObject toJson(const M &m)
{
    QJsonObject o;
    for (const auto &field : M::fields())
        if (auto v = field.value(m))
            o.insert(field.key(), *v);
    return o;
}

template <MappedModel M>
QJsonArray listToJson(const QList<M> &list)
{
    QJsonArray a;
    for (const M &m : list)
        a.append(toJson(m));
    return a;
}

template <MappedModel M>
QByteArray archive(const M &m)
{
    return jsonText(toJson(m));
}

template <MappedModel M>
std::optional<M> unarchive(const QByteArray &bytes)
{
    const auto v = parseJsonText(bytes);
    if (!v || !v->isObject())
        return std::nullopt;
    return fromJson<M>(*v);
}

// "Class:{ [key=value]  [key=nil] ...}" over the whole field table.
template <MappedModel M>
QString describe(const M &m)
{
    QString entries;
    for (const auto &field : M::fields())
        entries += describeEntry(field.key(), field.value(m));
    return describeFrame(QString::fromUtf8(M::kClassName), entries);
}

// The element-class table: list key → class name of its elements.
template <MappedModel M>
QMap<QString, QString> objectClassInArray()
{
    QMap<QString, QString> out;
    for (const auto &field : M::fields())
        if (field.isList())
            out.insert(field.key(), QString::fromUtf8(field.elementClass()));
    return out;
}

}

template <class M>
template <class T>
void ModelField<M>::ListAccess<T>::assign(M &m, const QJsonValue &v) const
{
    m.*member = ModelMapper::listFromJson<T>(v);
}

template <class M>
template <class T>
std::optional<QJsonValue> ModelField<M>::ListAccess<T>::value(const M &m) const
{
    const QList<T> &list = m.*member;
    if (list.isEmpty())
        return std::nullopt;
    return QJsonValue(ModelMapper::listToJson(list));
}

template <class M>
template <class T>
void ModelField<M>::NestedAccess<T>::assign(M &m, const QJsonValue &v) const
{
    m.*member = ModelMapper::fromJson<T>(v);
}

template <class M>
template <class T>
std::optional<QJsonValue> ModelField<M>::NestedAccess<T>::value(const M &m) const
{
    const QJsonObject o = ModelMapper::toJson(m.*member);
    return o.isEmpty() ? std::nullopt : std::optional<QJsonValue>(o);
}
