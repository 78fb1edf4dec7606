#pragma once

#include "form.h"
#include "reply.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <optional>

class Database;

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

// For a page of a list, how many rows of table (with its alias, "clients c") meet the conditions,
// set in total; nothing is counted for the whole list. The answer to give instead when the count
// fails, or 404 when the page's search finds no row.
std::optional<Reply> countForPage(Database& db, const ListWindow& window, const QString& table,
                                  const QString& conditions, const QVariantList& values, std::optional<qint64>& total);

// The end of a list streamed as {"key":[...]}, its last record closed in out: "]", the "total" of
// a page, "}", handed to the sink. Without a record, the answer to give instead: 404 for the whole
// list, and for a page past the last one an empty list with the count for the pager.
std::optional<Reply> finishStreamedList(AnswerSink& sink, QByteArray& out, QByteArrayView key, bool any,
                                        const std::optional<qint64>& total);
