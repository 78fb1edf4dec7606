/*
 * Builds the answers that handlers give, each with its status, content type and body. Objects and
 * lists are turned into compact JSON here, while JSON text already written and body writers are
 * moved in as they are.
 */
#include "reply.h"

#include <QJsonDocument>

namespace {

const QByteArray plainText = "text/plain; charset=utf-8";
const QByteArray jsonType = "application/json; charset=utf-8";

} // namespace

Reply Reply::code(int code)
{
    // The code goes in the body only: code(404) is sent with HTTP status 200.
    return {200, plainText, QByteArray::number(code)};
}

Reply Reply::serverError()
{
    return {500, plainText, QByteArrayLiteral("500")};
}

Reply Reply::json(const QJsonObject& object, int status)
{
    return {status, jsonType, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

Reply Reply::jsonText(QByteArray text)
{
    return {200, jsonType, std::move(text)};
}

Reply Reply::list(const QString& key, const QJsonArray& records)
{
    if (records.isEmpty())
        return code(404);
    return json(QJsonObject{{key, records}});
}

Reply Reply::text(int status, const QByteArray& body)
{
    return {status, plainText, body};
}

Reply Reply::streamedJson(BodyWriter writer)
{
    Reply reply{200, jsonType, {}};
    reply.writer = std::move(writer);
    return reply;
}
