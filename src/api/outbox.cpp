#include "api/outbox.h"

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "auth/user_state.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/order.h"
#include "utils/app_state.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcOutbox, "tallowick.outbox", QtInfoMsg)

namespace {

const QString completeOrderPath = QStringLiteral("trevanda/complete_order.php");

// No answer at all, or an HTTP 5xx (a proxy or a failing server): nothing was decided.
bool undecided(const Answer& answer)
{
    // The status here is the HTTP one. A 500 given as the code inside an answer is a decision by
    // the server, which orderRefusal() and codeRefusal() put into words.
    return answer.failed || answer.status >= 500;
}

// The server ended the session: the order waits for the next sign-in of its user.
bool sessionEnded(const Answer& answer)
{
    return !answer.failed && answer.status == 401;
}

const QString waitsForSignIn = QStringLiteral("The session ended: it is sent once its user signs in again");

QString undecidedReason(const Answer& answer)
{
    // The transport's own words ("Connection refused") are for the log, not for the desk.
    if (answer.failed)
        return QStringLiteral("No answer from the server at %1: it may be stopped, or the network may be down")
            .arg(east_africa::now().toString(QStringLiteral("HH:mm")));
    return QStringLiteral("The server failed (HTTP status %1)").arg(answer.status);
}

// In words, what the server's refusal of an order said.
QString orderRefusal(const CodeAnswer& answer)
{
    switch (answer.kind) {
    case CodeAnswer::Kind::Code:
        if (answer.code == 403)
            return QStringLiteral("Customer already exists");
        if (answer.code == 500)
            return QStringLiteral("The order was not recorded: the server could not record it");
        return QStringLiteral("The server answered %1").arg(answer.code);
    case CodeAnswer::Kind::NotANumber:
        return QStringLiteral("The server's answer was not understood");
    case CodeAnswer::Kind::HttpStatus:
        return QStringLiteral("The server refused the order (HTTP status %1)").arg(answer.status);
    case CodeAnswer::Kind::Failed:
        return QStringLiteral("No answer from the server");
    }
    return QString();
}

QString codeRefusal(const QString& code, const CodeAnswer& answer)
{
    QString why;
    switch (answer.kind) {
    case CodeAnswer::Kind::Code:
        why = answer.code == 202   ? QStringLiteral("the amount paid is less than the order's total")
              : answer.code == 500 ? QStringLiteral("it is unknown or already used")
                                   : QStringLiteral("the payment server answered %1").arg(answer.code);
        break;
    case CodeAnswer::Kind::NotANumber:
        why = QStringLiteral("the payment server's answer was not understood");
        break;
    case CodeAnswer::Kind::HttpStatus:
        why = QStringLiteral("the payment server refused it (HTTP status %1)").arg(answer.status);
        break;
    case CodeAnswer::Kind::Failed:
        why = QStringLiteral("the payment server did not answer");
        break;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside the code would be
    // kept as text and not replaced by the reason.
    return QStringLiteral("Order recorded, M-Pesa code %1 not verified: %2").arg(code, why);
}

Request orderRequest(const QueuedOrder& order)
{
    return Request{Request::Base::Api, completeOrderPath, order.fields};
}

} // namespace

Outbox::Outbox(ApiClient& api, PreferencesStore& preferences, AppState& appState, const QString& journalFile,
               Start start, QObject* parent)
    : QObject(parent), m_api(api), m_preferences(preferences), m_appState(appState), m_journalFile(journalFile)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &Outbox::retryDue);
    m_probe.setSingleShot(true);
    connect(&m_probe, &QTimer::timeout, this, &Outbox::probeDue);
    connect(&m_api, &ApiClient::answered, this, [this] {
        m_appState.setServerAway(false);
        m_pauseMs = firstPauseMs;
        m_probe.stop();
        if (!m_answeredSince.isValid())
            m_answeredSince.start();
        // After the answer's own handling: the screen that asked comes first.
        QTimer::singleShot(0, this, &Outbox::resume);
    });
    connect(&m_api, &ApiClient::unanswered, this, &Outbox::serverAway);
    // Once the window has taken up the saved session and its token.
    if (start == Start::Soon)
        QTimer::singleShot(0, this, &Outbox::start);
}

