/*
 * Plays the mobile-payment provider for tests, as an HTTP server on the loopback interface. A
 * client first fetches a token with the account's key and secret, then sends prompts and status
 * queries that must carry that token and a password built from the timestamp. An accepted prompt
 * is stored as pending and a timer is started; when it fires, the scripted phone answers and the
 * result is posted to the prompt's callback URL. Until then a query for that prompt is told that
 * it is still being processed. The phone's script is copied into each prompt on acceptance, so
 * changing it later affects new prompts only.
 */
#include "daraja_simulator.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

namespace {

const QString invalidToken = QStringLiteral("404.001.03");
// refuse() compares against this code to decide which refusals to record, so changing it also
// changes what m_refusals collects.
const QString badRequest = QStringLiteral("400.002.02");

// Shared by callbacks and query answers, so both give the same words for one code. A code without
// a case of its own reads "Failed".
QString resultDescription(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The service request is processed successfully.");
    case 1032:
        return QStringLiteral("Request cancelled by user");
    case 2001:
        return QStringLiteral("The initiator information is invalid.");
    case 1037:
        return QStringLiteral("DS timeout user cannot be reached");
    case 1019:
        return QStringLiteral("Transaction has expired");
    case 1:
        return QStringLiteral("The balance is insufficient for the transaction.");
    case 1001:
        return QStringLiteral("Unable to lock subscriber, a transaction is already in process for the current "
                              "subscriber");
    default:
        return QStringLiteral("Failed");
    }
}

// The provider's words for the refusals a test scripts.
QString scriptedMessage(const QString& code)
{
    if (code == u"500.003.02")
        return QStringLiteral("System is busy");
    if (code == u"500.001.1001")
        return QStringLiteral("Unable to lock subscriber, a transaction is already in process for the current "
                              "subscriber");
    if (code == u"500.003.03")
        return QStringLiteral("Quota Violation");
    // Any other scripted code gets this text, whatever the code is.
    return QStringLiteral("Bad Request - Invalid Amount");
}

} // namespace

DarajaSimulator::DarajaSimulator(const Account& account, QObject* parent)
    : QAbstractHttpServer(parent), m_account(account)
{
    // Port 0 lets the system pick a free port, so simulators running side by side do not collide.
    // baseUrl() needs the port that listen() returns.
    m_port = listen(QHostAddress::LocalHost, 0);
}

QUrl DarajaSimulator::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

// Counts accepted prompts only; a refused one never enters m_prompts. qWaitFor keeps the event
// loop running, which lets a simulator in the same thread serve requests during the wait. Returns
// false if the count is not reached in time.
bool DarajaSimulator::waitForPrompts(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return m_prompts.size() >= count; }, timeoutMs);
}

// Gives the HTTP statuses the callback receiver answered with, in the order the replies finished.
// prompt is the zero-based position among accepted prompts; a negative value selects the statuses
// of them all.
QList<int> DarajaSimulator::callbackStatuses(int prompt) const
{
    QList<int> statuses;
    for (const auto& [index, status] : m_callbackStatuses)
        if (prompt < 0 || index == prompt)
            statuses.append(status);
    return statuses;
}

// Counts finished callback posts over all prompts, including those that failed, so a true result
// does not mean the receiver accepted them.
bool DarajaSimulator::waitForCallbacks(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return m_callbackStatuses.size() >= count; }, timeoutMs);
}

// Builds the result message as a nested object, Body holding stkCallback. The amount, receipt,
// phone and date are used only when resultCode is 0; any other code yields just the two ids, the
// code and its description.
QJsonObject DarajaSimulator::callbackBody(const QString& merchantRequestId, const QString& checkoutRequestId,
                                          int resultCode, qint64 shillings, const QString& receipt,
                                          const QString& phone, const QString& transactionDate)
{
    QJsonObject callback{{QStringLiteral("MerchantRequestID"), merchantRequestId},
                         {QStringLiteral("CheckoutRequestID"), checkoutRequestId},
                         {QStringLiteral("ResultCode"), resultCode},
                         {QStringLiteral("ResultDesc"), resultDescription(resultCode)}};
    // The 12-digit phone and the 14-digit date both lie below 2^53, so a double holds them
    // exactly. The Balance item carries a name and no value, so a reader must cope with a missing
    // Value.
    if (resultCode == 0) {
        // The provider writes the amount, the date and the phone as numbers.
        callback.insert(
            QStringLiteral("CallbackMetadata"),
            QJsonObject{{QStringLiteral("Item"),
                         QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Amount")},
                                                {QStringLiteral("Value"), double(shillings)}},
                                    QJsonObject{{QStringLiteral("Name"), QStringLiteral("MpesaReceiptNumber")},
                                                {QStringLiteral("Value"), receipt}},
                                    QJsonObject{{QStringLiteral("Name"), QStringLiteral("Balance")}},
                                    QJsonObject{{QStringLiteral("Name"), QStringLiteral("TransactionDate")},
                                                {QStringLiteral("Value"), transactionDate.toDouble()}},
                                    QJsonObject{{QStringLiteral("Name"), QStringLiteral("PhoneNumber")},
                                                {QStringLiteral("Value"), phone.toDouble()}}}}});
    }
    return QJsonObject{{QStringLiteral("Body"), QJsonObject{{QStringLiteral("stkCallback"), callback}}}};
}

