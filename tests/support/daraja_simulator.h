#pragma once

// DarajaSimulator: the mobile-money provider's API (OAuth, M-Pesa Express prompt and its status
// query) on 127.0.0.1, written from the provider's documented requests and answers. It checks what
// the provider checks (the token, JSON only, every mandatory field, the password made of the short
// code, passkey and timestamp, the timestamp's form, the phone's form, whole amounts in range) and
// refuses as it does, with an errorCode. An accepted prompt goes to a simulated phone that answers
// after a while with the result the test chose, posts the callback to the prompt's CallBackURL,
// and from then on the status query tells the same result.
//
//     DarajaSimulator daraja({"key", "secret", "174379", "passkey"});
//     daraja.setPhone({.resultCode = 1032});              // the client cancels
//     ... the server under test sends a prompt ...
//     QVERIFY(daraja.waitForCallbacks(1));

#include <QAbstractHttpServer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>
#include <optional>

class DarajaSimulator : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Account
    {
        QString consumerKey;
        QString consumerSecret;
        QString shortCode;
        QString passkey;
    };

    // How the next prompts go.
    struct Phone
    {
        // The result the phone gives: 0 paid, 1032 cancelled, 2001 wrong PIN, 1037 unreachable,
        // 1019 expired, 1 insufficient funds, 1001 busy.
        int resultCode = 0;
        // How long the client takes at the phone.
        int answerAfterMs = 50;
        // How many callbacks the provider sends (0: the callback is lost).
        int callbacks = 1;
        // The amount paid, when it differs from the one asked.
        std::optional<qint64> paidShillings = std::nullopt;
        // The prompt is refused with this HTTP status and errorCode ("500.003.02", ...).
        int refuseStatus = 0;
        QString refuseCode = {};
        // Every answer of the API (prompt and query) comes this late.
        int answerDelayMs = 0;
    };

    explicit DarajaSimulator(const Account& account, QObject* parent = nullptr);

    // With a trailing slash: "http://127.0.0.1:<port>/".
    QUrl baseUrl() const;
    void setPhone(const Phone& phone) { m_phone = phone; }
    // Every token issued so far is refused from now on (404.001.03).
    void expireTokens() { m_validTokens.clear(); }

    int tokensIssued() const { return m_tokensIssued; }
    // The prompts accepted, as sent.
    QList<QJsonObject> prompts() const { return m_prompts; }
    // Why each malformed request was refused (errorMessage of a 400.002.02).
    QStringList refusals() const { return m_refusals; }
    int queries() const { return m_queries; }
    // The HTTP status each callback got, in order; only those of the prompt with this index in
    // prompts() when one is given.
    QList<int> callbackStatuses(int prompt = -1) const;

    bool waitForPrompts(int count, int timeoutMs = 5000) const;
    bool waitForCallbacks(int count, int timeoutMs = 5000) const;

    // The callback body of a result, as the provider writes it.
    static QJsonObject callbackBody(const QString& merchantRequestId, const QString& checkoutRequestId, int resultCode,
                                    qint64 shillings, const QString& receipt, const QString& phone,
                                    const QString& transactionDate);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Prompt
    {
        QString merchantRequestId;
        QString checkoutRequestId;
        QJsonObject body;
        Phone phone;
        int index = 0;
        // Set once the phone has answered.
        bool answered = false;
    };
    struct Answer
    {
        int status = 200;
        QJsonObject body;
    };

    Answer token(const QHttpServerRequest& request);
    Answer prompt(const QHttpServerRequest& request);
    Answer query(const QHttpServerRequest& request);
    // Checks the token, the JSON body and the signed fields; the refusal, or nothing.
    std::optional<Answer> refusal(const QHttpServerRequest& request, QJsonObject& body);
    Answer refuse(int status, const QString& code, const QString& message);
    void answerOnPhone(const QString& checkoutRequestId);
    static void respond(QTcpSocket* socket, const Answer& answer);

    Account m_account;
    Phone m_phone;
    quint16 m_port = 0;
    int m_tokensIssued = 0;
    QStringList m_validTokens;
    QList<QJsonObject> m_prompts;
    QHash<QString, Prompt> m_pending;
    QStringList m_refusals;
    int m_queries = 0;
    int m_serial = 0;
    // Prompt index and status of each callback answered.
    QList<QPair<int, int>> m_callbackStatuses;
    QNetworkAccessManager m_network;
};
