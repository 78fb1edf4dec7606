// The server's pure readers: the request framer that guards the body cap, the form decoder and
// the payment provider's confirmation body. Inputs that fuzzing turned up are cases here too.

#include "api/wire.h"
#include "form.h"
#include "ledger.h"
#include "request_framer.h"

#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks three parsers directly on their input, with no server running. frame feeds a byte stream
// to a RequestFramer in chosen pieces and reduces the outcome to a Framed, so that one run can be
// compared with another. framerWhateverTheReads checks a run in one piece against its row, then
// expects the same outcome from other cuts of that stream. The form test sends fields through
// formBody and Form::parse, and the payment test gives JSON bodies to readProviderPayment. The
// three share no state, so their order does not matter.
struct Framed
{
    int status = 0; // the refusal, 0 for none
    // Bytes of the announced body that have not come yet: with a length of 5 and only "hel"
    // received it is 2.
    qint64 bodyLeft = 0;
    // Bytes of a head that has begun but not ended. The test expects 0, since each accepted stream
    // stops inside a body or right after one.
    qsizetype pendingHead = 0;

    bool operator==(const Framed&) const = default;
};

// Feeds the stream in pieces that end at the given offsets.
Framed frame(const QByteArray& stream, qint64 maxBody, const QList<qsizetype>& cuts)
{
    RequestFramer framer(maxBody);
    Framed framed;
    qsizetype position = 0;
    QList<qsizetype> ends = cuts;
    // The end of the stream closes the last piece, so an empty list of cuts means a single read.
    // The cuts have to ascend, because each piece starts where the one before ended.
    ends.append(stream.size());
    for (const qsizetype end : ends) {
        // Feeding goes on after a refusal, and a later one would replace the status, so a framer
        // that changed its answer on further bytes would show up as a difference.
        if (const auto refusal = framer.feed(QByteArrayView(stream).sliced(position, end - position)))
            framed.status = refusal->status;
        position = end;
    }
    // After a refusal both counts stay 0, so refused runs are equal by their status alone,
    // wherever in the stream each of them stopped.
    if (!framer.refused()) {
        framed.bodyLeft = framer.bodyLeft();
        framed.pendingHead = framer.pendingHeadBytes();
    }
    return framed;
}

const QByteArray post = "POST /trevanda/login.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello";

} // namespace

class ServerReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framerWhateverTheReads_data();
    void framerWhateverTheReads();
    void formRoundTrip_data();
    void formRoundTrip();
    void providerPayment_data();
    void providerPayment();
};

