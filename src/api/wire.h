#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// One form field. An absent value makes the whole request fail before anything is sent.
struct FormField
{
    QString name;
    std::optional<QString> value;
};

// A form-encoded POST to one of the two server bases.
struct Request
{
    enum class Base
    {
        Api,
        Payments
    };

    Base base = Base::Api;
    QString path; // relative to the base, no leading slash
    QList<FormField> fields;
};

// What came back. failed means no answer at all (no connection, broken or truncated transfer,
// timeout, or a form value absent); status and body are then meaningless and error says why.
// unconfirmed: failed after the request may have reached the server (no answer in time, a
// connection broken or an answer cut short or unreadable), so that a change may have been made.
struct Answer
{
    bool failed = false;
    int status = 0;
    QString body;
    QString error;
    bool unconfirmed = false;
    // failed because the answer was larger than the client accepts (AppSettings::maxAnswerBytes).
    bool tooLarge = false;
};

// The same answer with its body as UTF-8 bytes (converted when it came in another character set),
// for readers that take the text as UTF-8, long lists above all: no decoded copy of it is made.
struct Utf8Answer
{
    bool failed = false;
    int status = 0;
    QByteArray body;
    QString error;
    bool unconfirmed = false;
    bool tooLarge = false;
};

// UTF-8 bytes escaped as a query component: ASCII letters, digits and "-_.~" kept, space as "+",
// every other byte as "%XX" in upper case.
QByteArray formComponent(QStringView text);

// The fields in order as name=value joined by "&"; nullopt when a value is absent.
std::optional<QByteArray> formBody(const QList<FormField>& fields);

// The same body for logs, with secret values (passwords) replaced by "***".
QByteArray redactedFormBody(const QList<FormField>& fields);

// The first field without a value, if any.
std::optional<QString> firstAbsentField(const QList<FormField>& fields);
