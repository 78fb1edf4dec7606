#pragma once

#include "api/api_client.h"
#include "api/order_journal.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class AppState;
class PreferencesStore;

// Sends the desk's orders so that none is lost and none is recorded twice. An order is written to
// the journal before it is sent and leaves it only once its outcome is decided: recorded (201), or
// put aside as needing attention when the server refuses it. Without an answer (no connection,
// reset, timeout, an HTTP 5xx) it stays queued and is sent again after a pause that starts at one
// second and doubles up to a minute, and at once whenever any request of the application is
// answered. The server records an order once per shop and reference, so sending it again is safe.
//
// An order is only ever sent under the session that queued it: the saved session's shop and user
// must be the order's. An order with an M-Pesa code that was queued has its code verified behind
// it, with the same reference, once it is recorded; then the cash handed over with it, if any, is
// recorded against it with the key it was journalled with, so that it is recorded once.
//
// Keeps AppState's waiting-order count (the signed-in shop's) and its server-away flag. While the
// flag is up it asks the server for the shop's store list now and then (after 5 s, doubling up to a
// minute), so that an idle desk learns the server is back without anybody sending anything.
//
// The orders sent from the queue and recorded are kept for this run, with the order number the
// server gave them, so that their receipts can be printed until somebody dismisses them.
class Outbox : public QObject
{
    Q_OBJECT

public:
    static constexpr int firstPauseMs = 1000;
    static constexpr int longestPauseMs = 60000;
    static constexpr int firstProbeMs = 5000;

    // An order sent from the queue and recorded; number is the server's order number ("ORD00029"),
    // empty until it is known or when the server could not tell.
    struct Recorded
    {
        QueuedOrder order;
        QString number;

        // The number, or the start of the reference when there is none.
        QString name() const;
    };

    // When the outbox first looks at its journal (opening its database, counting and sending what
    // waits): at the event loop's next turn, or only once start() is called, as the window does
    // after its first frame so that its start does not wait on the database. Either way an order
    // submitted before then opens the journal and is kept in it before submit() returns.
    enum class Start
    {
        Soon,
        WhenCalled
    };

    Outbox(ApiClient& api, PreferencesStore& preferences, AppState& appState, const QString& journalFile,
           Start start = Start::Soon, QObject* parent = nullptr);
    ~Outbox() override;

    // The journal file in the application's data folder.
    static QString defaultJournalFile();

    // What a screen that sent an order does with the answer of that first send: true when it takes
    // the outcome on itself (then a recorded order's code is the screen's to verify); false when it
    // has let the order go to the queue.
    using Taken = std::function<bool(const Answer&)>;

    // Journals the order and sends it at once. taken gets that first send's answer, as the client
    // delivers it (not when context is gone); the outbox decides the order's fate either way.
    // Without a journal the order is still sent, only not kept; false tells so.
    bool submit(QueuedOrder order, const QObject* context, Taken taken);

    // A screen that sent an order with cash records the cash itself, under the key the cash was
    // journalled with; meanwhile the order stays in the journal (not listed, not sent), so that the
    // cash is still recorded after a restart. cashTaken: the screen has dealt with the cash (the
    // server decided, or the person took it over), and the order leaves the journal. cashLeft: the
    // screen is done without a decision, and the outbox sends the cash itself.
    void cashTaken(const QString& ref);
    void cashLeft(const QString& ref);

    // The signed-in session's orders, oldest first.
    QList<QueuedOrder> orders() const;
    // How many of the signed-in shop's orders wait, in the session's own journal rows.
    int waiting() const;
    // How many orders the given shop has waiting.
    int waitingFor(const QString& shop) const { return openedJournal().count(shop); }

    // Sends the order now, whatever its state and pause; an order of another session is not sent.
    void sendNow(const QString& ref);
    // The order is on its way now.
    bool isSending(const QString& ref) const { return m_sending.contains(ref); }
    // Forgets the order; false when it is not in the journal.
    bool discard(const QString& ref);
    // Keeps the order back from the queue's sends, in the journal, while its discard can still be
    // undone; release() lets it go again. sendNow() releases it too. Held orders are held for this
    // run only: after a restart they are sent as any other.
    void hold(const QString& ref);
    void release(const QString& ref);
    bool isHeld(const QString& ref) const { return m_held.contains(ref); }