Outbox::~Outbox() = default;

OrderJournal& Outbox::openedJournal() const
{
    if (!m_journal) {
        m_journal = std::make_unique<OrderJournal>(m_journalFile);
        if (!m_journal->isOpen())
            qCWarning(lcOutbox).noquote()
                << "The order journal" << m_journalFile << "could not be opened:" << m_journal->error()
                << "- orders are sent without being kept";
    }
    return *m_journal;
}

void Outbox::start()
{
    if (m_started)
        return;
    m_started = true;
    resume();
}

QString Outbox::defaultJournalFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("outbox.sqlite"));
}

// Worked out afresh on each call, so a change of user takes effect at the next one. Without a
// saved user, or with one lacking a shop or an id, there is no session and the queue stands still.
std::optional<Outbox::Session> Outbox::session() const
{
    const UserState state(m_preferences);
    const std::optional<User> user = state.getUser();
    if (!user || !user->shop || !user->id)
        return std::nullopt;
    // The requests carry the client's token: it must be this session's.
    if (m_api.token() != state.token())
        return std::nullopt;
    return Session{*user->shop, *user->id};
}

bool Outbox::belongsToSession(const QueuedOrder& order) const
{
    const std::optional<Session> now = session();
    return now && now->shop == order.shop && now->userId == order.userId;
}

QList<QueuedOrder> Outbox::orders() const
{
    const std::optional<Session> now = session();
    if (!now)
        return {};
    QList<QueuedOrder> mine;
    for (const QueuedOrder& order : openedJournal().orders(now->shop)) {
        if (order.userId == now->userId && !m_cashAtScreen.contains(order.ref))
            mine.append(order);
    }
    return mine;
}

void Outbox::cashTaken(const QString& ref)
{
    if (!m_cashAtScreen.remove(ref))
        return;
    const std::optional<QueuedOrder> kept = openedJournal().find(ref);
    if (kept && kept->step == QueuedOrder::Step::Cash)
        openedJournal().remove(ref);
    noteChange();
}

void Outbox::cashLeft(const QString& ref)
{
    if (!m_cashAtScreen.remove(ref))
        return;
    qCInfo(lcOutbox).noquote() << "Order" << ref << "left with its cash to record";
    noteChange();
    pump();
}

int Outbox::waiting() const
{
    const std::optional<Session> now = session();
    return now ? openedJournal().count(now->shop, now->userId) : 0;
}

void Outbox::refreshCount()
{
    m_appState.setWaitingOrders(waiting());
    m_appState.setRecordedOrders(int(recorded().size()));
}

void Outbox::noteChange()
{
    refreshCount();
    Q_EMIT changed();
}

bool Outbox::submit(QueuedOrder order, const QObject* context, Taken taken)
{
    order.state = QueuedOrder::State::Queued;
    order.step = QueuedOrder::Step::Order;
    order.lastError.clear();
    if (!order.created.isValid())
        order.created = QDateTime::currentDateTimeUtc();
    const bool kept = openedJournal().add(order);
    if (!kept)
        qCWarning(lcOutbox).noquote() << "Order" << order.ref << "not kept:" << openedJournal().error();
    noteChange();
    if (kept)
        Q_EMIT journaled(order.ref);
    m_sending.insert(order.ref);
    ++order.attempts;
    m_api.send(orderRequest(order), this,
               [this, order, guard = QPointer<const QObject>(context), guarded = context != nullptr,
                taken](const Answer& answer) {
                   m_sending.remove(order.ref);
                   Q_EMIT answerArrived(order.ref, answer.failed ? 0 : answer.status, answer.body);
                   // The screen's notice first; the journal follows in the same turn of the event loop.
                   const bool screenTook = (!guarded || guard) && taken(answer);
                   decideOrder(order, answer, !screenTook);
               });
    return kept;
}