// Works out the answer at once and delays only the sending. A prompt is therefore already
// registered, with its phone timer running, while its response is held back: with answerDelayMs at
// 500 and answerAfterMs at 100, the callback goes out before the client has read the checkout id.
bool DarajaSimulator::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    Answer answer;
    if (path == u"/oauth/v1/generate" && request.method() == QHttpServerRequest::Method::Get)
        answer = token(request);
    else if (path == u"/mpesa/stkpush/v1/processrequest" && request.method() == QHttpServerRequest::Method::Post)
        answer = prompt(request);
    else if (path == u"/mpesa/stkpushquery/v1/query" && request.method() == QHttpServerRequest::Method::Post)
        answer = query(request);
    else
        answer = refuse(404, QStringLiteral("404.001.01"), QStringLiteral("Resource not found"));
    // Token requests are answered without delay; everything under /mpesa/ waits, unknown paths
    // included.
    const int delay = path.startsWith(u"/mpesa/") ? m_phone.answerDelayMs : 0;
    if (delay <= 0) {
        respond(socket, answer);
        return true;
    }
    // The client may hang up during the delay. With the socket as the timer's context and a
    // guarded pointer to it, a destroyed socket is not written to.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delay, socket, [guard, answer] {
        if (guard)
            respond(guard, answer);
    });
    return true;
}

// handleRequest() returns true on every path and answers unknown ones itself, so this gives the
// same 404 should the server base class call it.
void DarajaSimulator::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    respond(socket, refuse(404, QStringLiteral("404.001.01"), QStringLiteral("Resource not found")));
}

// Only refusals with the bad-request code are kept in m_refusals, so a test can tell malformed
// requests from bad tokens or prompts still in progress. The request id draws on m_serial, which
// prompts share, so prompt ids can skip numbers.
DarajaSimulator::Answer DarajaSimulator::refuse(int status, const QString& code, const QString& message)
{
    if (code == badRequest)
        m_refusals.append(message);
    return Answer{status, QJsonObject{{QStringLiteral("requestId"), QStringLiteral("sim-%1").arg(++m_serial)},
                                      {QStringLiteral("errorCode"), code},
                                      {QStringLiteral("errorMessage"), message}}};
}

// Expects HTTP Basic credentials, the base64 of key, colon and secret, and exactly the one query
// parameter; an extra parameter is refused too.
DarajaSimulator::Answer DarajaSimulator::token(const QHttpServerRequest& request)
{
    const QByteArray expected =
        "Basic " + (m_account.consumerKey + u':' + m_account.consumerSecret).toUtf8().toBase64();
    if (request.value("Authorization") != expected || request.url().query() != u"grant_type=client_credentials")
        return refuse(400, QStringLiteral("400.008.01"), QStringLiteral("Invalid Authentication passed"));
    const QString issued = QStringLiteral("sim-token-%1").arg(++m_tokensIssued);
    // Earlier tokens stay in the list, so fetching a new one does not invalidate those already
    // handed out.
    m_validTokens.append(issued);
    // The lifetime comes as text.
    return Answer{200,
                  QJsonObject{{QStringLiteral("access_token"), issued}, {QStringLiteral("expires_in"), u"3599"_qs}}};
}

