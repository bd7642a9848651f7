/*
 * Keeps one process-wide map of preference values, read lazily from Preferences.json under the
 * data folder and written back whole after each change. Each public read or write takes the mutex,
 * then calls loadLocked, so the first access reads the file and later ones reuse the map until the
 * folder's path changes or reload() is called. Registered defaults sit in a second map that is
 * consulted only when a key is missing and is never saved. The typed getters all convert the
 * result of value().
 */
#include "platform/core/Preferences.h"

#include "platform/core/DataFolders.h"
#include "platform/core/OwnerOnly.h"
#include "platform/core/TextNumbers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// A function-local static, built on first call; C++ makes that first construction thread-safe.
Preferences &Preferences::instance()
{
    static Preferences prefs;
    return prefs;
}

Preferences::Preferences() = default;

QString Preferences::path() const { return DataFolders::root() + QStringLiteral("/Preferences.json"); }

// Reads again only when nothing is loaded yet or the data folder now gives a different path. A
// missing file, or text that is not a JSON object, leaves the map empty.
void Preferences::loadLocked()
{
    const QString p = path();
    if (m_loaded && p == m_loadedPath)
        return;
    // Cleared first, so moving to another folder never carries keys over from the old file.
    m_values.clear();
    QFile f(p);
    if (f.open(QIODevice::ReadOnly))
        m_values = QJsonDocument::fromJson(f.readAll()).object().toVariantMap();
    m_loaded = true;
    m_loadedPath = p;
}

// Writes to the path last loaded, which every caller has just set through loadLocked. QSaveFile
// renames its temporary file into place only on commit, so an early return leaves the existing
// file untouched.
void Preferences::saveLocked() const
{
    QSaveFile f(m_loadedPath);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // The signed-in user's token is among the keys.
    if (!OwnerOnly::restrictOpenFile(f))
        return;
    f.write(QJsonDocument(QJsonObject::fromVariantMap(m_values)).toJson(QJsonDocument::Compact));
    f.commit();
}

void Preferences::reload()
{
    QMutexLocker lock(&m_mutex);
    // Clearing the flag forces a fresh read even when the path is unchanged.
    m_loaded = false;
    loadLocked();
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    // Loading fills the cache, hence the const_cast. A stored value wins over a registered
    // default.
    const_cast<Preferences *>(this)->loadLocked();
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_defaults.value(key);
}

// Also true when only a registered default exists for the key.
bool Preferences::contains(const QString &key) const { return value(key).isValid(); }

QString Preferences::string(const QString &key) const
{
    const QVariant v = value(key);
    // Lists and maps read as empty text.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QVariantMap)
        return {};
    return v.toString();
}

qint64 Preferences::integer(const QString &key) const
{
    const QVariant v = value(key);
    // Text goes through TextNumbers::leadingInt rather than QVariant's conversion, which gives 0
    // for any text that is not wholly a number.
    if (v.typeId() == QMetaType::QString)
        return TextNumbers::leadingInt(v.toString());
    return v.toLongLong();
}

double Preferences::real(const QString &key) const { return value(key).toDouble(); }

bool Preferences::boolean(const QString &key) const
{
    const QVariant v = value(key);
    // Text goes through textBoolValue, so "no" reads false, where QVariant::toBool would call any
    // text other than "", "0" or "false" true.
    if (v.typeId() == QMetaType::QString)
        return textBoolValue(v.toString());
    return v.toBool();
}

QVariantList Preferences::list(const QString &key) const { return value(key).toList(); }
QVariantMap Preferences::map(const QString &key) const { return value(key).toMap(); }

void Preferences::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    // An invalid or null value removes the key, so a registered default shows through again.
    if (value.isValid() && !value.isNull())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    saveLocked();
}

void Preferences::remove(const QString &key) { setValue(key, QVariant()); }

// One load and one save for the whole batch.
void Preferences::removeKeys(const QStringList &keys)
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
    for (const QString &k : keys)
        m_values.remove(k);
    saveLocked();
}

// Merges key by key over earlier registrations; nothing is loaded or saved.
void Preferences::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_defaults.insert(it.key(), it.value());
}

// Skips leading spaces, one sign, then zeros, and the first character left decides. For example, "
// -007" stops at '7' and gives true, "0x" gives false, "yes" gives true and "no" gives false.
bool Preferences::textBoolValue(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    // Empty text, or text of only spaces, a sign and zeros, reads false.
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}
