/*
 * Makes one-time invitation codes, converts them to and from their stored form, and holds the
 * plain codes in memory per shop until they are taken. normalized rebuilds the grouping that
 * makeCode produces, so a typed code and a made one compare as the same text.
 */
#include "invitations.h"

#include <QRandomGenerator>

namespace {

// No 0/O, 1/I/L: the code is read off a screen and typed.
constexpr char alphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr QStringView marker = u"invitation$";

} // namespace

namespace invitations {

QString makeCode()
{
    QString code;
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 4 == 0)
            code += u'-';
        // sizeof counts the terminating zero, hence the minus one; bounded excludes its upper
        // limit, so the last index drawn is the final letter.
        code += QLatin1Char(alphabet[random->bounded(int(sizeof(alphabet) - 1))]);
    }
    return code;
}

QString normalized(const QString& typed)
{
    QString code;
    for (const QChar c : typed) {
        if (c != u'-' && !c.isSpace())
            code += c.toUpper();
    }
    // Grouped as made, so that a code typed without its dashes reads the same.
    QString grouped;
    // "k7qx m3pa9rwt" becomes "K7QXM3PA9RWT" above and "K7QX-M3PA-9RWT" here.
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            grouped += u'-';
        grouped += code.at(i);
    }
    return grouped;
}

QString storedForm(const QString& codeHash)
{
    return marker.toString() + codeHash;
}

QString codeHashOf(const QString& stored)
{
    return stored.startsWith(marker) ? stored.mid(marker.size()) : QString();
}

} // namespace invitations

void PendingInvitations::keep(qint64 shop, qint64 user, const QString& code, const QDateTime& expires)
{
    QMutexLocker lock(&m_mutex);
    m_byShop[shop].push_back({user, code, expires});
}

QHash<qint64, QString> PendingInvitations::take(qint64 shop, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    QHash<qint64, QString> codes;
    const auto found = m_byShop.find(shop);
    if (found == m_byShop.end())
        return codes;
    // Expired codes are skipped here but erased with the rest below, so they are not offered
    // later.
    for (const Pending& pending : *found) {
        if (pending.expires > now)
            codes.insert(pending.user, pending.code);
    }
    m_byShop.erase(found);
    return codes;
}
