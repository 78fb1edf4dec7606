// The location field and its suggestions against the fake server standing in for the Places web API.

#include "ui_test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QtTest>

using namespace Qt::StringLiterals;
using uitest::autocompletePath;
using uitest::detailsPath;
using Reply = FakeServer::Reply;

namespace {

// A known, recognisable key made of characters that need no escaping. The tests can therefore
// compare whole query strings and search the log for it as plain text.
const QString placesKey = u"places-key-for-tests"_s;

// Global because a Qt message handler is a plain function and cannot carry state. Tests clear it
// before they install the handler.
QStringList capturedLog;
// Takes over from the usual output while installed, so messages are collected and not printed.
// Message type and category are dropped, and tests pick out lines by their text.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog << message;
}

} // namespace

// Lets a Reply be stored in a QVariant, which is how Qt Test keeps a data column and hands it to
// QFETCH. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Reply)

class TestLocationField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void queries_data();
    void queries();
    void everyKeystrokeAsks();
    void emptyAnswerHidesPanel();
    void pickWaitsForDetails();
    void staleAnswerDropped();
    void failedAnswersKeepEarlierValues_data();
    void failedAnswersKeepEarlierValues();
    void keyNeverLogged();
    void refusedLookupSaidOnce_data();
    void refusedLookupSaidOnce();

private:
    // Sends one key event per character, and the field asks the server after each. Typing "West"
    // thus makes four requests, which is why callers wait for a number of requests and not just
    // for one.
    void type(const QString& text) { QTest::keyClicks(m_field->field()->lineEdit(), text); }

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it is created with m_window as parent and goes with it, so it must not be
    // used after cleanup() resets the window.
    LocationField* m_field = nullptr;
};

// Puts a lone LocationField in a window of its own, using the app only for its context. The key is
// set before the app starts.
void TestLocationField::init()
{
    m_server = std::make_unique<FakeServer>();
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
    m_harness->settings.placesApiKey = placesKey;
    m_harness->start();
    m_window = std::make_unique<QWidget>();
    // The height matters: the suggestion panel takes a fifth of it, so 700 gives 140.
    m_window->resize(900, 700);
    m_field = new LocationField(m_harness->app->context(), m_window.get());
    m_field->setGeometry(20, 20, 600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestLocationField::cleanup()
{
    // The field goes first, while the context it was given still exists, then the app, then the
    // server it talks to.
    m_window.reset();
    m_harness.reset();
    m_server.reset();
}

// The text is sent as a query component, "+" for spaces; the key first, nothing else.
void TestLocationField::queries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("autocomplete");
    QTest::addColumn<QByteArray>("placeId");
    QTest::addColumn<QString>("details");

    QTest::newRow("plain") << u"K"_s << u"key=places-key-for-tests&input=K"_s << QByteArray("ChIJ-1")
                           << u"key=places-key-for-tests&placeid=ChIJ-1"_s;
    // A space becomes "+", so a real plus sign in a place id has to be escaped or it would be read
    // as a space. "ab+c/d=" is expected as "ab%2Bc%2Fd%3D".
    QTest::newRow("space and reserved characters")
        << u" "_s << u"key=places-key-for-tests&input=+"_s << QByteArray("ab+c/d=")
        << u"key=places-key-for-tests&placeid=ab%2Bc%2Fd%3D"_s;
}

void TestLocationField::queries()
{
    QFETCH(QString, typed);
    QFETCH(QString, autocomplete);
    QFETCH(QByteArray, placeId);
    QFETCH(QString, details);
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions({{"Kilimani", "Nairobi", placeId}})));
    m_server->script(detailsPath, Reply::json(uitest::placeDetails("-1.2906", "36.7829")));

    type(typed);
    QVERIFY(m_server->waitForRequest(autocompletePath));
    const FakeServer::RecordedRequest request = m_server->requestsTo(autocompletePath).first();
    QCOMPARE(request.method, QByteArray("GET"));
    // Compares the entire query, so an added parameter or a changed order fails, not only a wrong
    // value.
    QCOMPARE(request.query, autocomplete);
    // The suggestion has to be listed before it can be clicked; the recorded request alone does
    // not mean that its answer has arrived.
    QTRY_COMPARE(m_field->suggestionPanel()->count(), 1);

    uitest::clickSuggestion(m_field, 0);
    QVERIFY(m_server->waitForRequest(detailsPath));
    QCOMPARE(m_server->requestsTo(detailsPath).first().query, details);
}

void TestLocationField::everyKeystrokeAsks()
{
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions({{"Kilimani", "Nairobi", "p1"}})));
    type(u"Ki"_s);
    // The last argument is how many requests to wait for in total. There is no pause for further
    // typing: "Ki" must produce one request for "K" and another for "Ki".
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 2));
    const QList<FakeServer::RecordedRequest> requests = m_server->requestsTo(autocompletePath);
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(0).query.endsWith(u"&input=K"));
    QVERIFY(requests.at(1).query.endsWith(u"&input=Ki"));
    // The typed text counts as the location at once, without a suggestion being picked.
    QCOMPARE(m_field->location(), u"Ki"_s);
    // A single suggestion is drawn as a one-row panel.
    QTRY_VERIFY(m_field->suggestionPanel()->isVisible());
    QCOMPARE(m_field->suggestionPanel()->count(), 1);
    QCOMPARE(m_field->suggestionPanel()->height(), int(m_window->height() * 0.2));
}

