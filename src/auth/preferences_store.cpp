/*
 * Keeps preferences in an INI file with a copy in memory. Reads are answered from m_values, which
 * the constructor fills from the file; a change goes to both m_values and m_settings and then asks
 * scheduleFlush for a write. Changes made before control returns to the event loop share one
 * flush, which also sets the file's permissions again.
 */
#include "auth/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The file holds personal data (name, phone, e-mail): only its owner may read it.
void restrictToOwner(const QString& path)
{
    // A missing file is created empty first, so the permissions are in force before personal data
    // is written to it.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

PreferencesStore::PreferencesStore(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(filePath, QSettings::IniFormat)
{
    // The folder has to exist before restrictToOwner can create the file in it.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    restrictToOwner(filePath);
    const QStringList keys = m_settings.allKeys();
    for (const QString& key : keys)
        m_values.insert(key, m_settings.value(key));
}

PreferencesStore::~PreferencesStore()
{
    // A flush still waiting on its timer would be lost with the object, so it is done here.
    flush();
}

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

QString PreferencesStore::filePath() const
{
    return m_settings.fileName();
}

std::optional<QString> PreferencesStore::text(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return it->toString();
}

std::optional<bool> PreferencesStore::flag(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (it->typeId() == QMetaType::Bool)
        return it->toBool();
    // Read back from the INI file, booleans are the words "true" and "false".
    const QString word = it->toString();
    if (word == u"true")
        return true;
    if (word == u"false")
        return false;
    // Another word, such as "1" or "True", counts as no choice, as if the key were absent.
    return std::nullopt;
}

bool PreferencesStore::contains(const QString& key) const
{
    return m_values.contains(key);
}

void PreferencesStore::setText(const QString& key, const std::optional<QString>& value)
{
    // Absent removes the key, while an empty string is stored and contains() then answers true.
    if (!value) {
        remove(key);
        return;
    }
    m_values.insert(key, *value);
    m_settings.setValue(key, *value);
    scheduleFlush();
}

void PreferencesStore::setFlag(const QString& key, const std::optional<bool>& value)
{
    if (!value) {
        remove(key);
        return;
    }
    m_values.insert(key, *value);
    m_settings.setValue(key, *value);
    scheduleFlush();
}

void PreferencesStore::remove(const QString& key)
{
    m_values.remove(key);
    m_settings.remove(key);
    scheduleFlush();
}

void PreferencesStore::flush()
{
    // Cleared first, so a timer still waiting after a direct call finds nothing to do.
    m_flushPending = false;
    m_settings.sync();
    // sync may put a new file in place of the old one, so the permissions are set again.
    restrictToOwner(m_settings.fileName());
}

void PreferencesStore::scheduleFlush()
{
    // Three changes in a row start one timer and cause one sync.
    if (m_flushPending)
        return;
    m_flushPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_flushPending)
            flush();
    });
}
