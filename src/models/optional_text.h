#pragma once

#include <QString>
#include <optional>

// A record's optional text as shown: the text, or empty where the record has none.
inline QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}