    // The pause before the next retry, 0 when none is planned. retryDue() does what its end does.
    int nextRetryMs() const { return m_retry.isActive() ? m_retry.interval() : 0; }
    void retryDue();
    // Looks at the journal again: after a sign-in, or at start with a saved session. Nothing until
    // the outbox has started.
    void resume();
    // Starts an outbox made to start when called, and resumes; nothing when it has started.
    void start();

    // The journal, opened on first use.
    const OrderJournal& journal() const { return openedJournal(); }

    // The session's orders recorded from the queue in this run and not dismissed, oldest first.
    QList<Recorded> recorded() const;
    void dismissRecorded(const QString& ref);

    // The pause before the next check of an away server, 0 when none is planned. probeDue() does
    // what its end does.
    int nextProbeMs() const { return m_probe.isActive() ? m_probe.interval() : 0; }
    void probeDue();

Q_SIGNALS:
    // The journal's content changed: an order queued, sent, refused or discarded.
    void changed();
    // An order sent from the queue was recorded, and its code verified when it had one.
    void sent(const QueuedOrder& order);
    // The server refused an order (or its code) sent from the queue.
    void refused(const QueuedOrder& order);
    // The order is on disk and about to be sent for the first time.
    void journaled(const QString& ref);
    // An answer to a send of the order came in and is about to be decided: its HTTP status and,
    // for a form answer, its body; status 0 when no answer came.
    void answerArrived(const QString& ref, int status, const QString& body);
    // Orders sent from the queue were recorded and their numbers asked for: names() of them, in
    // the order they were recorded. One signal for the orders recorded one after the other.
    void recordedFromQueue(const QStringList& names);

private:
    struct Session
    {
        QString shop;
        QString userId;
    };
    std::optional<Session> session() const;
    bool belongsToSession(const QueuedOrder& order) const;
    // Sends the oldest queued order of the session, unless one is already on its way.
    void pump();
    void send(QueuedOrder order, bool fromQueue);
    void decideOrder(QueuedOrder order, const Answer& answer, bool fromQueue);
    void decideVerification(QueuedOrder order, const Answer& answer);
    void decideCash(QueuedOrder order, const Answer& answer);
    // The order is recorded; what was given for it is sent next.
    void takeNextStep(QueuedOrder order, QueuedOrder::Step step, const char* what);
    // The queued order and what was given for it are recorded: it leaves the journal.
    void finishQueued(const QueuedOrder& order, const char* what);
    void unanswered(QueuedOrder order, const QString& error);
    void needsAttention(QueuedOrder order, const QString& error, bool fromQueue);
    void planRetry();
    void refreshCount();
    // The journal changed: the count and the listeners follow.
    void noteChange();
    // Keeps the order recorded from the queue and asks the server for its number.
    void keepRecorded(const QueuedOrder& order);
    // Tells of the orders recorded since the last telling, once nothing more is on its way.
    void announceRecorded();
    void serverAway();

    OrderJournal& openedJournal() const;

    ApiClient& m_api;
    PreferencesStore& m_preferences;
    AppState& m_appState;
    const QString m_journalFile;
    mutable std::unique_ptr<OrderJournal> m_journal;
    bool m_started = false;
    QTimer m_retry;
    int m_pauseMs = firstPauseMs;
    // References on their way now; an order is never sent twice at the same time.
    QSet<QString> m_sending;
    // Orders recorded whose cash the screen that sent them is recording (this run only).
    QSet<QString> m_cashAtScreen;
    QSet<QString> m_held;
    bool m_pumping = false;
    QTimer m_probe;
    int m_probePauseMs = firstProbeMs;
    // Since the first answer after the last unanswered request.
    QElapsedTimer m_answeredSince;
    QList<Recorded> m_recorded;
    // References recorded and not yet told of; lookups of their numbers still out.
    QStringList m_unannounced;
    int m_lookups = 0;
};
