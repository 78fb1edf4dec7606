#pragma once

#include <QList>
#include <QStringList>

// The schema as a list of versions; version N is reached by running the statements of the
// first N entries in order. {ID} and {BLOB} are replaced by the dialect's spelling.
const QList<QStringList>& schemaMigrations();
