#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <optional>

// The persistent key-value store behind the session and the "dark" choice: an INI file read once,
// served from memory and written through. Keys are stored as given, without prefix or group.
class PreferencesStore : public QObject
{
    Q_OBJECT

public:
    explicit PreferencesStore(const QString& filePath, QObject* parent = nullptr);
    ~PreferencesStore() override;

    static QString defaultFilePath();

    QString filePath() const;

    std::optional<QString> text(const QString& key) const;
    std::optional<bool> flag(const QString& key) const;
    bool contains(const QString& key) const;

    // An absent value removes the entry.
    void setText(const QString& key, const std::optional<QString>& value);
    void setFlag(const QString& key, const std::optional<bool>& value);
    void remove(const QString& key);

    // The dark-mode choice (key "dark"); absent until the user first chooses.
    std::optional<bool> darkMode() const { return flag(darkModeKey()); }
    void setDarkMode(bool dark) { setFlag(darkModeKey(), dark); }

    // Writes what is pending to disk now instead of at the next turn of the event loop.
    void flush();

private:
    static QString darkModeKey() { return QStringLiteral("dark"); }
    void scheduleFlush();

    QSettings m_settings;
    QVariantMap m_values;
    bool m_flushPending = false;
};
