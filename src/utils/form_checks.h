#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The checks a form makes on its text values before sending.
namespace form_checks {

// A value of spaces only counts as empty: nothing.
std::optional<QString> filled(const std::optional<QString>& value);

// "<what> can have at most N characters" when the value, without its leading and trailing spaces,
// is longer than maxLength; nothing otherwise.
std::optional<QString> tooLong(const QString& what, const std::optional<QString>& value, int maxLength);

// What is wrong with an e-mail address that the server would refuse (it takes a name, one "@"
// and a domain with a dot, without spaces); nothing for an address of that shape or no address.
std::optional<QString> emailProblem(const std::optional<QString>& value);

// The one notice of a form sent with required fields left empty, naming them as their labels
// read, in the form's order: "Fill in the required fields: Service Name, Amount".
QString missingFieldsText(const QStringList& missing);

} // namespace form_checks
