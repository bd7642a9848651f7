/*
 * Converts between QVariant trees and libplist nodes, and through them to and from XML text and
 * files. toNode and fromNode recurse through lists and maps. toXml and fromXml own the root node
 * and free it together with the buffers the library hands back. read and write add file access,
 * and write restricts the file to its owner before any bytes go in, then commits atomically.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/OwnerOnly.h"

#include <QFile>
#include <QSaveFile>

#include <plist/plist.h>

#include <cstdlib>

namespace PropertyList {
namespace {

// Every integer type becomes a plist integer by way of toLongLong, floats become reals, and string
// lists become arrays. Each child node goes to its parent array or dictionary and is freed with
// the root.
plist_t toNode(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t a = plist_new_array();
        for (const QVariant &e : v.toList())
            plist_array_append_item(a, toNode(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        plist_t d = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            plist_dict_set_item(d, it.key().toUtf8().constData(), toNode(it.value()));
        return d;
    }
    // Anything unlisted, QString included, is stored as the UTF-8 of its toString().
    default:
        return plist_new_string(v.toString().toUtf8().constData());
    }
}

// The string, data and key buffers that libplist returns are heap copies owned by the caller,
// hence each std::free. A node type not handled here becomes an invalid QVariant.
QVariant fromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return qint64(u);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        char *s = nullptr;
        plist_get_string_val(node, &s);
        // A null string pointer reads as empty text.
        const QString r = QString::fromUtf8(s ? s : "");
        std::free(s);
        return r;
    }
    case PLIST_DATA: {
        char *s = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &s, &len);
        const QByteArray r(s, qsizetype(len));
        std::free(s);
        return r;
    }
    case PLIST_ARRAY: {
        QVariantList l;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            l.append(fromNode(plist_array_get_item(node, i)));
        return l;
    }
    case PLIST_DICT: {
        QVariantMap m;
        // The loop ends when the iterator yields no value. The key from that last call is freed
        // too, and the iterator itself is released with std::free.
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                std::free(key);
                break;
            }
            m.insert(QString::fromUtf8(key), fromNode(val));
            std::free(key);
        }
        std::free(it);
        return m;
    }
    default:
        return {};
    }
}
}

QByteArray toXml(const QVariantMap &map)
{
    // The map goes in as a QVariant, so the root is a dictionary node.
    plist_t root = toNode(map);
    char *xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    const QByteArray out(xml, qsizetype(len));
    plist_to_xml_free(xml);
    plist_free(root);
    return out;
}

std::optional<QVariantMap> fromXml(const QByteArray &xml)
{
    // Empty input returns nothing without calling the parser.
    if (xml.isEmpty())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    // A parse failure leaves root null. A well-formed list whose root is not a dictionary also
    // returns nothing, but its root is still freed.
    if (!root)
        return std::nullopt;
    std::optional<QVariantMap> result;
    if (plist_get_node_type(root) == PLIST_DICT)
        result = fromNode(root).toMap();
    plist_free(root);
    return result;
}

std::optional<QVariantMap> read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that cannot be opened gives nothing; readable bytes are left to fromXml.
    return fromXml(f.readAll());
}

bool write(const QString &path, const QVariantMap &map)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The restriction applies before the first write, so the contents never sit in a file others
    // can read. Returning without commit discards the temporary file.
    if (!OwnerOnly::restrictOpenFile(f))
        return false;
    f.write(toXml(map));
    // The result of commit, so a failed rename reports false.
    return f.commit();
}

}
