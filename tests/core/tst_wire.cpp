/*
 * Drives an ApiClient against a FakeServer and checks both ends: the requests as they reach the
 * server, and what the client and the answer readers make of the replies. init() builds a new
 * server, network manager and client for each test row. A test scripts a reply for a path, then
 * usually sends through exchange(), which runs the event loop until the answer is in and returns
 * it. Tests that look at the log install a message handler that collects lines in the shared
 * capturedLog, which they clear first.
 */
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "fake_server.h"
#include "models/service.h"
#include "models/user.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QtTest>
#include <memory>

namespace {

const QString echoPath = QStringLiteral("trevanda/echo.php");

// Keeps the fields in the order given, which the body checks rely on.
Request echo(QList<FormField> fields)
{
    return {Request::Base::Api, echoPath, std::move(fields)};
}

// A Qt message handler is a plain function pointer and cannot carry state, so the lines are
// collected in this global.
QStringList capturedLog;

// While installed, it keeps the messages of the API category and swallows all others. The view
// compares the category by its characters; comparing the bare pointers would compare addresses.
void captureLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArrayView(context.category) == "tallowick.api")
        capturedLog.append(message);
}

} // namespace

class TestWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so requests
    // recorded in one row are not counted in the next.
    void init();

    void formEscaping_data();
    void formEscaping();
    void postShape();
    void noCookiesKept();
    void numbersAndPayloadsOnTheWire();
    void charset_data();
    void charset();
    void codeReaders_data();
    void codeReaders();
    void listReader_data();
    void listReader();
    void recordReader_data();
    void recordReader();
    void absentValueFailsBeforeSending();
    void noAnswerFails_data();
    void noAnswerFails();
    void answerDroppedWithItsContext_data();
    void answerDroppedWithItsContext();
    void answerSizeLimit_data();
    void answerSizeLimit();
    void answerAskedForAhead_data();
    void answerAskedForAhead();
    void placesGet();
    void secretsNeverLogged();

private:
    // Sends and waits for the one answer; fails the test on none or on a second one.
    Answer exchange(const Request& request);
    Answer exchange(const QUrl& url);
    // The same request, its body handed over as UTF-8 bytes.
    Utf8Answer exchangeUtf8(const Request& request);
    // One body serves Answer and Utf8Answer, since both can be built from the same four values in
    // braces.
    template <typename A> A wait(const std::shared_ptr<QList<A>>& answers);

    // The order of these members matters: they are destroyed from last to first, so the client
    // goes before the manager it was given by reference, and the server goes last.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ApiClient> m_client;
};

void TestWire::init()
{
    // The old client has to go first, because the next line destroys the manager it was built on.
    m_client.reset();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_server = std::make_unique<FakeServer>();
    m_client = std::make_unique<ApiClient>(*m_network, fakeServerSettings(*m_server, 1));
}

// Gives back the one answer. If none comes within 5 seconds, or more than one does, it returns a
// failed answer with status -1 and an error starting with "test:", so the caller's own check on
// "failed" stops the test.
template <typename A> A TestWire::wait(const std::shared_ptr<QList<A>>& answers)
{
    // qWaitFor keeps handling events while it waits; a blocking sleep would hold up the network
    // replies, which are delivered through this event loop.
    if (!QTest::qWaitFor([&] { return !answers->isEmpty(); }, 5000))
        return A{true, -1, {}, QStringLiteral("test: no answer delivered")};
    // The answer's reply has finished: a second delivery would come from an event already posted.
    QCoreApplication::processEvents();
    // Counted after the events have been handled, or a second delivery would go unseen.
    if (answers->size() != 1)
        return A{true, -1, {}, QStringLiteral("test: answer delivered more than once")};
    return answers->first();
}

Utf8Answer TestWire::exchangeUtf8(const Request& request)
{
    // The callback holds its own share of the list. An answer that comes after wait() has given up
    // then still appends to a living list, not to a dead stack frame.
    auto answers = std::make_shared<QList<Utf8Answer>>();
    m_client->sendUtf8(request, this, [answers](Utf8Answer answer) { answers->append(std::move(answer)); });
    return wait(answers);
}

