#pragma once

#include "form.h"

#include <QString>
#include <QVariantList>
#include <optional>

// The page and the search a list request may ask for, each optional: "rows" (1 to 1000) and
// "offset" for one page of the list, "search" (at most 40 characters) for the records that hold
// it. A request without them gets the whole list, as before they were read.
struct ListWindow
{
    std::optional<int> rows = {};
    qint64 offset = 0;
    QString search = {};

    bool paged() const { return rows.has_value(); }
    // The digits of a search that reads as part of a phone number (digits with "+", spaces or
    // dashes); empty for any other search.
    QString phoneDigits() const;
    // " LIMIT n OFFSET m" for a page, nothing for the whole list.
    QString limitClause() const;
};

// Nothing when a field is malformed.
std::optional<ListWindow> readListWindow(const Form& form);

// The condition that column, lower-cased, contains text, with its value appended: LIKE with its
// wildcards escaped, so that a search of "50%" finds "50%" and nothing else.
QString containsCondition(const QString& column, const QString& text, QVariantList& values);
