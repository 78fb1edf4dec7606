/*
 * Turns the rows of a table source into CSV text. text() reads the columns once, writes the header
 * line and then asks for the rows one by one. The header and row lines skip the same unexported
 * columns, so their fields line up, and both pass values through field(), which does the escaping.
 */
#include "controls/table_csv.h"

#include <QLocale>
#include <QStringList>

namespace table_csv {

QString field(const QVariant& value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The C locale keeps the decimal point a dot on every system, so a number never gains a
        // comma that would split the field.
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Returns before the formula check below, so -5 stays a number and is not written as '-5.
        return value.toString();
    default:
        text = value.toString();
    }
    // A text that a spreadsheet would run as a formula is written as plain text.
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a "b", c becomes "a ""b"", c".
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

QString headerLine(const QList<TableColumn>& columns)
{
    QStringList fields;
    for (const TableColumn& column : columns) {
        if (column.exported)
            fields.append(field(column.header));
    }
    return fields.join(u',') + QStringLiteral("\r\n");
}

QString rowLine(const QList<TableColumn>& columns, const TableRow& row)
{
    QStringList fields;
    for (int c = 0; c < columns.size(); ++c) {
        // A row with fewer cells than there are columns gets empty fields, so later columns keep
        // their place.
        if (columns.at(c).exported)
            fields.append(c < row.size() ? field(row.at(c).raw) : QString());
    }
    return fields.join(u',') + QStringLiteral("\r\n");
}

QString text(const TableRowSource& rows)
{
    const QList<TableColumn> columns = rows.columns();
    QString out = headerLine(columns);
    const int count = rows.rowCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<TableRow> row = rows.getRow(i);
        // The first row the source cannot give ends the text; the lines before it are kept.
        if (!row)
            break;
        out += rowLine(columns, *row);
    }
    return out;
}

} // namespace table_csv