Answer TestWire::exchange(const Request& request)
{
    auto answers = std::make_shared<QList<Answer>>();
    m_client->send(request, this, [answers](const Answer& answer) { answers->append(answer); });
    return wait(answers);
}

Answer TestWire::exchange(const QUrl& url)
{
    // Same pattern as for a Request, but for a complete URL fetched with GET.
    auto answers = std::make_shared<QList<Answer>>();
    m_client->get(url, this, [answers](const Answer& answer) { answers->append(answer); });
    return wait(answers);
}

void TestWire::formEscaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    // In a form body a space becomes "+", so a real plus has to be sent as %2B, as the phone
    // number row shows; otherwise the server would read it as a space.
    QTest::newRow("space and ampersand") << "a b&c" << QByteArray("a+b%26c");
    QTest::newRow("equals") << "x=y" << QByteArray("x%3Dy");
    QTest::newRow("plus") << "+254712" << QByteArray("%2B254712");
    QTest::newRow("percent") << "50%" << QByteArray("50%25");
    QTest::newRow("unreserved kept") << "Az09-_.~" << QByteArray("Az09-_.~");
    QTest::newRow("reserved") << "/?#:@" << QByteArray("%2F%3F%23%3A%40");
    // Escaping works on the UTF-8 bytes, not on characters: "é" becomes the two bytes C3 A9 and
    // "€" the three bytes E2 82 AC.
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("Café Ä€") << QByteArray("Caf%C3%A9+%C3%84%E2%82%AC");
    QTest::newRow("line break") << "a\nb" << QByteArray("a%0Ab");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TestWire::formEscaping()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    m_server->script(echoPath, FakeServer::Reply::text("201"));

    QVERIFY(!exchange(echo({{"v", value}})).failed);

    const auto recorded = m_server->requestsTo(echoPath);
    QCOMPARE(recorded.size(), 1);
    // The raw body pins down the exact escaping; the decoded field below shows that the value
    // survives the round trip.
    QCOMPARE(recorded.first().body, "v=" + encoded);
    QCOMPARE(recorded.first().field(QStringLiteral("v")), value);
}

