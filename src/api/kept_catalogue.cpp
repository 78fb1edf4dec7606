/*
 * Keeps each shop's last catalogue answer in a file of its own. save() writes the UTC time, a
 * newline and the raw body; load() splits at the first newline and gives nothing when the file,
 * the newline or a valid time is missing. Both take the path from fileFor(), so they meet at the
 * same file.
 */
#include "api/kept_catalogue.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The first line holds when it was saved; the answer's body follows as it came.
constexpr char separator = '\n';

} // namespace

KeptCatalogue::KeptCatalogue(const QString& folder)
    : m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder)
{
}

QString KeptCatalogue::fileFor(const QString& shop) const
{
    // The shop id as a file name: digits from the server, anything else escaped.
    return QDir(m_folder).filePath(QStringLiteral("catalogue-%1.json")
                                       .arg(QString::fromLatin1(shop.toUtf8().toPercentEncoding())));
}

bool KeptCatalogue::save(const QString& shop, const QByteArray& body, const QDateTime& now)
{
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(fileFor(shop));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(now.toUTC().toString(Qt::ISODate).toLatin1() + separator);
    file.write(body);
    // commit() fails if an earlier write failed, so the write() calls need no check of their own;
    // the old file then stays in place.
    return file.commit();
}

std::optional<KeptCatalogue::Saved> KeptCatalogue::load(const QString& shop) const
{
    QFile file(fileFor(shop));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = file.readAll();
    // Later newlines belong to the body, so a body of several lines comes back unchanged.
    const qsizetype end = all.indexOf(separator);
    if (end < 0)
        return std::nullopt;
    const QDateTime savedAt = QDateTime::fromString(QString::fromLatin1(all.left(end)), Qt::ISODate);
    if (!savedAt.isValid())
        return std::nullopt;
    return Saved{all.mid(end + 1), savedAt.toLocalTime()};
}
