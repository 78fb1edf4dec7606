#pragma once

#include "api/wire.h"
#include "models/order.h"
#include "models/payment_answer.h"
#include "models/record_list.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>

// The ways an endpoint's answer is read. Each reader turns an Answer into one value that a
// screen switches on; none of them throws or retries.

// A body that is a decimal integer, optionally signed, with white space around it allowed.
std::optional<int> parseCode(QStringView body);

// A body that is exactly the digits of a code and nothing else ("201\n" is not "201").
std::optional<int> exactCode(QStringView body);

struct CodeAnswer
{
    enum class Kind
    {
        Code,       // code holds the answer code
        NotANumber, // an answer, but its body is no code
        HttpStatus, // a status other than 200; body may be shown
        Failed      // no answer, or (parsed code) an unreadable one; error says why
    };

    Kind kind = Kind::Failed;
    int code = 0;
    int status = 0;
    QString body;
    QString error;
    // Failed after the request may have reached the server (see Answer).
    bool unconfirmed = false;
};

// Status 200 required; the body read by parseCode.
CodeAnswer readCheckedCode(const Answer& answer);
// Status 200 required; a body that is not a number fails the request.
CodeAnswer readParsedCode(const Answer& answer);
// Status ignored; the body read by exactCode.
CodeAnswer readTextCode(const Answer& answer);

// The answer of a payment request that asked for its amounts: the code as readCheckedCode reads it,
// taken from the JSON object when the server gave one, and the amounts with it. A server that
// predates the amounts answers the bare code, and amounts is then absent.
struct PaymentReply
{
    CodeAnswer code;
    std::optional<PaymentAnswer> amounts;
};
PaymentReply readPaymentReply(const Answer& answer);

template <typename T> struct ListAnswer
{
    enum class Kind
    {
        Records,  // records holds them, in the order sent (possibly none)
        Empty,    // the body was exactly "404"
        Unusable, // not a JSON object with an array of readable records under the key
        Failed    // no answer; error says why
    };

    Kind kind = Kind::Failed;
    QList<std::shared_ptr<const T>> records;
    // How many records the whole list holds, when the answer is one page of it.
    std::optional<qint64> total;
    QString error;
    // Failed because the answer was larger than the client accepts.
    bool tooLarge = false;
};

namespace detail {
template <typename T>
ListAnswer<T> readListBody(bool failed, const QString& error, const QByteArray& utf8, QStringView key,
                           bool tooLarge = false)
{
    ListAnswer<T> result;
    if (failed) {
        result.error = error;
        result.tooLarge = tooLarge;
        return result;
    }
    if (utf8 == "404") {
        result.kind = ListAnswer<T>::Kind::Empty;
        return result;
    }
    std::optional<QList<std::shared_ptr<const T>>> records = readRecordList<T>(utf8, key, &result.total);
    if (!records) {
        result.kind = ListAnswer<T>::Kind::Unusable;
        return result;
    }
    result.kind = ListAnswer<T>::Kind::Records;
    result.records = std::move(*records);
    return result;
}
} // namespace detail

// Status ignored. One unreadable element makes the whole answer unusable.
template <typename T> ListAnswer<T> readList(const Answer& answer, QStringView key)
{
    return detail::readListBody<T>(answer.failed, answer.error, answer.failed ? QByteArray() : answer.body.toUtf8(),
                                   key, answer.tooLarge);
}

// The same over the body's bytes, which are let go once read, before the list is handed back.
template <typename T> ListAnswer<T> readList(Utf8Answer answer, QStringView key)
{
    return detail::readListBody<T>(answer.failed, answer.error, std::exchange(answer.body, QByteArray()), key,
                                   answer.tooLarge);
}

template <typename T> struct RecordAnswer
{
    enum class Kind
    {
        Record,     // record holds it
        Code,       // the body was a number; code holds it
        Unusable,   // status 200, but the body did not read as the record
        HttpStatus, // a status other than 200; body may be shown
        Failed      // no answer; error says why
    };

    Kind kind = Kind::Failed;
    std::optional<T> record;
    int code = 0;
    int status = 0;
    QString body;
    QString error;
};

// Status 200 required; a numeric body gives its code, any other body goes to read, which takes
// the body as UTF-8 and returns std::optional<T>.
template <typename T, typename Reader> RecordAnswer<T> readRecord(const Answer& answer, Reader read)
{
    RecordAnswer<T> result;
    result.status = answer.status;
    result.body = answer.body;
    result.error = answer.error;
    if (answer.failed)
        return result;
    if (answer.status != 200) {
        result.kind = RecordAnswer<T>::Kind::HttpStatus;
        return result;
    }
    if (const std::optional<int> code = parseCode(answer.body)) {
        result.kind = RecordAnswer<T>::Kind::Code;
        result.code = *code;
        return result;
    }
    result.record = read(answer.body.toUtf8());
    result.kind = result.record ? RecordAnswer<T>::Kind::Record : RecordAnswer<T>::Kind::Unusable;
    return result;
}

// The answer of trevanda/order_by_ref.php, {"order": {...}}: the order, or nothing when it does not
// read as one. For readRecord<Order>.
std::optional<Order> orderByRefRecord(const QByteArray& body);