void TestWire::postShape()
{
    m_server->script(echoPath, FakeServer::Reply::text("201"));

    // The names are out of alphabetical order and "alpha" comes twice, so sorting the fields or
    // keeping them in a map would change the body.
    QVERIFY(!exchange(echo({{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}, {"alpha", "4"}})).failed);

    // value(0) gives an empty record if nothing was recorded, so the comparisons below fail
    // cleanly instead of reading past the end of the list.
    const FakeServer::RecordedRequest request = m_server->requestsTo(echoPath).value(0);
    QCOMPARE(request.method, "POST");
    QCOMPARE(request.query, QString());
    QCOMPARE(request.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    QCOMPARE(request.body, "zeta=1&alpha=2&mid=3&alpha=4");
    for (const auto& [name, value] : request.headers) {
        // HTTP header names are case-insensitive, so they are compared in lower case.
        const QByteArray lower = name.toLower();
        QVERIFY2(lower != "cookie" && lower != "authorization", name.constData());
    }
}

void TestWire::noCookiesKept()
{
    // A jar on the shared manager must not be used for our requests.
    m_network->setCookieJar(new QNetworkCookieJar);
    // The reply sets a cookie and serves both exchanges, so the second request shows whether the
    // cookie is sent back.
    FakeServer::Reply withCookie = FakeServer::Reply::text("201");
    withCookie.headers = {{"Set-Cookie", "PHPSESSID=abc; Path=/"}};
    m_server->script(echoPath, withCookie);

    QVERIFY(!exchange(echo({{"a", "1"}})).failed);
    QVERIFY(!exchange(echo({{"a", "2"}})).failed);

    QCOMPARE(m_server->requests().size(), 2);
    for (const auto& [name, value] : m_server->requests().at(1).headers)
        QVERIFY2(name.toLower() != "cookie", value.constData());
    // Not sending the cookie is not enough: it must not have been stored in the jar either.
    QVERIFY(m_network->cookieJar()->cookiesForUrl(m_server->baseUrl()).isEmpty());
}

void TestWire::numbersAndPayloadsOnTheWire()
{
    const QString addShop = QStringLiteral("trevanda/add_shop.php");
    const QString addAgent = QStringLiteral("trevanda/add_employee.php");
    m_server->script(addShop, FakeServer::Reply::text("201"));
    m_server->script(addAgent, FakeServer::Reply::text("201"));

    QVERIFY(!exchange(endpoints::addShop(u"Main"_qs, u"Nairobi"_qs, 1500, -1.286389, u"7"_qs)).failed);
    QVERIFY(!exchange(endpoints::addAgent(u"Ann"_qs, u"a@b.c"_qs, u"+254712345678"_qs, {u"Cut"_qs, u"Wash"_qs}, u"7"_qs,
                                          u"Nairobi"_qs, {3, 5}))
                 .failed);
    QVERIFY(!exchange(endpoints::updateUserService(u"9"_qs, u"7"_qs, {})).failed);

    const auto shop = m_server->requestsTo(addShop).value(0);
    // A whole number is sent with one decimal, 1500 as "1500.0"; -1.286389 goes out with all its
    // digits.
    QCOMPARE(shop.field(u"lng"_qs), u"1500.0"_qs);
    QCOMPARE(shop.field(u"lat"_qs), u"-1.286389"_qs);

    const auto agent = m_server->requestsTo(addAgent).value(0);
    // The list is sent as a JSON string, not as a bare array: the quotes are part of the field's
    // value.
    QCOMPARE(agent.field(u"json"_qs), u"\"[3, 5]\""_qs);
    // The same value escaped: %22 is the quote, %5B and %5D the brackets, %2C the comma and "+"
    // the space after it. This also fixes json as the last field.
    QVERIFY(agent.body.endsWith("&json=%22%5B3%2C+5%5D%22"));
    QCOMPARE(agent.field(u"service"_qs), u"Cut, Wash"_qs);
    QCOMPARE(agent.field(u"phone"_qs), u"+254712345678"_qs);

    const auto none = m_server->requestsTo(u"trevanda/update_user_service.php"_qs).value(0);
    // An empty list is still sent, as a quoted "[]", and the field is not left out.
    QCOMPARE(none.field(u"json"_qs), u"\"[]\""_qs);
}

void TestWire::charset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    // "café" in UTF-8, where "é" is C3 A9. Read as ISO-8859-1 the same two bytes become "Ã" and
    // "©", so the expected text tells which charset was applied.
    const QByteArray utf8 = "caf\xC3\xA9";
    QTest::newRow("utf-8 named") << QByteArray("text/html; charset=UTF-8") << utf8 << false << u"café"_qs;
    // The charset may stand in quotes, in lower case and without a space before it.
    QTest::newRow("quoted utf-8") << QByteArray("text/plain;charset=\"utf-8\"") << utf8 << false << u"café"_qs;
    QTest::newRow("no charset: ISO-8859-1") << QByteArray("text/html") << utf8 << false << u"cafÃ©"_qs;
    QTest::newRow("no content type: ISO-8859-1") << QByteArray() << utf8 << false << u"cafÃ©"_qs;
    QTest::newRow("latin-1 named") << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("caf\xE9") << false
                                   << u"café"_qs;
    // The byte order mark must not end up in the text, where it would stop "201" from being read
    // as a number. The literal is split because a hex escape takes all the hex digits that follow,
    // so "\xBF201" would be one escape.
    QTest::newRow("utf-8 with byte order mark") << QByteArray("text/html; charset=UTF-8")
                                                << QByteArray("\xEF\xBB\xBF"
                                                              "201")
                                                << false << u"201"_qs;
    // E9 opens a longer UTF-8 sequence that "!" does not continue. The broken byte becomes U+FFFD,
    // the "!" is kept and the answer still counts as received.
    QTest::newRow("broken utf-8 mended") << QByteArray("text/html; charset=UTF-8") << QByteArray("caf\xE9!") << false
                                         << u"caf\uFFFD!"_qs;
    // A charset that cannot be decoded fails the answer; it does not fall back to ISO-8859-1.
    QTest::newRow("unknown charset") << QByteArray("text/plain; charset=x-no-such-set") << utf8 << true << QString();
}

