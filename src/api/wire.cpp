/*
 * Turns form fields into the body of a POST. formBody refuses a list with an absent value before
 * it calls joined, while redactedFormBody accepts such a list and gets a marker in its place, so
 * "<absent>" is written only into the log text. Names and values are escaped by formComponent,
 * which works on UTF-8 bytes, not characters.
 */
#include "api/wire.h"

namespace {

bool keptAsIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

bool isSecret(const QString& name)
{
    return name == u"password" || name == u"confirm";
}

QByteArray joined(const QList<FormField>& fields, bool redact)
{
    QByteArray body;
    for (const FormField& field : fields) {
        // Each field adds at least "=", so the body is empty only before the first one.
        if (!body.isEmpty())
            body += '&';
        body += formComponent(field.name);
        body += '=';
        // Tested before the value, so a secret without one is also logged as "***".
        if (redact && isSecret(field.name))
            body += "***";
        else if (field.value)
            body += formComponent(*field.value);
        else if (redact)
            body += "<absent>";
    }
    return body;
}

} // namespace

QByteArray formComponent(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptAsIs(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Unsigned, because a byte above 0x7F could otherwise give a negative index: "é" is C3
            // A9 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

std::optional<QByteArray> formBody(const QList<FormField>& fields)
{
    if (firstAbsentField(fields))
        return std::nullopt;
    return joined(fields, false);
}

QByteArray redactedFormBody(const QList<FormField>& fields)
{
    return joined(fields, true);
}

std::optional<QString> firstAbsentField(const QList<FormField>& fields)
{
    for (const FormField& field : fields) {
        if (!field.value)
            return field.name;
    }
    return std::nullopt;
}
