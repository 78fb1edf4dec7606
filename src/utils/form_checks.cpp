/*
 * Checks text values one at a time and answers with the message to show, or nothing when there is
 * no objection. A missing value passes tooLong() and emailProblem(); whether a field may be empty
 * is a separate question, served by filled() and missingFieldsText().
 */
#include "utils/form_checks.h"

namespace form_checks {

std::optional<QString> filled(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    // Trimming is for the test alone: the value goes back with its outer spaces.
    return value;
}

std::optional<QString> tooLong(const QString& what, const std::optional<QString>& value, int maxLength)
{
    if (!value || value->trimmed().size() <= maxLength)
        return std::nullopt;
    return QStringLiteral("%1 can have at most %2 characters").arg(what).arg(maxLength);
}

// The first problem found is the one reported. An empty but present text is no missing value: it
// fails for want of an "@".
std::optional<QString> emailProblem(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString address = value->trimmed();
    const QString example = QStringLiteral(" (for example info@shop.co.ke)");
    if (address.contains(u' '))
        return QStringLiteral("The e-mail address cannot have spaces") + example;
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return QStringLiteral("The e-mail address needs an \"@\"") + example;
    if (address.indexOf(u'@', at + 1) >= 0)
        return QStringLiteral("The e-mail address can have only one \"@\"") + example;
    if (at == 0)
        return QStringLiteral("The e-mail address needs a name before the \"@\"") + example;
    const QString domain = address.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    // The first dot decides: "shop.co.ke" has it at 4 and passes, ".ke" fails at 0, "shop." fails
    // at its end, and "shop" gives -1.
    if (dot <= 0 || dot == domain.size() - 1)
        return QStringLiteral("The e-mail address needs a domain with a dot after the \"@\"") + example;
    return std::nullopt;
}

QString missingFieldsText(const QStringList& missing)
{
    return QStringLiteral("Fill in the required fields: ") + missing.join(QStringLiteral(", "));
}

} // namespace form_checks