// Makes the checks that prompts and queries share, and returns nothing when the request passes.
// body is filled only once the JSON has parsed as an object, so callers must look at the result
// before reading it. The token comes first: a request with a bad token gets the 404 and is not
// recorded as malformed, whatever its body holds.
std::optional<DarajaSimulator::Answer> DarajaSimulator::refusal(const QHttpServerRequest& request, QJsonObject& body)
{
    const QByteArray authorization = request.value("Authorization");
    if (!authorization.startsWith("Bearer ") || !m_validTokens.contains(QString::fromLatin1(authorization.mid(7))))
        return refuse(404, invalidToken, QStringLiteral("Invalid Access Token"));
    // A prefix match, so that a charset parameter after the type is accepted.
    if (!request.value("Content-Type").startsWith("application/json"))
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid Content Type"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid JSON"));
    body = document.object();
    static const QRegularExpression stamp(QStringLiteral("^[0-9]{14}$"));
    const QString timestamp = body.value(QStringLiteral("Timestamp")).toString();
    // The pattern fixes the length and the digits, the parse checks the calendar: 20240230120000
    // has 14 digits but is refused, as there is no 30 February.
    if (!stamp.match(timestamp).hasMatch() ||
        !QDateTime::fromString(timestamp, QStringLiteral("yyyyMMddHHmmss")).isValid())
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid Timestamp"));
    // toString() gives an empty string for a JSON number, so the short code has to be sent as
    // text.
    if (body.value(QStringLiteral("BusinessShortCode")).toString() != m_account.shortCode)
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid BusinessShortCode"));
    // The password depends on the request's own timestamp, so a client that renews one must
    // recompute the other.
    const QString password =
        QString::fromLatin1((m_account.shortCode + m_account.passkey + timestamp).toUtf8().toBase64());
    if (body.value(QStringLiteral("Password")).toString() != password)
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid Password"));
    return std::nullopt;
}

// Validates the fields in a fixed order and stops at the first failure, so a request with several
// mistakes reports one. Only a request that passes everything is stored and gets a phone answer.
DarajaSimulator::Answer DarajaSimulator::prompt(const QHttpServerRequest& request)
{
    QJsonObject body;
    if (auto refused = refusal(request, body))
        return *refused;
    for (const char* field : {"TransactionType", "Amount", "PartyA", "PartyB", "PhoneNumber", "CallBackURL",
                              "AccountReference", "TransactionDesc"}) {
        if (!body.contains(QLatin1StringView(field)))
            return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid %1").arg(QLatin1StringView(field)));
    }
    const QString type = body.value(QStringLiteral("TransactionType")).toString();
    if (type != u"CustomerPayBillOnline" && type != u"CustomerBuyGoodsOnline")
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid TransactionType"));
    const QJsonValue amount = body.value(QStringLiteral("Amount"));
    // The amount must be a JSON number, whole, from 1 to 250000. The round trip through qint64
    // catches fractions: 100.5 becomes 100 and no longer matches.
    if (!amount.isDouble() || amount.toDouble() != double(qint64(amount.toDouble())) || amount.toDouble() < 1 ||
        amount.toDouble() > 250000)
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid Amount"));
    // Twelve digits in international form, without a plus sign: 254, then 1 or 7, then eight more.
    // Numbers in the local form starting with 0 are refused.
    static const QRegularExpression phone(QStringLiteral("^254[17][0-9]{8}$"));
    for (const char* field : {"PartyA", "PhoneNumber"}) {
        if (!phone.match(body.value(QLatin1StringView(field)).toString()).hasMatch())
            return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid %1").arg(QLatin1StringView(field)));
    }
    // For CustomerBuyGoodsOnline, PartyB may differ from the short code and is not compared.
    if (type == u"CustomerPayBillOnline" && body.value(QStringLiteral("PartyB")).toString() != m_account.shortCode)
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid PartyB"));
    const QUrl callback(body.value(QStringLiteral("CallBackURL")).toString(), QUrl::StrictMode);
    if (!callback.isValid() || callback.host().isEmpty())
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid CallBackURL"));
    if (body.value(QStringLiteral("AccountReference")).toString().size() > 12 ||
        body.value(QStringLiteral("TransactionDesc")).toString().size() > 13)
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid AccountReference"));
    // Checked after validation, so a malformed request still gets its own refusal. A scripted
    // refusal leaves no pending prompt and bypasses refuse(), so it appears neither in m_prompts
    // nor in m_refusals.
    if (m_phone.refuseStatus != 0)
        return Answer{m_phone.refuseStatus,
                      QJsonObject{{QStringLiteral("requestId"), QStringLiteral("sim-%1").arg(++m_serial)},
                                  {QStringLiteral("errorCode"), m_phone.refuseCode},
                                  {QStringLiteral("errorMessage"), scriptedMessage(m_phone.refuseCode)}}};

    ++m_serial;
    // The index is the size of m_prompts before the append below, so the first prompt has index 0.
    // The serial is padded to four digits at the end of the checkout id: 7 is written as 0007.
    Prompt accepted{QStringLiteral("29115-34620561-%1").arg(m_serial),
                    QStringLiteral("ws_CO_191220191020363925%1").arg(m_serial, 4, 10, QLatin1Char('0')), body, m_phone,
                    int(m_prompts.size())};
    m_pending.insert(accepted.checkoutRequestId, accepted);
    m_prompts.append(body);
    // The timer keeps a copy of the checkout id and looks the prompt up when it fires, because
    // accepted is gone by then.
    QTimer::singleShot(m_phone.answerAfterMs, this,
                       [this, checkout = accepted.checkoutRequestId] { answerOnPhone(checkout); });
    return Answer{
        200,
        QJsonObject{{QStringLiteral("MerchantRequestID"), accepted.merchantRequestId},
                    {QStringLiteral("CheckoutRequestID"), accepted.checkoutRequestId},
                    {QStringLiteral("ResponseCode"), QStringLiteral("0")},
                    {QStringLiteral("ResponseDescription"), QStringLiteral("Success. Request accepted for processing")},
                    {QStringLiteral("CustomerMessage"), QStringLiteral("Success. Request accepted for processing")}}};
}

