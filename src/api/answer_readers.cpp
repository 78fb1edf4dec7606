#include "api/answer_readers.h"

#include "api/endpoints.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace {

std::optional<int> digitsToInt(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the qint64 cannot overflow however long the text:
        // "2147483648" stops here. The limit applies before the sign, so -2147483648 is refused
        // too.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

CodeAnswer fromAnswer(const Answer& answer)
{
    CodeAnswer result;
    result.status = answer.status;
    result.body = answer.body;
    result.error = answer.error;
    result.unconfirmed = answer.unconfirmed;
    return result;
}

} // namespace

std::optional<int> parseCode(QStringView body)
{
    return digitsToInt(body.trimmed());
}

// "0" alone passes, while signs are refused here because digitsToInt() would accept them.
std::optional<int> exactCode(QStringView body)
{
    // A code's digits never start with a zero: "0201" is not "201".
    if (body.isEmpty() || body.front() == u'-' || body.front() == u'+' || (body.size() > 1 && body.front() == u'0'))
        return std::nullopt;
    return digitsToInt(body);
}

CodeAnswer readCheckedCode(const Answer& answer)
{
    CodeAnswer result = fromAnswer(answer);
    // The kind is still its default, Failed, with the error already copied.
    if (answer.failed)
        return result;
    if (answer.status != 200) {
        result.kind = CodeAnswer::Kind::HttpStatus;
        return result;
    }
    const std::optional<int> code = parseCode(answer.body);
    result.kind = code ? CodeAnswer::Kind::Code : CodeAnswer::Kind::NotANumber;
    // 0 also stands for no code, so check kind before using it.
    result.code = code.value_or(0);
    return result;
}

PaymentReply readPaymentReply(const Answer& answer)
{
    PaymentReply reply{readCheckedCode(answer), std::nullopt};
    if (reply.code.kind != CodeAnswer::Kind::NotANumber)
        return reply;
    reply.amounts = PaymentAnswer::fromJson(answer.body.toUtf8());
    if (reply.amounts) {
        reply.code.kind = CodeAnswer::Kind::Code;
        reply.code.code = reply.amounts->code;
    }
    return reply;
}

CodeAnswer readParsedCode(const Answer& answer)
{
    CodeAnswer result = readCheckedCode(answer);
    // Only the kind and error change; status and body stay as received.
    if (result.kind == CodeAnswer::Kind::NotANumber) {
        result.kind = CodeAnswer::Kind::Failed;
        result.error = QStringLiteral("The answer is not a number");
    }
    return result;
}

CodeAnswer readTextCode(const Answer& answer)
{
    CodeAnswer result = fromAnswer(answer);
    if (answer.failed)
        return result;
    // With status 500 and body "201" this still gives Code 201.
    const std::optional<int> code = exactCode(answer.body);
    result.kind = code ? CodeAnswer::Kind::Code : CodeAnswer::Kind::NotANumber;
    result.code = code.value_or(0);
    return result;
}

std::optional<Order> orderByRefRecord(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue order = document.object().value(endpoints::keys::order);
    if (!order.isObject())
        return std::nullopt;
    return Order::fromJson(order.toObject());
}