void ServerReaders::framerWhateverTheReads_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("bodyLeft");

    QTest::newRow("one request") << post << 0 << qint64(0);
    QTest::newRow("two pipelined") << post + post << 0 << qint64(0);
    QTest::newRow("body still coming") << post.chopped(2) << 0 << qint64(2);
    // One byte above the cap of 100 that the test sets. The head alone brings the refusal, before
    // a byte of the body arrives.
    QTest::newRow("body above the cap") << "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n"_ba << 413 << qint64(0);
    QTest::newRow("second request above the cap") << post + "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n"
                                                  << 413 << qint64(0);
    // A body that holds a blank line must not be taken for the end of a head.
    QTest::newRow("blank line in the body") << "POST / HTTP/1.1\r\nContent-Length: 6\r\n\r\na\r\n\r\nbPOST / "
                                               "HTTP/1.1\r\nContent-Length: 101\r\n\r\n"_ba
                                            << 413 << qint64(0);
    QTest::newRow("chunked") << "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"_ba << 411 << qint64(0);
    QTest::newRow("two lengths") << "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"_ba << 400
                                 << qint64(0);
    QTest::newRow("negative length") << "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"_ba << 400 << qint64(0);
    // The filler alone is as long as the limit, so together with the request line the head is too
    // large, although its end never comes.
    QTest::newRow("head too large") << "GET / HTTP/1.1\r\nX: " + QByteArray(RequestFramer::maxHeadBytes, 'a') << 431
                                    << qint64(0);
    // Heads that two readers could read two ways: each is refused before it ends.
    QTest::newRow("folded line") << "GET /x HTTP/1.1\r\nX-A: b\r\n Content-Length: 8000000\r\n\r\n"_ba << 400
                                 << qint64(0);
    QTest::newRow("folded with a tab") << "POST / HTTP/1.1\r\nContent-Length: 1\r\nX-A: b\r\n\tc\r\n\r\nx"_ba << 400
                                       << qint64(0);
    QTest::newRow("bare line feeds") << "POST / HTTP/1.1\nContent-Length: 5\n\nhello"_ba << 400 << qint64(0);
    QTest::newRow("bare line feed ends the head")
        << "POST / HTTP/1.1\r\nContent-Length: 200\r\n\n"_ba << 400 << qint64(0);
    QTest::newRow("carriage return without line feed")
        << "POST / HTTP/1.1\r\nX-A: b\rContent-Length: 200\r\n\r\n"_ba << 400 << qint64(0);
    QTest::newRow("the same length twice")
        << "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab"_ba << 400 << qint64(0);
    QTest::newRow("two lengths in one field")
        << "POST / HTTP/1.1\r\nContent-Length: 2, 2\r\n\r\nab"_ba << 400 << qint64(0);
    QTest::newRow("length with a sign") << "POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\nab"_ba << 400 << qint64(0);
    QTest::newRow("space before the colon") << "POST / HTTP/1.1\r\nContent-Length : 200\r\n\r\n"_ba << 400 << qint64(0);
    QTest::newRow("tab before the colon") << "POST / HTTP/1.1\r\nContent-Length\t: 200\r\n\r\n"_ba << 400 << qint64(0);
    QTest::newRow("line without a colon") << "POST / HTTP/1.1\r\nContent-Length 200\r\n\r\n"_ba << 400 << qint64(0);
    QTest::newRow("empty line before the request")
        << "\r\nPOST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab"_ba << 400 << qint64(0);
    QTest::newRow("white space before the request")
        << " POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab"_ba << 400 << qint64(0);
    QTest::newRow("control character in a field") << "POST / HTTP/1.1\r\nX-A: a\x01b\r\n\r\n"_ba << 400 << qint64(0);
    // The answer is 411 as for chunked alone: a Content-Length beside it does not make the request
    // acceptable.
    QTest::newRow("length beside chunked") << "POST / HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked"
                                              "\r\n\r\nab"_ba
                                           << 411 << qint64(0);
    // The name matches in any case, and the spaces and the tab around the 3 are dropped. Two of
    // the three bytes of the body are there, which leaves 1.
    QTest::newRow("lower-case name and spaces around the value")
        << "POST / HTTP/1.1\r\ncontent-length:  \t3 \r\n\r\nab"_ba << 0 << qint64(1);
}

// The cap holds however the bytes are cut into reads: all at once, at every single offset, and
// one byte at a time. A head whose closing blank line came split over two reads used to be
// missed, so that the guard lost track of where requests begin.
void ServerReaders::framerWhateverTheReads()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, status);
    QFETCH(qint64, bodyLeft);
    const qint64 maxBody = 100;

    const Framed whole = frame(stream, maxBody, {});
    QCOMPARE(whole.status, status);
    QCOMPARE(whole.bodyLeft, bodyLeft);
    QCOMPARE(whole.pendingHead, 0);

    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        everyByte.append(cut);
        // Each single cut frames the whole stream again, so the work grows with the square of its
        // length. Streams of 1000 bytes or more get only the byte-by-byte run below.
        if (stream.size() < 1000)
            QCOMPARE(frame(stream, maxBody, {cut}), whole);
    }
    QCOMPARE(frame(stream, maxBody, everyByte), whole);
}