// Runs once per accepted prompt, from the timer set in prompt(). The id must be in m_pending,
// since the lookup would otherwise insert an empty prompt.
void DarajaSimulator::answerOnPhone(const QString& checkoutRequestId)
{
    Prompt& prompt = m_pending[checkoutRequestId];
    // Set before the early return for 1037, so that a query reports that result instead of a
    // transaction still in progress.
    prompt.answered = true;
    // 1037: the phone never answered, and no callback comes.
    if (prompt.phone.resultCode == 1037)
        return;
    // paidShillings overrides the amount asked: a script of 50 against a prompt for 100 makes the
    // callback report 50.
    const qint64 asked = qint64(prompt.body.value(QStringLiteral("Amount")).toDouble());
    // The provider's local time, three hours ahead of UTC: 21:30 UTC on 10 June is written as
    // 00:30 on 11 June.
    const QString date =
        QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(3 * 3600)).toString(QStringLiteral("yyyyMMddHHmmss"));
    const QJsonObject body = callbackBody(prompt.merchantRequestId, prompt.checkoutRequestId, prompt.phone.resultCode,
                                          prompt.phone.paidShillings.value_or(asked),
                                          QStringLiteral("TK%1").arg(prompt.index + 1, 8, 10, QLatin1Char('0')),
                                          prompt.body.value(QStringLiteral("PhoneNumber")).toString(), date);
    const QUrl url(prompt.body.value(QStringLiteral("CallBackURL")).toString());
    // Each round posts the same body, so 2 imitates a duplicate delivery with one receipt number,
    // and 0 sends no callback while queries still see the result.
    for (int i = 0; i < prompt.phone.callbacks; ++i) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        connect(reply, &QNetworkReply::finished, this, [this, reply, index = prompt.index] {
            // A post that got no HTTP response has no status attribute and is recorded as 0. The
            // index is captured by value because the reply finishes after this method has
            // returned.
            m_callbackStatuses.append({index, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()});
            reply->deleteLater();
        });
    }
}

DarajaSimulator::Answer DarajaSimulator::query(const QHttpServerRequest& request)
{
    QJsonObject body;
    if (auto refused = refusal(request, body))
        return *refused;
    // Counts queries that passed the shared checks, including those for an unknown checkout id or
    // an unanswered prompt.
    ++m_queries;
    const QString checkout = body.value(QStringLiteral("CheckoutRequestID")).toString();
    const auto found = m_pending.constFind(checkout);
    if (found == m_pending.constEnd())
        return refuse(400, badRequest, QStringLiteral("Bad Request - Invalid CheckoutRequestID"));
    // Reported as an error status, not as a result, so a polling client must take this code to
    // mean "ask again", not "failed".
    if (!found->answered)
        return refuse(500, QStringLiteral("500.001.1001"), QStringLiteral("The transaction is being processed"));
    // The query writes its codes as text.
    return Answer{200, QJsonObject{{QStringLiteral("ResponseCode"), QStringLiteral("0")},
                                   {QStringLiteral("ResponseDescription"),
                                    QStringLiteral("The service request has been accepted successsfully")},
                                   {QStringLiteral("MerchantRequestID"), found->merchantRequestId},
                                   {QStringLiteral("CheckoutRequestID"), found->checkoutRequestId},
                                   {QStringLiteral("ResultCode"), QString::number(found->phone.resultCode)},
                                   {QStringLiteral("ResultDesc"), resultDescription(found->phone.resultCode)}}};
}

// Writes the response by hand onto the socket. The length is taken from the encoded bytes, and
// each connection serves a single request.
void DarajaSimulator::respond(QTcpSocket* socket, const Answer& answer)
{
    const QByteArray body = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + (answer.status == 200 ? " OK" : " Status") +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // Closes only after the pending bytes have been written, so the answer is not cut off.
    socket->disconnectFromHost();
}
