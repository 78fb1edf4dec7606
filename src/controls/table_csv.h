#pragma once

#include "controls/paged_table_model.h"

#include <QList>
#include <QString>
#include <QVariant>

// CSV as spreadsheets read it: one line per row ended by CR LF, the exported columns only, raw
// values (numbers stay numbers), and a text that would run as a formula written as plain text.
namespace table_csv {

// One value as a CSV field, quoted when it must be.
QString field(const QVariant& value);
// The exported columns' headers as one line.
QString headerLine(const QList<TableColumn>& columns);
// The row's exported cells as one line.
QString rowLine(const QList<TableColumn>& columns, const TableRow& row);
// Every row of the source, header first.
QString text(const TableRowSource& rows);

} // namespace table_csv
