#pragma once

// A server's SQLite file as the tests change and read it, each time on a connection of its own.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace sqlitetest {

// Runs SQL text on the file (made when there is none); false when it could not.
inline bool runSql(const QString& path, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Every row of the query as one line of text, its columns joined by "|", in order, read only; a
// line that says why when the query cannot be read.
inline QStringList rows(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList columns;
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
                result << columns.join(u'|');
            }
        } else {
            result << QStringLiteral("cannot read: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

} // namespace sqlitetest
