/*
 * Both checks trim a value only to judge it: filled() hands the text back untrimmed, and an absent
 * value does not count as too long.
 */
#include "utils/form_checks.h"

namespace form_checks {

std::optional<QString> filled(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> tooLong(const QString& what, const std::optional<QString>& value, int maxLength)
{
    if (!value || value->trimmed().size() <= maxLength)
        return std::nullopt;
    return QStringLiteral("%1 can have at most %2 characters").arg(what).arg(maxLength);
}

} // namespace form_checks
