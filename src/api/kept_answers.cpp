/*
 * Stores server answers as small files and reads them back, so that a saved body can stand in for
 * a fresh one. A file holds the time of saving, a newline and the body; saving and loading both
 * depend on that layout and on the same file naming. Agent searches go further: each answer is
 * merged into one kept list, and a later search is answered by filtering that list with the same
 * name test the merge uses.
 */
#include "api/kept_answers.h"

#include "api/endpoints.h"
#include "models/east_africa_time.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace {

// The first line holds when it was saved; the answer's body follows as it came.
constexpr char separator = '\n';

QString kindName(KeptAnswers::Kind kind)
{
    switch (kind) {
    case KeptAnswers::Kind::Catalogue:
        return QStringLiteral("catalogue");
    case KeptAnswers::Kind::Stores:
        return QStringLiteral("stores");
    case KeptAnswers::Kind::Agents:
        return QStringLiteral("agents");
    }
    // Reached only by a value outside the enum. A new kind needs its own case, or its answers
    // would be filed under this name.
    return QStringLiteral("other");
}

// The server's own matching: the typed text trimmed, at most 100 characters, anywhere in the
// name, whatever the case.
bool nameMatches(const QJsonValue& agent, const QString& typed)
{
    // Empty typed text is contained in any name, so it matches every agent: a merge then replaces
    // the whole kept list, and a lookup returns all of it.
    return agent.toObject()
        .value(QStringLiteral("name"))
        .toString()
        .contains(typed.trimmed().left(100), Qt::CaseInsensitive);
}

// Text that does not parse, or has no such array, gives an empty array, the same as a search that
// found nobody.
QJsonArray searchArray(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object().value(endpoints::keys::search).toArray();
}

} // namespace

KeptAnswers::KeptAnswers(const QString& folder)
    : m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder)
{}

QString KeptAnswers::fileFor(Kind kind, const QString& shop) const
{
    // The shop id as a file name: digits from the server, anything else escaped.
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.json").arg(kindName(kind), QString::fromLatin1(shop.toUtf8().toPercentEncoding())));
}

bool KeptAnswers::save(Kind kind, const QString& shop, const QByteArray& body, const QDateTime& now)
{
    if (!QDir().mkpath(m_folder))
        return false;
    // The data goes to a temporary file that takes the real name in commit(). A failed write makes
    // commit() return false and leaves the earlier file as it was, so the writes below are not
    // checked one by one.
    QSaveFile file(fileFor(kind, shop));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before anything is written, so that the body never sits in a file others can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(now.toUTC().toString(Qt::ISODate).toLatin1() + separator);
    file.write(body);
    return file.commit();
}

std::optional<KeptAnswers::Saved> KeptAnswers::load(Kind kind, const QString& shop) const
{
    QFile file(fileFor(kind, shop));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = file.readAll();
    // Only the first newline separates; the body may hold newlines of its own.
    const qsizetype end = all.indexOf(separator);
    if (end < 0)
        return std::nullopt;
    const QDateTime savedAt = QDateTime::fromString(QString::fromLatin1(all.left(end)), Qt::ISODate);
    if (!savedAt.isValid())
        return std::nullopt;
    return Saved{all.mid(end + 1), east_africa::at(savedAt)};
}

// Kept Eve (4), Ann (1), Joan (2) and Ben (3), with "an" answered by Ann (1) and Dan (3), become
// Eve, Ann, Dan. Joan matches but was not answered, and Ben's old record goes because id 3 came
// back under a new name. A body without agents removes every kept match, so pass only a real
// search answer.
bool KeptAnswers::keepAgentMatches(const QString& shop, const QString& typed, const QByteArray& answerBody)
{
    const QJsonArray answered = searchArray(answerBody);
    QSet<QString> answeredIds;
    for (const QJsonValue& agent : answered)
        answeredIds.insert(agent.toObject().value(QStringLiteral("id")).toString());
    QJsonArray kept;
    const std::optional<Saved> saved = load(Kind::Agents, shop);
    if (saved) {
        // An agent the server no longer finds for this text is gone (archived or renamed).
        for (const QJsonValue& agent : searchArray(saved->body)) {
            if (!nameMatches(agent, typed) &&
                !answeredIds.contains(agent.toObject().value(QStringLiteral("id")).toString()))
                kept.append(agent);
        }
    }
    for (const QJsonValue& agent : answered)
        kept.append(agent);
    // The comparison below covers order too. Answered agents move to the end, so repeating the
    // last search gives the same bytes; the file then also keeps its earlier time.
    const QByteArray body =
        QJsonDocument(QJsonObject{{endpoints::keys::search.toString(), kept}}).toJson(QJsonDocument::Compact);
    // Most searches find what is kept already: the disk is left alone then.
    if (saved && saved->body == body)
        return true;
    return save(Kind::Agents, shop, body);
}

std::optional<KeptAnswers::Saved> KeptAnswers::agentMatches(const QString& shop, const QString& typed) const
{
    const std::optional<Saved> saved = load(Kind::Agents, shop);
    if (!saved)
        return std::nullopt;
    // With a kept file but no match, the result is an answer with an empty list, not nullopt.
    QJsonArray found;
    for (const QJsonValue& agent : searchArray(saved->body)) {
        if (nameMatches(agent, typed))
            found.append(agent);
    }
    return Saved{QJsonDocument(QJsonObject{{endpoints::keys::search.toString(), found}}).toJson(QJsonDocument::Compact),
                 saved->savedAt};
}