void TestLocationField::emptyAnswerHidesPanel()
{
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions({{"Kilimani", "Nairobi", "p1"}})));
    type(u"K"_s);
    QTRY_VERIFY(m_field->suggestionPanel()->isVisible());

    // Replaces the standing reply before the key press, so the next request already gets the empty
    // list.
    m_server->script(autocompletePath, Reply::json(R"({"predictions":[],"status":"ZERO_RESULTS"})"));
    QTest::keyClick(m_field->field()->lineEdit(), Qt::Key_Backspace);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 2));
    // Clearing the field still asks, with an empty input. The panel closes through the same path
    // as for any text without matches.
    QVERIFY(m_server->requestsTo(autocompletePath).last().query.endsWith(u"&input="));
    QTRY_VERIFY(!m_field->suggestionPanel()->isVisible());
    QVERIFY(m_field->suggestions().isEmpty());
    QCOMPARE(m_field->location(), QString(u""_s));
}

void TestLocationField::pickWaitsForDetails()
{
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions(
                                           {{"Westlands", "Nairobi", "w1"}, {"Westgate", "Nairobi", "w2"}})));
    // The 600 ms delay opens a gap between the pick and its coordinates, in which the state in
    // between can be checked.
    Reply slow = Reply::json(uitest::placeDetails("-1.2676", "36.8108"));
    slow.delayMs = 600;
    m_server->script(detailsPath, slow);
    type(u"West"_s);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 4));
    QTRY_COMPARE(m_field->suggestionPanel()->count(), 2);
    // All four answers for "West" must be in before the pick; a late one could open the panel
    // again. The number of requests noted next is then the baseline for showing that the pick
    // itself sends none.
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    const qsizetype asked = m_server->requestsTo(autocompletePath).size();

    uitest::clickSuggestion(m_field, 1);
    QCOMPARE(m_field->field()->lineEdit()->text(), u"Westgate"_s);
    QCOMPARE(m_field->location(), u"Westgate"_s);
    QVERIFY(!m_field->suggestionPanel()->isVisible());
    QVERIFY(m_server->waitForRequest(detailsPath));
    QVERIFY(m_server->requestsTo(detailsPath).first().query.endsWith(u"&placeid=w2"));
    // The text changes with the click, but the coordinates stay at zero until the details arrive.
    // Code using the field should ask hasCoordinates() before it trusts them.
    QCOMPARE(m_field->latitude(), 0.0);
    QCOMPARE(m_field->longitude(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(m_field->hasCoordinates(), 3000);
    QCOMPARE(m_field->latitude(), -1.2676);
    QCOMPARE(m_field->longitude(), 36.8108);
    // Setting the picked text is not an edit: nothing more was asked.
    QCOMPARE(m_server->requestsTo(autocompletePath).size(), asked);

    // Editing after a pick keeps the picked coordinates.
    m_server->script(autocompletePath, Reply::json(R"({"predictions":[]})"));
    type(u"x"_s);
    // Waits for one request more than the baseline: four for "West" and a fifth for the added "x".
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, int(asked) + 1));
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    QCOMPARE(m_field->latitude(), -1.2676);
    QCOMPARE(m_field->location(), u"Westgatex"_s);
}

// A slow answer to an older text must not replace the suggestions for the newest text.
void TestLocationField::staleAnswerDropped()
{
    Reply older = Reply::json(uitest::placePredictions({{"Kilifi", "Kilifi County", "old"}}));
    older.delayMs = 700;
    // One-time replies are used up in order: the slow one goes to "K", the quick one to "Ki". The
    // answers therefore arrive in the opposite order to the questions.
    m_server->scriptOnce(autocompletePath, older);
    m_server->scriptOnce(autocompletePath, Reply::json(uitest::placePredictions({{"Kilimani", "Nairobi", "new"}})));
    type(u"Ki"_s);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 2));
    QTRY_COMPARE(m_field->suggestionPanel()->count(), 1);
    // The older answer comes last, and is dropped.
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    QCOMPARE(m_field->suggestions().size(), 1);
    // Both answers hold a single suggestion, so the count cannot tell them apart. The place id
    // shows which one was kept.
    QCOMPARE(m_field->suggestions().first().placeId, u"new"_s);
}

// Three ways for a lookup to fail: a body that cannot be parsed, valid JSON without the expected
// list, and no answer at all. The test uses each for suggestions and for details.
void TestLocationField::failedAnswersKeepEarlierValues_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::newRow("not JSON") << Reply::text("<html>quota</html>");
    QTest::newRow("no predictions key") << Reply::json(R"({"status":"INVALID_REQUEST"})");
    QTest::newRow("connection reset") << Reply::failing(FakeServer::Fault::Reset);
}