void TestWire::charset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    FakeServer::Reply reply = FakeServer::Reply::text(body);
    reply.contentType = contentType;
    // One script answers both exchanges below, so the text and the byte form are checked against
    // the same reply.
    m_server->script(echoPath, reply);

    const Answer answer = exchange(echo({}));
    QCOMPARE(answer.failed, failed);
    if (!failed)
        QCOMPARE(answer.body, text);
    // As bytes: the same text, in UTF-8.
    const Utf8Answer bytes = exchangeUtf8(echo({}));
    QCOMPARE(bytes.failed, failed);
    if (!failed)
        QCOMPARE(bytes.body, text.toUtf8());
}

using CodeKind = CodeAnswer::Kind;

void TestWire::codeReaders_data()
{
    // "reader" picks the function under test and "status" is the HTTP status, while "code" is the
    // number expected from the body, 0 in rows where no code is read.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<CodeKind>("kind");
    QTest::addColumn<int>("code");

    QTest::newRow("checked 201") << "checked" << 200 << QByteArray("201") << CodeKind::Code << 201;
    QTest::newRow("checked 4000") << "checked" << 200 << QByteArray("4000") << CodeKind::Code << 4000;
    // The checked reader tolerates a line break after the number; the text reader further down
    // does not.
    QTest::newRow("checked line break") << "checked" << 200 << QByteArray("201\n") << CodeKind::Code << 201;
    QTest::newRow("checked text") << "checked" << 200 << QByteArray("Done") << CodeKind::NotANumber << 0;
    QTest::newRow("checked empty") << "checked" << 200 << QByteArray() << CodeKind::NotANumber << 0;
    QTest::newRow("checked 12.5") << "checked" << 200 << QByteArray("12.5") << CodeKind::NotANumber << 0;
    // 99999999999 is above 2147483647, the largest 32-bit int, and must be reported as no number
    // instead of wrapping to a wrong code.
    QTest::newRow("checked huge") << "checked" << 200 << QByteArray("99999999999") << CodeKind::NotANumber << 0;
    QTest::newRow("checked status 500") << "checked" << 500 << QByteArray("500") << CodeKind::HttpStatus << 0;
    QTest::newRow("checked status 400") << "checked" << 400 << QByteArray("bad") << CodeKind::HttpStatus << 0;
    // The checked reader looks at the HTTP status before the body, so a body of 201 does not count
    // under status 404. Even HTTP 201 is refused, as the next row shows.
    QTest::newRow("checked status 404") << "checked" << 404 << QByteArray("201") << CodeKind::HttpStatus << 0;
    QTest::newRow("checked status 201") << "checked" << 201 << QByteArray("201") << CodeKind::HttpStatus << 0;

    QTest::newRow("parsed 403") << "parsed" << 200 << QByteArray("403") << CodeKind::Code << 403;
    // Where the checked reader reports NotANumber, this one reports Failed for text it cannot
    // parse.
    QTest::newRow("parsed html") << "parsed" << 200 << QByteArray("<b>Warning</b>") << CodeKind::Failed << 0;
    QTest::newRow("parsed status 500") << "parsed" << 500 << QByteArray("oops") << CodeKind::HttpStatus << 0;

    QTest::newRow("text 201") << "text" << 200 << QByteArray("201") << CodeKind::Code << 201;
    // The text reader goes by the body alone: 403 is read although the HTTP status is 500.
    QTest::newRow("text ignores status") << "text" << 500 << QByteArray("403") << CodeKind::Code << 403;
    // It also takes a number just as it would be printed: a line break, a leading space, a sign or
    // a leading zero makes it no number. A lone "0" is fine.
    QTest::newRow("text line break") << "text" << 200 << QByteArray("201\n") << CodeKind::NotANumber << 0;
    QTest::newRow("text leading space") << "text" << 200 << QByteArray(" 201") << CodeKind::NotANumber << 0;
    QTest::newRow("text signed") << "text" << 200 << QByteArray("+201") << CodeKind::NotANumber << 0;
    // Found by fuzzing: a leading zero made "0201" read as "201".
    QTest::newRow("text leading zero") << "text" << 200 << QByteArray("0201") << CodeKind::NotANumber << 0;
    QTest::newRow("text zero") << "text" << 200 << QByteArray("0") << CodeKind::Code << 0;
}

