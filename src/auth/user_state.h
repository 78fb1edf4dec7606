#pragma once

#include "models/user.h"

#include <optional>

class PreferencesStore;

// Keeps the logged-in user between runs as twelve separate entries of the preferences store, and
// the server's sign-in token when it gave one: in the system keyring where one answers, beside
// them otherwise (auth/token_vault.h).
// Any number of instances may exist; they all share the one store.
class UserState
{
public:
    explicit UserState(PreferencesStore& store);

    // The token is the server's sign-in token that goes with the user, empty when it gave none.
    void saveUser(const User& user, const QString& token = {});
    // The saved session's token; empty without one.
    QString token() const;
    // Nothing when no "name" entry is stored, whatever the other entries hold.
    std::optional<User> getUser() const;
    // Removes the session entries only; "dark" and any other key stay.
    void logOut();

private:
    PreferencesStore& m_store;
};
