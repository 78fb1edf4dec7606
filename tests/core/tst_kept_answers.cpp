/*
 * Checks answers kept on disk by shop and kind, and the agent searches that are merged from them.
 * Two helpers translate at the edges: search builds an answer in the form the store expects, and
 * ids reduces what was loaded to a list of ids. The table test feeds a run of searches into a
 * fresh folder in order, then asks for matches, so a row's result depends on the sequence of its
 * answers.
 */
#include "api/kept_answers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One agent gives {"search":[{"id":"9","name":"Jane Wanjiru"}]}; an empty list still gives the
// search array, which stands for an answered search that found nobody.
QByteArray search(const QList<QPair<QString, QString>>& agents)
{
    QJsonArray list;
    for (const auto& [id, name] : agents)
        list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    return QJsonDocument(QJsonObject{{QStringLiteral("search"), list}}).toJson(QJsonDocument::Compact);
}

// The marker keeps "no answer was ever kept" apart from an answer with no agents in it, which
// gives an empty list.
QStringList ids(const std::optional<KeptAnswers::Saved>& saved)
{
    QStringList found;
    if (!saved)
        return {QStringLiteral("(nothing kept)")};
    for (const QJsonValue& agent :
         QJsonDocument::fromJson(saved->body).object().value(QStringLiteral("search")).toArray())
        found.append(agent.toObject().value(QStringLiteral("id")).toString());
    return found;
}

} // namespace

class TestKeptAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptPerShopAndKind();
    void agentMatches_data();
    void agentMatches();
};

// Each shop and kind has its own file, readable by its owner only, with the time it was saved.
void TestKeptAnswers::keptPerShopAndKind()
{
    QTemporaryDir dir;
    KeptAnswers kept(dir.path());
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 30));
    QVERIFY(kept.save(KeptAnswers::Kind::Stores, QStringLiteral("7"), "stores of 7", at));
    QVERIFY(kept.save(KeptAnswers::Kind::Catalogue, QStringLiteral("7"), "catalogue of 7", at));
    // Used as it stands, this id would name a path outside the folder. It must stay inside and
    // still load under the same id, which makes three files in all.
    QVERIFY(kept.save(KeptAnswers::Kind::Stores, QStringLiteral("../8"), "stores of 8", at));
    QCOMPARE(kept.load(KeptAnswers::Kind::Stores, QStringLiteral("7"))->body, QByteArray("stores of 7"));
    QCOMPARE(kept.load(KeptAnswers::Kind::Catalogue, QStringLiteral("7"))->body, QByteArray("catalogue of 7"));
    QCOMPARE(kept.load(KeptAnswers::Kind::Stores, QStringLiteral("../8"))->body, QByteArray("stores of 8"));
    QCOMPARE(kept.load(KeptAnswers::Kind::Stores, QStringLiteral("7"))->savedAt, at);
    QVERIFY(!kept.load(KeptAnswers::Kind::Agents, QStringLiteral("7")));
    // The shop id never leaves the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("stores-7.json"))) & others, QFileDevice::Permissions());
}

// The agents of several searches add up; a search answered again replaces what it found before.
void TestKeptAnswers::agentMatches_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QString>("lookedFor");
    QTest::addColumn<QStringList>("expected");

    const QByteArray jane = search({{"9", "Jane Wanjiru"}});
    const QByteArray janes = search({{"9", "Jane Wanjiru"}, {"12", "Janet Ochieng"}});
    const QByteArray otieno = search({{"4", "Paul Otieno"}});
    QTest::newRow("two searches add up") << QStringList{"Jan", "Paul"} << QList<QByteArray>{janes, otieno} << ""
                                         << QStringList{"9", "12", "4"};
    // Looked for without its outer spaces and in any case, "wANJ" is found in Jane Wanjiru but not
    // in Janet Ochieng, so 12 is left out.
    QTest::newRow("matched in any case, trimmed")
        << QStringList{"Jan"} << QList<QByteArray>{janes} << "  wANJ " << QStringList{"9"};
    // The second answer to "Jan" replaces the first, so 12 goes and 9 stays.
    QTest::newRow("an agent no longer found is forgotten")
        << QStringList{"Jan", "Jan"} << QList<QByteArray>{janes, jane} << "jan" << QStringList{"9"};
    // Only what "Jan" found is dropped; 4 was found by "Paul" and remains.
    QTest::newRow("an empty answer forgets the matches")
        << QStringList{"Jan", "Paul", "Jan"} << QList<QByteArray>{janes, otieno, search({})} << "" << QStringList{"4"};
    QTest::newRow("nothing matches") << QStringList{"Paul"} << QList<QByteArray>{otieno} << "Zawadi" << QStringList{};
    QTest::newRow("nothing kept") << QStringList{} << QList<QByteArray>{} << "Jan" << QStringList{"(nothing kept)"};
}

void TestKeptAnswers::agentMatches()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, lookedFor);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    KeptAnswers kept(dir.path());
    // Each text typed goes with the answer at the same index, and the order matters, as a later
    // answer for the same text wins.
    for (int i = 0; i < typed.size(); ++i)
        QVERIFY(kept.keepAgentMatches(QStringLiteral("7"), typed.at(i), answers.at(i)));
    QCOMPARE(ids(kept.agentMatches(QStringLiteral("7"), lookedFor)), expected);
    // Another shop's searches are its own.
    QCOMPARE(ids(kept.agentMatches(QStringLiteral("8"), lookedFor)), QStringList{"(nothing kept)"});
}

QTEST_GUILESS_MAIN(TestKeptAnswers)
#include "tst_kept_answers.moc"
