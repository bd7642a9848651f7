#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The user's preference keys: typed values kept in one JSON file in the data folder, written
// through atomically on every change, readable by the owner only. Registered defaults answer
// reads but are never written.
class Preferences
{
public:
    static Preferences &instance();

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    QString string(const QString &key) const;      // "" when absent
    qint64 integer(const QString &key) const;      // leading-digits reading of a text
    double real(const QString &key) const;
    bool boolean(const QString &key) const;        // "1", "Y", "T", non-zero digit → true
    QVariantList list(const QString &key) const;
    QVariantMap map(const QString &key) const;

    void setValue(const QString &key, const QVariant &value); // null QVariant removes
    void setString(const QString &key, const QString &value) { setValue(key, value); }
    void remove(const QString &key);
    void removeKeys(const QStringList &keys);

    void registerDefaults(const QVariantMap &defaults);

    // Forget the in-memory copy and read the file again (after the data folder moved).
    void reload();

    // The platform's boolean reading of a text.
    static bool textBoolValue(const QString &text);

private:
    Preferences();
    void loadLocked();
    void saveLocked() const;
    QString path() const;

    mutable QMutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_defaults;
    bool m_loaded = false;
    QString m_loadedPath;
};