void Outbox::sendNow(const QString& ref)
{
    std::optional<QueuedOrder> order = openedJournal().find(ref);
    if (!order || !belongsToSession(*order) || m_sending.contains(ref))
        return;
    m_held.remove(ref);
    order->state = QueuedOrder::State::Queued;
    openedJournal().update(*order);
    send(*order, true);
}

void Outbox::hold(const QString& ref)
{
    m_held.insert(ref);
}

void Outbox::release(const QString& ref)
{
    if (m_held.remove(ref))
        pump();
}

bool Outbox::discard(const QString& ref)
{
    m_held.remove(ref);
    if (!openedJournal().find(ref))
        return false;
    const bool removed = openedJournal().remove(ref);
    if (removed)
        qCInfo(lcOutbox).noquote() << "Order" << ref << "discarded at the desk";
    noteChange();
    return removed;
}

void Outbox::resume()
{
    if (!m_started)
        return;
    // The session may be another one now: the count is the signed-in desk's.
    refreshCount();
    pump();
}

void Outbox::retryDue()
{
    // When this is called before the pause has ended, the timer is still running and would fire
    // once more for the same retry.
    m_retry.stop();
    pump();
}

void Outbox::pump()
{
    if (m_pumping)
        return;
    for (const QueuedOrder& order : orders()) {
        if (order.state != QueuedOrder::State::Queued || m_sending.contains(order.ref) || m_held.contains(order.ref))
            continue;
        m_retry.stop();
        send(order, true);
        return;
    }
}

void Outbox::send(QueuedOrder order, bool fromQueue)
{
    m_sending.insert(order.ref);
    m_pumping = fromQueue || m_pumping;
    ++order.attempts;
    const QueuedOrder::Step step = order.step;
    // The verification and the cash go out under the order's user, as the desk's own do.
    const Request request =
        step == QueuedOrder::Step::Verify
            ? endpoints::verifyPayment(order.shop, order.mpesaCode, order.userId, order.ref)
        : step == QueuedOrder::Step::Cash
            ? endpoints::recordCash(order.shop, order.ref, QLocale::c().toDouble(order.cash.value_or(QString())),
                                    order.userId, order.cashKey)
            : orderRequest(order);
    m_api.send(request, this, [this, order, step, fromQueue](const Answer& answer) {
        m_sending.remove(order.ref);
        if (fromQueue)
            m_pumping = false;
        Q_EMIT answerArrived(order.ref, answer.failed ? 0 : answer.status, answer.body);
        if (step == QueuedOrder::Step::Verify)
            decideVerification(order, answer);
        else if (step == QueuedOrder::Step::Cash)
            decideCash(order, answer);
        else
            decideOrder(order, answer, fromQueue);
        // Orders recorded before this one wait for it to be told of.
        announceRecorded();
    });
}

void Outbox::decideOrder(QueuedOrder order, const Answer& answer, bool fromQueue)
{
    if (undecided(answer) || sessionEnded(answer)) {
        unanswered(order, sessionEnded(answer) ? waitsForSignIn : undecidedReason(answer));
        return;
    }
    const CodeAnswer code = readCheckedCode(answer);
    if (code.kind == CodeAnswer::Kind::Code && code.code == 201) {
        // A screen that sent it handles its code itself; a queued one has it verified here.
        if (fromQueue && order.mpesaCode) {
            takeNextStep(order, QueuedOrder::Step::Verify, "its code is verified next");
            return;
        }
        if (fromQueue && order.cash) {
            takeNextStep(order, QueuedOrder::Step::Cash, "its cash is recorded next");
            return;
        }
        // The screen records the cash itself; the order stays journalled with its cash until the
        // screen has dealt with it, so that a desk closed meanwhile still records it.
        if (!fromQueue && order.cash) {
            order.step = QueuedOrder::Step::Cash;
            order.lastError.clear();
            openedJournal().update(order);
            m_cashAtScreen.insert(order.ref);
            qCInfo(lcOutbox).noquote() << "Order" << order.ref << "recorded; the desk records its cash";
            noteChange();
            pump();
            return;
        }
        openedJournal().remove(order.ref);
        qCInfo(lcOutbox).noquote() << "Order" << order.ref << "recorded";
        noteChange();
        if (fromQueue) {
            keepRecorded(order);
            Q_EMIT sent(order);
        }
        pump();
        return;
    }
    needsAttention(order, orderRefusal(code), fromQueue);
}

