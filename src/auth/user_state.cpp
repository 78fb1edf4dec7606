/*
 * Copies a user to and from the preferences store through one table that pairs each key with a
 * field, so saving, reading and logging out cover the same entries. The archived flag is handled
 * beside the table because it is not text, and the token goes through the token vault.
 */
#include "auth/user_state.h"

#include "auth/preferences_store.h"
#include "auth/token_vault.h"

#include <array>

namespace {

struct TextEntry
{
    const char16_t* key;
    // A pointer to member, so one loop can read or write each field in turn.
    std::optional<QString> User::*field;
};

// Store key and field, in the order the entries are written. The commission travels as "com";
// the record's date is not kept.
const std::array<TextEntry, 11> textEntries{{
    {u"id", &User::id},
    {u"name", &User::name},
    {u"email", &User::email},
    {u"phone", &User::phone},
    {u"location", &User::location},
    {u"lat", &User::lat},
    {u"lng", &User::lng},
    {u"shop", &User::shop},
    {u"type", &User::type},
    {u"com", &User::commission},
    {u"user", &User::user},
}};

const QString archivedKey = QStringLiteral("isArchived");

} // namespace

UserState::UserState(PreferencesStore& store) : m_store(store) {}

void UserState::saveUser(const User& user, const QString& token)
{
    // An absent field removes its entry, so nothing of a previously saved user shows through.
    for (const TextEntry& entry : textEntries)
        m_store.setText(QString::fromUtf16(entry.key), user.*entry.field);
    m_store.setFlag(archivedKey, user.isArchived);
    token_vault::save(m_store, token);
}

QString UserState::token() const
{
    return token_vault::load(m_store);
}

std::optional<User> UserState::getUser() const
{
    // The name marks a stored session: a user saved without one reads back as nobody.
    if (!m_store.text(QStringLiteral("name")))
        return std::nullopt;
    User user;
    for (const TextEntry& entry : textEntries)
        user.*entry.field = m_store.text(QString::fromUtf16(entry.key));
    user.isArchived = m_store.flag(archivedKey);
    return user;
}

void UserState::logOut()
{
    for (const TextEntry& entry : textEntries)
        m_store.remove(QString::fromUtf16(entry.key));
    m_store.remove(archivedKey);
    token_vault::forget(m_store);
}
