#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <vector>

// A staff user added without a password is invited: the server makes a one-time code, stores
// only its hash (in place of a password hash), and the user's first sign-in must carry the code.
namespace invitations {

// How long a code stays good after the staff user was added.
inline constexpr int validHours = 48;

// A new random code: 12 letters and digits that cannot be mistaken for one another, in three
// groups of four ("K7QX-M3PA-9RWT").
QString makeCode();
// The code as typed, without the spaces and dashes it may have been copied with, in capitals.
QString normalized(const QString& typed);
// What the user's password_hash holds while the invitation is open: a marker and the code's hash.
QString storedForm(const QString& codeHash);
// The code's hash of a stored form, or an empty text when the account is not an open invitation.
QString codeHashOf(const QString& stored);

} // namespace invitations

// The codes made since the start, kept in memory until the company's staff list has shown each
// one to its administrator (once), or until it expires.
class PendingInvitations
{
public:
    void keep(qint64 shop, qint64 user, const QString& code, const QDateTime& expires);
    // The codes waiting for this shop's staff list, by user id; each is handed out once.
    QHash<qint64, QString> take(qint64 shop, const QDateTime& now);

private:
    struct Pending
    {
        qint64 user;
        QString code;
        QDateTime expires;
    };

    QMutex m_mutex;
    QHash<qint64, std::vector<Pending>> m_byShop;
};
