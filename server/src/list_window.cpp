#include "list_window.h"

#include "fields.h"

namespace {
constexpr int maximumPageRows = 1000;
constexpr int maximumSearchLength = 40;
} // namespace

QString ListWindow::phoneDigits() const
{
    QString digits;
    for (const QChar c : search) {
        if (c.isDigit() && c.unicode() < 0x80)
            digits += c;
        else if (c != u'+' && c != u' ' && c != u'-')
            return {};
    }
    return digits.size() <= 15 ? digits : QString();
}

QString ListWindow::limitClause() const
{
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
    values.append(u'%' + escaped + u'%');
    return QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(column);
}