void Outbox::takeNextStep(QueuedOrder order, QueuedOrder::Step step, const char* what)
{
    order.step = step;
    order.lastError.clear();
    openedJournal().update(order);
    qCInfo(lcOutbox).noquote() << "Order" << order.ref << "recorded;" << what;
    noteChange();
    send(order, true);
}

void Outbox::finishQueued(const QueuedOrder& order, const char* what)
{
    openedJournal().remove(order.ref);
    qCInfo(lcOutbox).noquote() << "Order" << order.ref << what;
    noteChange();
    keepRecorded(order);
    Q_EMIT sent(order);
    pump();
}

void Outbox::decideCash(QueuedOrder order, const Answer& answer)
{
    if (undecided(answer) || sessionEnded(answer)) {
        unanswered(order, sessionEnded(answer) ? waitsForSignIn : undecidedReason(answer));
        return;
    }
    const PaymentReply reply = readPaymentReply(answer);
    // Recorded now or before under the same key, or the order was paid in full already: either
    // way nothing of this cash is left to record.
    if (reply.code.kind == CodeAnswer::Kind::Code && (reply.code.code == 201 || reply.code.code == 403)) {
        finishQueued(order, reply.code.code == 201 ? "paid with its cash" : "paid already; its cash not recorded");
        return;
    }
    const QString amount = formatAmount(order.cash.value_or(QString()), kesPrefix);
    const QString why = reply.code.kind == CodeAnswer::Kind::Code && reply.code.code == 405
                            ? QStringLiteral("the server does not know the order")
                        : reply.code.kind == CodeAnswer::Kind::Code
                            ? QStringLiteral("the server answered %1").arg(reply.code.code)
                            : QStringLiteral("the server's answer was not understood");
    needsAttention(order, QStringLiteral("Order recorded, cash of %1 not recorded: %2").arg(amount, why), true);
}

void Outbox::decideVerification(QueuedOrder order, const Answer& answer)
{
    if (undecided(answer) || sessionEnded(answer)) {
        unanswered(order, sessionEnded(answer) ? waitsForSignIn : undecidedReason(answer));
        return;
    }
    const CodeAnswer code = readCheckedCode(answer);
    if (code.kind == CodeAnswer::Kind::Code && code.code == 201) {
        if (order.cash) {
            takeNextStep(order, QueuedOrder::Step::Cash, "its code verified; its cash is recorded next");
            return;
        }
        finishQueued(order, "paid with its code");
        return;
    }
    needsAttention(order, codeRefusal(order.mpesaCode.value_or(QString()), code), true);
}

void Outbox::unanswered(QueuedOrder order, const QString& error)
{
    order.state = QueuedOrder::State::Queued;
    order.lastError = error;
    // Discarded meanwhile: nothing to keep.
    if (!openedJournal().find(order.ref))
        return;
    openedJournal().update(order);
    qCInfo(lcOutbox).noquote() << "Order" << order.ref << "stays queued:" << error;
    noteChange();
    planRetry();
}

