/*
 * Splits a body at "&" and at the first "=" of each part, decodes both halves and stores them in a
 * hash, so that a lookup can tell a missing field from an empty one.
 */
#include "form.h"

using namespace Qt::StringLiterals;

namespace {

// Never a null string: an empty value is bound to SQL as empty text, not as NULL.
QString decode(QByteArray part)
{
    // Must come before percent-decoding, or a real plus sent as "%2B" would become a space too.
    part.replace('+', ' ');
    QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    return text.isNull() ? QString(u""_s) : text;
}

} // namespace

Form Form::parse(const QByteArray& body)
{
    Form form;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            form.m_fields.insert(decode(pair), u""_s);
        else
            form.m_fields.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return form;
}

std::optional<QString> Form::value(const QString& name) const
{
    const auto it = m_fields.constFind(name);
    if (it == m_fields.constEnd())
        return std::nullopt;
    return *it;
}

Form Form::with(const QString& name, const QString& value) const
{
    Form copy = *this;
    copy.m_fields.insert(name, value);
    return copy;
}