void TestWire::codeReaders()
{
    QFETCH(QString, reader);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(CodeKind, kind);
    QFETCH(int, code);
    m_server->script(echoPath, FakeServer::Reply::text(body, status));

    const Answer answer = exchange(echo({}));
    // "failed" tells whether an answer came through, not whether it was a good one. It stays false
    // for HTTP 500, and judging the status is left to the readers.
    QVERIFY2(!answer.failed, qPrintable(answer.error));
    QCOMPARE(answer.status, status);
    // Names other than "checked" and "parsed" end up in readTextCode, so a new reader needs a
    // branch of its own here.
    const CodeAnswer read = reader == u"checked"  ? readCheckedCode(answer)
                            : reader == u"parsed" ? readParsedCode(answer)
                                                  : readTextCode(answer);
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.code, code);
    // When the status is the reason, the reader must still hand on the body the server sent.
    if (kind == CodeKind::HttpStatus)
        QCOMPARE(read.body, QString::fromUtf8(body));
}

using ListKind = ListAnswer<Service>::Kind;

void TestWire::listReader_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QStringList>("ids");

    // The records must keep the server's order, 9 before 4, and one without a name is still
    // accepted.
    QTest::newRow("two in order") << 200 << QByteArray(R"({"services":[{"id":"9","name":"Cut"},{"id":"4"}]})")
                                  << ListKind::Records << QStringList{u"9"_qs, u"4"_qs};
    // Unlike the checked code reader, the list reader ignores the HTTP status.
    QTest::newRow("status ignored") << 500 << QByteArray(R"({"services":[{"id":"1"}]})") << ListKind::Records
                                    << QStringList{u"1"_qs};
    QTest::newRow("no records") << 200 << QByteArray(R"({"services":[]})") << ListKind::Records << QStringList();
    // A body of just 404 stands for an empty list, under HTTP 200 and 500 alike. It must match
    // exactly: with a line break after it, the answer is unusable.
    QTest::newRow("404 empty") << 200 << QByteArray("404") << ListKind::Empty << QStringList();
    QTest::newRow("404 empty under 500") << 500 << QByteArray("404") << ListKind::Empty << QStringList();
    QTest::newRow("404 line break") << 200 << QByteArray("404\n") << ListKind::Unusable << QStringList();
    QTest::newRow("other key") << 200 << QByteArray(R"({"search":[]})") << ListKind::Unusable << QStringList();
    QTest::newRow("bare array") << 200 << QByteArray("[]") << ListKind::Unusable << QStringList();
    // The second id is a number where text is expected. One bad element spoils the whole list, and
    // the good record before it is not returned either.
    QTest::newRow("one bad element") << 200 << QByteArray(R"({"services":[{"id":"1"},{"id":2}]})") << ListKind::Unusable
                                     << QStringList();
}

void TestWire::listReader()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(ListKind, kind);
    QFETCH(QStringList, ids);
    m_server->script(echoPath, FakeServer::Reply::json(body, status));

    // The same reading over the decoded text and over the bytes.
    for (const ListAnswer<Service>& read : {readList<Service>(exchange(echo({})), endpoints::keys::services),
                                            readList<Service>(exchangeUtf8(echo({})), endpoints::keys::services)}) {
        QCOMPARE(read.kind, kind);
        // Collects the ids in order; an absent id becomes an empty string and so shows up as a
        // difference.
        QStringList got;
        for (const auto& record : read.records)
            got.append(record->id.value_or(QString()));
        QCOMPARE(got, ids);
    }
}

using RecordKind = RecordAnswer<User>::Kind;

void TestWire::recordReader_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<RecordKind>("kind");
    QTest::addColumn<int>("code");

    QTest::newRow("user") << 200 << QByteArray(R"({"userdata":{"id":"42","name":"Ann","shop":"7"}})")
                          << RecordKind::Record << 0;
    // Under HTTP 200 a bare number in the body is the code. The same body under HTTP 500, two rows
    // below, is a status error with code 0, so here the status comes before the body.
    QTest::newRow("wrong credentials") << 200 << QByteArray("500") << RecordKind::Code << 500;
    QTest::newRow("no account") << 200 << QByteArray("404") << RecordKind::Code << 404;
    QTest::newRow("server failure") << 500 << QByteArray("500") << RecordKind::HttpStatus << 0;
    QTest::newRow("unreadable") << 200 << QByteArray("<html>") << RecordKind::Unusable << 0;
}