void TestLocationField::failedAnswersKeepEarlierValues()
{
    QFETCH(Reply, reply);
    // A complete pick comes first, so there are earlier coordinates to lose. It also uses up one
    // details request, hence the wait for two below.
    uitest::pickPlace(*m_server, m_field, u"Kil"_s, {"Kilimani", "Nairobi", "p1"}, "-1.2906", "36.7829");
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions({{"Kileleshwa", "Nairobi", "p2"}})));
    type(u"e"_s);
    QTRY_COMPARE(m_field->suggestionPanel()->count(), 1);

    m_server->script(autocompletePath, reply);
    // The failed answer to this letter must leave the list alone, as the click that follows needs
    // its first row.
    type(u"l"_s);
    m_server->script(detailsPath, reply);
    uitest::clickSuggestion(m_field, 0);
    QVERIFY(m_server->waitForRequest(detailsPath, 3000, 2));
    QVERIFY(uitest::answered(*m_harness, detailsPath));
    // The pick emptied the list; the failed details answer left the earlier coordinates.
    QCOMPARE(m_field->latitude(), -1.2906);
    QCOMPARE(m_field->longitude(), 36.7829);

    // The pick closed the list, so it is filled again before the second half, which checks that a
    // failed suggestion lookup keeps both the entries and the open panel.
    m_server->script(autocompletePath, Reply::json(uitest::placePredictions({{"Kileleshwa", "Nairobi", "p2"}})));
    type(u"a"_s);
    QTRY_COMPARE(m_field->suggestionPanel()->count(), 1);
    m_server->script(autocompletePath, reply);
    // Counted just before the next letter, so the wait is for the request of "b" and cannot be met
    // by an earlier one.
    const int asked = int(m_server->requestsTo(autocompletePath).size());
    type(u"b"_s);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, asked + 1));
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    QCOMPARE(m_field->suggestions().size(), 1);
    QVERIFY(m_field->suggestionPanel()->isVisible());
}

void TestLocationField::keyNeverLogged()
{
    // Turns on the debug and info messages of the request log, so that the most talkative setting
    // is tested. The rules are global to the process and are cleared again below.
    QLoggingCategory::setFilterRules(u"tallowick.api.debug=true\ntallowick.api.info=true"_s);
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    uitest::pickPlace(*m_server, m_field, u"K"_s, {"Kilimani", "Nairobi", "p1"}, "-1.2906", "36.7829");
    // A failure is logged along another path than an answer, and error texts often quote the full
    // URL, key included.
    m_server->script(autocompletePath, Reply::failing(FakeServer::Fault::Reset));
    type(u"x"_s);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 2));
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    // Put back before the log is checked, because a failing check leaves the function at once.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // An empty log would pass the search for the key without proving anything, so there must be
    // lines, and enough of them about the place lookups.
    QVERIFY(!capturedLog.isEmpty());
    // The requests, their answers and the failure are all logged, each without the key.
    QVERIFY(capturedLog.filter(u"maps/api/place"_s).size() >= 5);
    for (const QString& line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(placesKey), qPrintable(line));
}

void TestLocationField::refusedLookupSaidOnce_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("key denied") << u"REQUEST_DENIED"_s;
    QTest::newRow("quota spent") << u"OVER_QUERY_LIMIT"_s;
}

// A lookup refused as such is a warning in the log, with the reason the service gave and the key
// masked, and one notice to the user however often it is refused.
void TestLocationField::refusedLookupSaidOnce()
{
    QFETCH(QString, status);
    // The refusal arrives as an ordinary JSON answer and is recognised by its status. The key is
    // placed inside the error message, so it could reach the log through the service's own words
    // and not only through the URL.
    const QByteArray refusal = R"({"predictions":[],"status":")" + status.toLatin1() +
                               R"(","error_message":"The key )" + placesKey.toLatin1() + R"( may not ask."})";
    m_server->script(autocompletePath, Reply::json(refusal));
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    type(u"K"_s);
    // Waits until the first refusal has been shown before the next letter is typed, so the second
    // one meets a field that has already given its notice.
    QTRY_COMPARE(uitest::toastText(m_field), u"Place suggestions are unavailable"_s);
    QCOMPARE(uitest::toastColour(m_field), uitest::argb(palette::red));
    type(u"i"_s);
    QVERIFY(m_server->waitForRequest(autocompletePath, 3000, 2));
    // The second refusal must have been handled before the warnings are counted, or a repeated
    // warning could be missed.
    QVERIFY(uitest::answered(*m_harness, autocompletePath));
    qInstallMessageHandler(previous);

    const QStringList warnings = capturedLog.filter(u"the place lookup was refused"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(status), qPrintable(warnings.first()));
    // The reason is passed on in full with just the key replaced by "***", so the log stays useful
    // for finding the cause.
    QVERIFY2(warnings.first().contains(u"The key *** may not ask."_s), qPrintable(warnings.first()));
    for (const QString& line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(placesKey), qPrintable(line));
    QVERIFY(!m_field->suggestionPanel()->isVisible());
}

// Provides the entry point, with a QApplication for the window and field created in init().
QTEST_MAIN(TestLocationField)
#include "tst_location_field.moc"
