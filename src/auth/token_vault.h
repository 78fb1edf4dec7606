#pragma once

#include <QString>
#include <functional>

class PreferencesStore;

// Where the desk keeps its session token: in the system keyring (the desktop's Secret Service or
// KWallet, through QtKeychain) when one answers, else in the preferences file, which only the
// desk's user may read. A token is written to the file at once and moves to the keyring once the
// keyring has taken it, so that it is never lost; without a keyring (a machine without a desktop
// session, a build without QtKeychain, or TALLOWICK_NO_KEYRING set, as in the tests) it stays in
// the file.
namespace token_vault {

// settled, when given, hears where the token ended: true for the keyring, false for the file.
void save(PreferencesStore& store, const QString& token, std::function<void(bool inKeyring)> settled = {});
// The token saved last, empty without one. Read from the keyring once per run, then from memory.
QString load(const PreferencesStore& store);
void forget(PreferencesStore& store);
// Whether the saved token sits in the keyring rather than in the file.
bool inKeyring(const PreferencesStore& store);

} // namespace token_vault