void TestWire::recordReader()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(RecordKind, kind);
    QFETCH(int, code);
    m_server->script(echoPath, FakeServer::Reply::json(body, status));

    const RecordAnswer<User> read = readRecord<User>(exchange(echo({})), userFromJson);
    QCOMPARE(read.kind, kind);
    QCOMPARE(read.code, code);
    // The record is looked at just for this kind; the other kinds need not hold one.
    if (kind == RecordKind::Record)
        QCOMPARE(read.record->shop, u"7"_qs);
}

// A field without a value is not the same as an empty one, which formEscaping sends as "v=". The
// request must fail without reaching the server, and the callback must still come through the
// event loop, so callers see one order of events for success and failure.
void TestWire::absentValueFailsBeforeSending()
{
    m_server->script(echoPath, FakeServer::Reply::text("201"));
    auto answers = std::make_shared<QList<Answer>>();

    m_client->send(echo({{"email", u"a@b.c"_qs}, {"password", std::nullopt}}), this,
                   [answers](const Answer& answer) { answers->append(answer); });
    QVERIFY(answers->isEmpty()); // never from within send()

    const Answer answer = wait(answers);
    QVERIFY(answer.failed);
    // The error has to name the field that had no value.
    QVERIFY(answer.error.contains(u"password"_qs));
    QVERIFY(m_server->requests().isEmpty());
    // Both readers pass a failed answer on as Failed, so their callers need not check the answer
    // first.
    QCOMPARE(readCheckedCode(answer).kind, CodeKind::Failed);
    QCOMPARE(readList<Service>(answer, u"services").kind, ListKind::Failed);
}

void TestWire::noAnswerFails_data()
{
    QTest::addColumn<FakeServer::Fault>("fault");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("chunked");
    QTest::newRow("reset") << FakeServer::Fault::Reset << false << false;
    QTest::newRow("reset mid-body") << FakeServer::Fault::ResetMidBody << false << false;
    QTest::newRow("truncated body") << FakeServer::Fault::Truncate << false << false;
    // A chunked body ends with a chunk of length zero. Without it the answer is cut short,
    // although no total length was there to compare with.
    QTest::newRow("chunks without the last one") << FakeServer::Fault::Truncate << false << true;
    QTest::newRow("hang until the timeout") << FakeServer::Fault::Hang << false << false;
    // The server has no fault to play here; the test itself points the client at a closed port.
    QTest::newRow("connection refused") << FakeServer::Fault::None << true << false;
}

void TestWire::noAnswerFails()
{
    QFETCH(FakeServer::Fault, fault);
    QFETCH(bool, refused);
    QFETCH(bool, chunked);
    FakeServer::Reply reply = FakeServer::Reply::text("201");
    reply.fault = fault;
    reply.chunked = chunked;
    m_server->script(echoPath, reply);
    if (refused) {
        // Listening briefly gets a free port from the system; once it is closed again, a
        // connection to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        AppSettings settings = m_client->settings();
        // The port must be read before close(), as serverPort() gives 0 for a server that is not
        // listening.
        settings.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        m_client = std::make_unique<ApiClient>(*m_network, settings);
    }

    QElapsedTimer clock;
    clock.start();
    const Answer answer = exchange(echo({{"a", "1"}}));
    QVERIFY(answer.failed);
    QVERIFY(!answer.error.isEmpty());
    // wait() also returns a failed answer with an error when it gives up after 5 seconds. Staying
    // under 4 seconds proves that the failure came from the client.
    QVERIFY(clock.elapsed() < 4000);
    QCOMPARE(readCheckedCode(answer).kind, CodeKind::Failed);
    QCOMPARE(readTextCode(answer).kind, CodeKind::Failed);
}

