#pragma once

#include "models/user_model.h"

#include <optional>

class PreferencesStore;

// Keeps the logged-in user between runs as twelve separate entries of the preferences store.
// Any number of instances may exist; they all share the one store.
class UserState
{
public:
    explicit UserState(PreferencesStore& store);

    void saveUser(const User& user);
    // Nothing when no "name" entry is stored, whatever the other entries hold.
    std::optional<User> getUser() const;
    // Removes the session entries only; "dark" and any other key stay.
    void logOut();

private:
    PreferencesStore& m_store;
};