void ServerReaders::formRoundTrip_data()
{
    QTest::addColumn<QList<FormField>>("fields");
    QTest::newRow("escapes") << QList<FormField>{{u"search"_s, u"a b&c=d+e%"_s}, {u"shop"_s, u"7"_s}};
    // The second field has an empty value and must come back as present and empty; the comparison
    // of optionals would tell it from a missing one.
    QTest::newRow("unicode") << QList<FormField>{{u"name"_s, u"Wanjikũ 😀"_s}, {u"é"_s, u""_s}};
    QTest::newRow("repeated name keeps the last") << QList<FormField>{{u"id"_s, u"1"_s}, {u"id"_s, u"2"_s}};
    QTest::newRow("line breaks") << QList<FormField>{{u"a\r\nb"_s, u"\n"_s}};
}

// What the application's encoder writes, the server's decoder reads back.
void ServerReaders::formRoundTrip()
{
    QFETCH(QList<FormField>, fields);
    const Form form = Form::parse(*formBody(fields));
    for (const FormField& field : fields) {
        // The value expected is the last one given under the name: for id, sent as 1 and then as
        // 2, both rounds of the outer loop look for 2.
        QString last;
        for (const FormField& other : fields)
            if (other.name == field.name)
                last = *other.value;
        QCOMPARE(form.value(field.name), std::optional<QString>(last));
    }
}

void ServerReaders::providerPayment_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("name");

    // The parts of a good payment except the amount, which the rows using them add in their own
    // form.
    const QByteArray fields = R"("TransID":"TJN1A2B3C4","TransTime":"20240611143000","FirstName":"WANJIKU")";
    QTest::newRow("text amount") << "{" + fields + R"(,"TransAmount":"1500.00"})" << true << qint64(150000)
                                 << u"WANJIKU"_s;
    QTest::newRow("number amount") << "{" + fields + R"(,"TransAmount":99.95})" << true << qint64(9995) << u"WANJIKU"_s;
    QTest::newRow("last name") << "{" + fields + R"(,"TransAmount":"1","LastName":" OTIENO "})" << true << qint64(100)
                               << u"WANJIKU OTIENO"_s;
    // An empty part is left out of the name together with its space: the result is "WANJIKU O"
    // with one space, not two.
    QTest::newRow("empty middle name") << "{" + fields + R"(,"TransAmount":"1000","MiddleName":"","LastName":"O"})"
                                       << true << qint64(100000) << u"WANJIKU O"_s;
    // A number of 130 digits without quotes must not make the body unreadable, and its text must
    // come out no longer than 100 characters.
    QTest::newRow("long number as reference")
        << "{" + fields + R"(,"TransAmount":9,"BillRefNumber":)" + QByteArray(130, '7') + "}" << true << qint64(900)
        << u"WANJIKU"_s;
    // From this row on the body is refused, so the cents and the name given here are not compared.
    QTest::newRow("zero amount") << "{" + fields + R"(,"TransAmount":"0"})" << false << qint64(0) << QString();
    QTest::newRow("no time") << R"({"TransID":"TJN1A2B3C4","TransAmount":"1"})"_ba << false << qint64(0) << QString();
    // The code meant is TransID: four characters are refused where the ten of the other rows are
    // read.
    QTest::newRow("short code") << R"({"TransID":"TJN1","TransAmount":"1","TransTime":"20240611143000"})"_ba << false
                                << qint64(0) << QString();
    QTest::newRow("array") << "[]"_ba << false << qint64(0) << QString();
    QTest::newRow("not json") << "{not json"_ba << false << qint64(0) << QString();
}

void ServerReaders::providerPayment()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(qint64, cents);
    QFETCH(QString, name);
    const std::optional<ProviderPayment> payment = readProviderPayment(body);
    QCOMPARE(payment.has_value(), read);
    if (!payment)
        return;
    QCOMPARE(payment->transId, u"TJN1A2B3C4"_s);
    QCOMPARE(payment->amountCents, cents);
    QCOMPARE(payment->payerName, name);
    // The provider's clock is East Africa Time, whatever the server's zone.
    QCOMPARE(payment->paidAt, QDateTime(QDate(2024, 6, 11), QTime(14, 30), QTimeZone(3 * 3600)));
    for (const QString& text : {payment->transType, payment->msisdn, payment->shortCode, payment->billRef})
        QVERIFY(text.size() <= 100);
}

QTEST_GUILESS_MAIN(ServerReaders)
#include "tst_server_readers.moc"