void TestWire::answerDroppedWithItsContext_data()
{
    QTest::addColumn<bool>("absentValue");
    QTest::newRow("answer on its way") << false;
    QTest::newRow("failed before sending") << true;
}

void TestWire::answerDroppedWithItsContext()
{
    QFETCH(bool, absentValue);
    FakeServer::Reply slow = FakeServer::Reply::text("201");
    // The delay leaves time to destroy the context while the answer is still on its way.
    slow.delayMs = 200;
    m_server->script(echoPath, slow);
    auto page = std::make_unique<QObject>();
    int calls = 0;

    // The page is the context of the request: once it is gone, the callback must not run, whether
    // the answer comes from the server or from a failure before sending.
    m_client->send(echo({{"a", absentValue ? std::nullopt : std::optional<QString>(u"1"_qs)}}), page.get(),
                   [&calls](const Answer&) { ++calls; });
    // Makes sure the request is really out before the page goes. With an absent value no request
    // is ever sent, so waiting for one would fail the test.
    if (!absentValue)
        QVERIFY(m_server->waitForRequest(echoPath));
    page.reset();

    // Waits until the network is idle and then handles what is still queued, so a late call would
    // have happened by the time the calls are counted.
    QVERIFY(QTest::qWaitFor([this] { return !requestUnderWay(*m_network); }, 5000));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

void TestWire::answerSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("refused");
    // The limit is inclusive: 4096 bytes pass, 4097 are refused.
    QTest::newRow("at the limit") << 4096 << true << false << false;
    QTest::newRow("announced above the limit") << 4097 << true << false << true;
    // With no length announced the size is unknown in advance, so the limit has to take effect
    // while the body comes in. The chunked rows check the same for the other way of sending
    // without a length.
    QTest::newRow("no length, above the limit") << 64 * 1024 << false << false << true;
    QTest::newRow("no length, below the limit") << 100 << false << false << false;
    QTest::newRow("in chunks, above the limit") << 64 * 1024 << false << true << true;
    QTest::newRow("in chunks, at the limit") << 4096 << false << true << false;
}

void TestWire::answerSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, announced);
    QFETCH(bool, chunked);
    QFETCH(bool, refused);
    // The limit is set on a copy of the settings and a new client is built from it; init() undoes
    // this before the next row.
    AppSettings settings = m_client->settings();
    settings.maxAnswerBytes = 4096;
    m_client = std::make_unique<ApiClient>(*m_network, settings);
    FakeServer::Reply big = FakeServer::Reply::text(QByteArray(size, 'x'));
    big.announceLength = announced;
    big.chunked = chunked;
    m_server->script(echoPath, big);

    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    const Answer answer = exchange(echo({{"a", "1"}}));
    // Put back before the checks, because a failing QCOMPARE leaves the function at once and the
    // handler would stay installed for the tests after it.
    qInstallMessageHandler(previous);

    QCOMPARE(answer.failed, refused);
    // A refused answer carries no part of the body, not even the bytes below the limit.
    QCOMPARE(answer.body.size(), refused ? 0 : size);
    QCOMPARE(answer.error.contains(u"larger than 4096 bytes"_qs), refused);
    QCOMPARE(capturedLog.filter(u"REFUSED"_qs).size(), refused ? 1 : 0);
}

void TestWire::answerAskedForAhead_data()
{
    QTest::addColumn<QString>("sentLater"); // the value of "a" in the request sent after
    QTest::addColumn<bool>("answerCameFirst");
    QTest::addColumn<bool>("droppedBefore");
    // How many requests reach the server: 1 if the later request takes over the answer asked for
    // ahead, 2 if it has to ask again.
    QTest::addColumn<int>("requests");
    QTest::newRow("taken before its answer comes") << u"1"_qs << false << false << 1;
    QTest::newRow("taken after its answer came") << u"1"_qs << true << false << 1;
    // The field differs, a=2 instead of a=1, so the answer asked for ahead does not fit and must
    // not be handed out.
    QTest::newRow("another request asks again") << u"2"_qs << true << false << 2;
    QTest::newRow("let go, the same request asks again") << u"1"_qs << true << true << 2;
}