void Outbox::needsAttention(QueuedOrder order, const QString& error, bool fromQueue)
{
    order.state = QueuedOrder::State::NeedsAttention;
    order.lastError = error;
    if (!openedJournal().find(order.ref))
        return;
    openedJournal().update(order);
    qCInfo(lcOutbox).noquote() << "Order" << order.ref << "needs attention:" << error;
    noteChange();
    // A screen that sent the order has shown the refusal already.
    if (fromQueue)
        Q_EMIT refused(order);
    pump();
}

// A running timer is left alone, so several failures within one pause lengthen it only once. The
// pauses are 1, 2, 4, 8, 16 and 32 seconds, then 60, because 64 is over the limit.
void Outbox::planRetry()
{
    if (m_retry.isActive())
        return;
    m_retry.start(m_pauseMs);
    m_pauseMs = qMin(m_pauseMs * 2, longestPauseMs);
}

void Outbox::serverAway()
{
    // A server that answers one request and fails the next is not asked more often for it: the
    // checks start again from the shortest pause only after it has answered for a while.
    if (m_answeredSince.isValid() && m_answeredSince.elapsed() > longestPauseMs)
        m_probePauseMs = firstProbeMs;
    m_answeredSince.invalidate();
    m_appState.setServerAway(true);
    if (!m_probe.isActive())
        m_probe.start(m_probePauseMs);
}

void Outbox::probeDue()
{
    m_probe.stop();
    if (!m_appState.serverAway())
        return;
    m_probePauseMs = qMin(m_probePauseMs * 2, longestPauseMs);
    const std::optional<Session> now = session();
    // Orders on their way, or a retry planned, ask the server already; without a session there
    // is no shop to ask about, and the next request of the sign-in tells.
    if (!now || !m_sending.isEmpty() || m_retry.isActive()) {
        if (now)
            m_probe.start(m_probePauseMs);
        return;
    }
    // The store list is short and every role may ask for it. Any answer clears the flag (see the
    // client's answered()); none keeps it up and plans the next check.
    m_api.send(endpoints::fetchShops(now->shop), this, [](const Answer&) {});
}

QString Outbox::Recorded::name() const
{
    return number.isEmpty() ? QStringLiteral("reference %1").arg(order.ref.left(8)) : number;
}

QList<Outbox::Recorded> Outbox::recorded() const
{
    QList<Recorded> mine;
    for (const Recorded& entry : m_recorded) {
        if (belongsToSession(entry.order))
            mine.append(entry);
    }
    return mine;
}

void Outbox::dismissRecorded(const QString& ref)
{
    const qsizetype removed = m_recorded.removeIf([&ref](const Recorded& entry) { return entry.order.ref == ref; });
    if (removed > 0)
        noteChange();
}

void Outbox::keepRecorded(const QueuedOrder& order)
{
    m_recorded.append({order, QString()});
    m_unannounced.append(order.ref);
    ++m_lookups;
    m_api.send(endpoints::orderByRef(order.shop, order.ref), this, [this, ref = order.ref](const Answer& answer) {
        --m_lookups;
        const RecordAnswer<Order> found = readRecord<Order>(answer, orderByRefRecord);
        if (found.kind == RecordAnswer<Order>::Kind::Record && found.record->order) {
            for (Recorded& entry : m_recorded) {
                if (entry.order.ref == ref)
                    entry.number = *found.record->order;
            }
            Q_EMIT changed();
        }
        announceRecorded();
    });
}

void Outbox::announceRecorded()
{
    // The next order of the queue may be on its way: it is told of with these.
    if (m_lookups > 0 || !m_sending.isEmpty() || m_unannounced.isEmpty())
        return;
    QStringList names;
    for (const QString& ref : std::as_const(m_unannounced)) {
        for (const Recorded& entry : std::as_const(m_recorded)) {
            if (entry.order.ref == ref)
                names.append(entry.name());
        }
    }
    m_unannounced.clear();
    if (!names.isEmpty())
        Q_EMIT recordedFromQueue(names);
}
