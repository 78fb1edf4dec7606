/*
 * Reads the optional paging and search fields of a list request, turns them into SQL pieces, and
 * closes the streamed JSON answer. The total set by countForPage is passed on to
 * finishStreamedList, where its presence marks the answer as a page.
 */
#include "list_window.h"

#include "database.h"
#include "fields.h"

namespace {
constexpr int maximumPageRows = 1000;
constexpr int maximumSearchLength = 40;
} // namespace

QString ListWindow::phoneDigits() const
{
    QString digits;
    for (const QChar c : search) {
        // isDigit also accepts digits of other scripts, hence the ASCII bound. "+254 712-345"
        // yields "254712345"; one letter makes the whole result empty.
        if (c.isDigit() && c.unicode() < 0x80)
            digits += c;
        else if (c != u'+' && c != u' ' && c != u'-')
            return {};
    }
    return digits.size() <= 15 ? digits : QString();
}

QString ListWindow::limitClause() const
{
    // An offset sent without rows has no effect.
    if (!rows)
        return {};
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(*rows).arg(offset);
}

std::optional<ListWindow> readListWindow(const Form& form)
{
    ListWindow window;
    if (const auto rows = form.value(QStringLiteral("rows"))) {
        window.rows = fields::whole(rows, 1, maximumPageRows);
        if (!window.rows)
            return std::nullopt;
    }
    if (const auto offset = form.value(QStringLiteral("offset"))) {
        const auto skipped = fields::whole(offset, 0, 100'000'000);
        if (!skipped)
            return std::nullopt;
        window.offset = *skipped;
    }
    if (const auto search = form.value(QStringLiteral("search"))) {
        // Length and control characters are checked before trimming, so a trailing tab is refused,
        // not dropped.
        if (search->size() > maximumSearchLength)
            return std::nullopt;
        for (const QChar c : *search)
            if (c.category() == QChar::Other_Control)
                return std::nullopt;
        window.search = search->trimmed();
    }
    return window;
}

QString containsCondition(const QString& column, const QString& text, QVariantList& values)
{
    QString escaped;
    for (const QChar c : text.toLower()) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    // A search of "50%" is bound as "%50\%%". Values are positional, so the returned condition
    // must stand in the statement in the order of these calls.
    values.append(u'%' + escaped + u'%');
    return QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(column);
}

std::optional<Reply> countForPage(Database& db, const ListWindow& window, const QString& table,
                                  const QString& conditions, const QVariantList& values, std::optional<qint64>& total)
{
    if (!window.paged())
        return std::nullopt;
    const auto counted =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + conditions, values);
    if (!counted)
        return Reply::serverError();
    total = counted->toLongLong();
    // Zero matches end the request here; an offset past the last match does not.
    if (*total == 0)
        return Reply::code(404);
    return std::nullopt;
}

std::optional<Reply> finishStreamedList(AnswerSink& sink, QByteArray& out, QByteArrayView key, bool any,
                                        const std::optional<qint64>& total)
{
    if (!any) {
        // With 12 matches and an offset of 50, the answer is an empty list with a total of 12.
        if (!total)
            return Reply::code(404);
        return Reply::jsonText("{\"" + key.toByteArray() + "\":[],\"total\":" + QByteArray::number(*total) + '}');
    }
    out += ']';
    if (total)
        out += ",\"total\":" + QByteArray::number(*total);
    out += '}';
    sink.write(out);
    return std::nullopt;
}