void TestWire::answerAskedForAhead()
{
    QFETCH(QString, sentLater);
    QFETCH(bool, answerCameFirst);
    QFETCH(bool, droppedBefore);
    QFETCH(int, requests);
    FakeServer::Reply reply = FakeServer::Reply::text("201");
    // With 200 ms the later request is sent while the first is still under way; with 0 the answer
    // can be in before it.
    reply.delayMs = answerCameFirst ? 0 : 200;
    m_server->script(echoPath, reply);

    int left = 0;
    // Counts the calls of the second argument. The check below expects exactly one in all rows,
    // whether the answer was taken, did not fit or was dropped.
    m_client->sendAhead(echo({{"a", "1"}}), [&left] { ++left; });
    if (answerCameFirst) {
        // First the request arrives, then the network goes idle; after that the answer has come
        // but nobody has taken it yet.
        QVERIFY(m_server->waitForRequest(echoPath));
        QVERIFY(QTest::qWaitFor([this] { return !requestUnderWay(*m_network); }, 5000));
    }
    if (droppedBefore)
        m_client->dropAhead();
    const Answer answer = exchange(echo({{"a", sentLater}}));

    QVERIFY2(!answer.failed, qPrintable(answer.error));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, u"201"_qs);
    QCOMPARE(left, 1);
    const QList<FakeServer::RecordedRequest> sent = m_server->requestsTo(echoPath);
    QCOMPARE(sent.size(), requests);
    // With a single request, first and last are the same one. With two, the first is the one sent
    // ahead and the last carries the later value.
    QCOMPARE(sent.first().field(u"a"_qs), u"1"_qs);
    QCOMPARE(sent.last().field(u"a"_qs), sentLater);
}

void TestWire::placesGet()
{
    const QString path = QStringLiteral("maps/api/place/autocomplete/json");
    m_server->script(path, FakeServer::Reply::json(R"({"predictions":[]})"));

    const Answer answer = exchange(endpoints::placesAutocomplete(m_client->settings(), u"Nai robi&x"_qs));
    QVERIFY(!answer.failed);
    QCOMPARE(answer.body, u"{\"predictions\":[]}"_qs);
    const auto request = m_server->requestsTo(path).value(0);
    QCOMPARE(request.method, "GET");
    // The "&" in the typed text is escaped as %26, so it cannot begin a parameter of its own, and
    // the space becomes "+" as in a form body.
    QCOMPARE(request.query, u"key=test-places-key&input=Nai+robi%26x"_qs);
}

void TestWire::secretsNeverLogged()
{
    // Debug and info output of the API must be off by default. This has to be checked before the
    // filter rule below turns debug on.
    QVERIFY(!lcApi().isDebugEnabled());
    QVERIFY(!lcApi().isInfoEnabled());

    capturedLog.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("tallowick.api.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    m_server->script(u"trevanda/update_pass.php"_qs, FakeServer::Reply::text("201"));
    // A connection reset makes this request fail, so the log of a failed request, whose URL
    // carries the key, is checked as well.
    m_server->script(u"maps/api/place/details/json"_qs, FakeServer::Reply::failing(FakeServer::Fault::Reset));

    exchange(endpoints::updatePass(u"42"_qs, u"s3cret-one"_qs, u"s3cret-two"_qs));
    exchange(endpoints::placeDetails(m_client->settings(), u"ChIJ1"_qs));
    // The absent password makes this one fail before sending, a third path that may write to the
    // log.
    exchange(endpoints::login(u"a@b.c"_qs, std::nullopt));

    // The handler and the filter rules apply to the whole process, so both are reset before a
    // check can leave the function.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString log = capturedLog.join(u'\n');
    // Proves that the requests were logged at all, with the password masked. Without this and the
    // place id below, the two checks for missing secrets would also pass on an empty log.
    QVERIFY2(log.contains(u"password=***"_qs), qPrintable(log));
    QVERIFY(log.contains(u"ChIJ1"_qs));
    // Both passwords begin with "s3cret", so one search covers the old and the new one.
    QVERIFY(!log.contains(u"s3cret"_qs));
    QVERIFY(!log.contains(u"test-places-key"_qs));
}

// The network classes need a running application object for their events; a QCoreApplication is
// enough, without a display.
QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
