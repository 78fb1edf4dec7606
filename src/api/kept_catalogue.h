#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The last catalogue answer of each shop, kept on disk so that a desk started while the server is
// away still shows its services. One file per shop in the data folder, readable by its owner only,
// replaced whole (never left half written).
class KeptCatalogue
{
public:
    struct Saved
    {
        QByteArray body;
        QDateTime savedAt;
    };

    // folder: the application's data folder; empty for the platform's.
    explicit KeptCatalogue(const QString& folder);

    bool save(const QString& shop, const QByteArray& body, const QDateTime& now = QDateTime::currentDateTime());
    std::optional<Saved> load(const QString& shop) const;

private:
    QString fileFor(const QString& shop) const;

    QString m_folder;
};
