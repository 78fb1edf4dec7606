/*
 * Saves the session token in the preferences first and moves it to the keyring once the keyring
 * has confirmed the write. Two entries record where it is: the token itself while it is in the
 * file, or a flag once it is in the keyring. Loading follows the same order: file, flag, memory,
 * then keyring. The remembered token and the save counter are shared by all callers in the
 * process.
 */
#include "auth/token_vault.h"

#include "auth/preferences_store.h"

#include <QLoggingCategory>
#include <optional>

#ifdef TALLOWICK_KEYRING
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

Q_LOGGING_CATEGORY(lcVault, "tallowick.session")

namespace {

const QString fileKey = QStringLiteral("token");
const QString inKeyringKey = QStringLiteral("tokenInKeyring");
const QString service = QStringLiteral("Tallowick");
const QString account = QStringLiteral("session-token");

// The token as last saved or read in this run; the keyring is asked once.
std::optional<QString> remembered;
// Counts the saves, so that a keyring answer to an older one changes nothing.
quint64 generation = 0;

bool keyringWanted()
{
#ifdef TALLOWICK_KEYRING
    // Unset and empty both leave the keyring on; any other value, even 0, turns it off.
    return qEnvironmentVariableIsEmpty("TALLOWICK_NO_KEYRING");
#else
    return false;
#endif
}

} // namespace

namespace token_vault {

void save(PreferencesStore& store, const QString& token, std::function<void(bool inKeyring)> settled)
{
    // With two saves under way, the answer to the first arrives with mine at 1 and generation at
    // 2, so it leaves the entries of the second alone.
    const quint64 mine = ++generation;
    remembered = token;
    store.remove(inKeyringKey);
    store.setText(fileKey, token.isEmpty() ? std::nullopt : std::optional<QString>(token));
#ifdef TALLOWICK_KEYRING
    // An empty token is not written to the keyring; the entry of an earlier session is deleted
    // there instead.
    if (!keyringWanted() || token.isEmpty()) {
        if (keyringWanted()) {
            auto* removal = new QKeychain::DeletePasswordJob(service);
            removal->setKey(account);
            removal->start();
        }
        if (settled)
            settled(false);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(token);
    // The preferences store lives for the whole run.
    QObject::connect(job, &QKeychain::Job::finished, [&store, mine, settled](QKeychain::Job* done) {
        const bool taken = done->error() == QKeychain::NoError;
        if (mine == generation && taken) {
            // The file copy goes only here, after the keyring has confirmed. On an error it stays,
            // and load() finds it there.
            store.remove(fileKey);
            store.setFlag(inKeyringKey, true);
        } else if (!taken) {
            qCInfo(lcVault).noquote() << "no keyring answered; the session token stays in the preferences file:"
                                      << done->errorString();
        }
        if (settled)
            settled(taken);
    });
    job->start();
#else
    if (settled)
        settled(false);
#endif
}

QString load(const PreferencesStore& store)
{
    // The file comes first: a token there is from the latest save, not yet confirmed by the
    // keyring or refused by it.
    if (const std::optional<QString> inFile = store.text(fileKey))
        return *inFile;
    if (!store.flag(inKeyringKey).value_or(false))
        return QString();
    if (remembered)
        return *remembered;
#ifdef TALLOWICK_KEYRING
    if (keyringWanted()) {
        QKeychain::ReadPasswordJob job(service);
        // The job lives on the stack, so it must not delete itself when it finishes. The local
        // event loop makes the asynchronous read wait here for its answer.
        job.setAutoDelete(false);
        job.setKey(account);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        if (job.error() == QKeychain::NoError) {
            remembered = job.textData();
            return *remembered;
        }
        qCWarning(lcVault).noquote() << "the keyring did not give the session token back:" << job.errorString();
    }
#endif
    return QString();
}

void forget(PreferencesStore& store)
{
    // Saving an empty token also raises the counter, so a late answer to an earlier save cannot
    // set the keyring flag again.
    save(store, QString());
    store.remove(fileKey);
}

bool inKeyring(const PreferencesStore& store)
{
    return store.flag(inKeyringKey).value_or(false) && !store.text(fileKey);
}

} // namespace token_vault
