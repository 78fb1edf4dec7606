// The README's table of who may call each endpoint must say what the server's access table
// (access.cpp) enforces: every endpoint in one row, under the role the server gives it.

#include "access.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts are compared letter for letter with the README's role cells, so a change on one side
// needs the same change on the other.
QString roleName(Access access)
{
    switch (access) {
    case Access::Open:
        return u"none (open)"_s;
    case Access::FrontOffice:
        return u"FrontOffice"_s;
    case Access::Admin:
        return u"Admin"_s;
    case Access::SuperAdmin:
        return u"SuperAdmin"_s;
    }
    // Reached only by a value outside the enumeration. With no default case above, compilers can
    // warn when a new role is not handled.
    return {};
}

// The README's rows: each endpoint (in backquotes) with the role of its row. An entry ending in
// "..." stands for every path it begins.
QMap<QString, QString> readmeTable(const QString& readme)
{
    // An endpoint named in two rows keeps the role of the later one, since insert() replaces.
    QMap<QString, QString> roles;
    bool inTable = false;
    static const QRegularExpression code(u"`([^`]+)`"_s);
    for (const QString& line : readme.split(u'\n')) {
        const QString row = line.trimmed();
        if (row.startsWith(u"| Lowest role | Endpoints |")) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        // The first line after the header that is not a row ends the table, so later tables of the
        // README are not read.
        if (!row.startsWith(u'|'))
            break;
        // The bars at both ends give empty outer cells: "| Admin | `/x` |" splits into four, with
        // the role at 1 and the endpoints at 2. The divider line under the header is skipped.
        const QStringList cells = row.split(u'|');
        if (cells.size() < 3 || cells.at(1).trimmed().startsWith(u"---"))
            continue;
        const QString role = cells.at(1).trimmed();
        for (const QRegularExpressionMatch& match : code.globalMatch(cells.at(2)))
            roles.insert(match.captured(1), role);
    }
    return roles;
}

} // namespace

class ReadmeAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks both directions: each endpoint of the server needs an entry with its role, and each
    // entry needs an endpoint.
    void readmeSaysWhatTheServerEnforces()
    {
        // The path is a string literal defined by the build.
        QFile file(QStringLiteral(TALLOWICK_README));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QMap<QString, QString> readme = readmeTable(QString::fromUtf8(file.readAll()));
        // Guards against a reworded header or a moved table, which would otherwise report every
        // endpoint as missing.
        QVERIFY2(readme.size() > 10, "the README's table (| Lowest role | Endpoints |) was not found");

        // Faults are gathered and reported together, so one run shows all that has to change.
        QStringList faults;
        QMap<QString, int> matched;
        for (const EndpointAccess& endpoint : endpointAccess()) {
            const QString path = QString::fromLatin1(endpoint.path);
            QString entry;
            // The loop runs on after a match, so the last key in sorted order wins. A dot sorts
            // before letters, so "/x/y" comes after "/x/..." and the exact entry beats the general
            // one.
            for (auto it = readme.cbegin(); it != readme.cend(); ++it) {
                const QString& key = it.key();
                if (key == path || (key.endsWith(u"...") && path.startsWith(key.chopped(3))))
                    entry = key;
            }
            if (entry.isEmpty()) {
                faults << u"%1 (%2) is missing from the README"_s.arg(path, roleName(endpoint.access));
                continue;
            }
            ++matched[entry];
            if (readme.value(entry) != roleName(endpoint.access))
                faults << u"%1: the README says %2, the server %3"_s.arg(path, readme.value(entry),
                                                                         roleName(endpoint.access));
        }
        // Finds entries no endpoint was matched to. One ending in "..." needs at least one path
        // under it.
        for (auto it = readme.cbegin(); it != readme.cend(); ++it) {
            if (!matched.contains(it.key()))
                faults << u"%1 is in the README but not in the server's table"_s.arg(it.key());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    }
};

QTEST_GUILESS_MAIN(ReadmeAccess)
#include "tst_readme_access.moc"
