#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The fields of an application/x-www-form-urlencoded body ("+" is a space, "%XX" a byte, text
// UTF-8). A field sent twice keeps its last value, as PHP reads it.
class Form
{
public:
    static Form parse(const QByteArray& body);

    std::optional<QString> value(const QString& name) const;
    qsizetype size() const { return m_fields.size(); }
    // A copy with one field set to this value.
    Form with(const QString& name, const QString& value) const;

private:
    QHash<QString, QString> m_fields;
};
