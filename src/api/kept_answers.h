#pragma once

#include "api/wire.h"
#include "models/east_africa_time.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The last answers the desk needs to go on taking orders while the server is away, kept on disk
// per shop: the catalogue, the store list and the agents met in searches. One file per shop and
// kind in the data folder, readable by its owner only, replaced whole (never left half written).
class KeptAnswers
{
public:
    enum class Kind
    {
        Catalogue,
        Stores,
        Agents
    };

    struct Saved
    {
        QByteArray body;
        QDateTime savedAt;

        // The kept body as the server's answer it was.
        Answer answer() const { return Answer{false, 200, QString::fromUtf8(body), QString(), false}; }
    };

    // No answer came, or a failing server answered in its place: what is kept stands in.
    static bool standsIn(const Answer& answer) { return answer.failed || answer.status >= 500; }

    // folder: the application's data folder; empty for the platform's.
    explicit KeptAnswers(const QString& folder);

    bool save(Kind kind, const QString& shop, const QByteArray& body, const QDateTime& now = east_africa::now());
    std::optional<Saved> load(Kind kind, const QString& shop) const;

    // An agent search answered: its agents replace those the kept ones had for the same typed
    // name, and join the others.
    bool keepAgentMatches(const QString& shop, const QString& typed, const QByteArray& answerBody);
    // The kept agents whose name holds the typed text as the server matches it, as a search
    // answer; nothing when none is kept.
    std::optional<Saved> agentMatches(const QString& shop, const QString& typed) const;

private:
    QString fileFor(Kind kind, const QString& shop) const;

    QString m_folder;
};
