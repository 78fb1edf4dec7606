/*
 * Takes payment for an order the server has already recorded, by M-Pesa code, cash or both, and
 * ends by emitting finished(). Work enters through start() or askForPayment(), and money is sent
 * by two requests, verifyTransaction() and recordCash(). Their answers lead to paid() when the
 * order is covered, to showDue() when part is owing, or to a message in the dialog. openDialog()
 * builds that dialog once and reuses it while it exists, and its buttons lead back to the same two
 * requests or to leave(). Cash journalled with the order is reported to the outbox once, whichever
 * path ends first.
 */
#include "desk/recorded_order_payment.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/outbox.h"
#include "controls/confirm_dialog.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_request_panel.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/loading_dialog.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {

// The pause between recording an order and verifying its code.
constexpr int verifyDelayMs = 150;

// For a code the server decided against. The reason goes into the middle of a sentence, so it is
// passed without a capital or a full stop. Both texts are filled in by one arg() call, so a
// percent sign inside either is not taken for a placeholder.
QString refused(const QString& code, const QString& reason)
{
    return QStringLiteral("The order is recorded, but the M-Pesa code %1 was refused: %2.").arg(code, reason);
}

// For a code whose fate is unknown: no readable answer came, or one with a number that
// verifyTransaction() has no case for. The wording leaves open that the code may still be good.
QString notVerified(const QString& code, const QString& reason)
{
    return QStringLiteral("The order is recorded, but the M-Pesa code %1 could not be verified: %2.").arg(code, reason);
}

// Shared by verifyTransaction() and findRefusalReason(), which can both learn that the amount is
// too small.
QString belowTotal(const QString& code, double total)
{
    return refused(code, QStringLiteral("the amount paid is below the total due of ") +
                             formatAmount(decimalText(total), kesPrefix));
}

QString cashNotRecorded(const QString& reason)
{
    return QStringLiteral("The order is recorded, but the cash was not: %1.").arg(reason);
}

// Why a request got no usable answer, in words.
QString failureReason(const CodeAnswer& answer)
{
    // Callers handle the numbers they know first or replace this text afterwards, so the Code case
    // words the remaining numbers. Failed leaves the switch and shares the last return, which also
    // gives the function a result on every path.
    switch (answer.kind) {
    case CodeAnswer::Kind::Code:
        return QStringLiteral("the payment server answered %1, which this desk does not know").arg(answer.code);
    case CodeAnswer::Kind::NotANumber:
        return QStringLiteral("the payment server's answer was not understood");
    case CodeAnswer::Kind::HttpStatus:
        return QStringLiteral("the payment server failed (HTTP status %1)").arg(answer.status);
    case CodeAnswer::Kind::Failed:
        break;
    }
    return QStringLiteral("the payment server did not answer");
}

} // namespace

RecordedOrderPayment::RecordedOrderPayment(AppContext& context, const User& user, RecordedOrder order, QWidget* screen)
    : QObject(screen), m_context(context), m_user(user), m_order(std::move(order)), m_screen(screen),
      m_outbox(&context.outbox)
{
    // Both a key and an amount are needed to count as journalled. Filling in m_cashSent as well as
    // the key makes recordCash() treat its first sending of that amount as a repeat: 500
    // journalled under a key goes out under that key, not a new one.
    if (!m_order.cashKey.isEmpty() && m_order.cash) {
        m_cashKey = m_order.cashKey;
        m_cashSent = m_order.cash;
        m_journalledCash = true;
    }
}

RecordedOrderPayment::~RecordedOrderPayment()
{
    // Does nothing when the cash was settled earlier, since the flag is cleared by the first
    // settling.
    settleJournalledCash(true);
}

void RecordedOrderPayment::settleJournalledCash(bool handBack)
{
    // The flag is cleared before anything else is looked at, so a second call returns here and the
    // outbox hears one outcome. paid(), leave() and the destructor can therefore call this without
    // checking what went before.
    if (!std::exchange(m_journalledCash, false) || !m_outbox)
        return;
    if (handBack)
        m_outbox->cashLeft(m_order.ref);
    else
        m_outbox->cashTaken(m_order.ref);
}

ConfirmDialog* RecordedOrderPayment::refusal() const
{
    return m_refusal;
}

void RecordedOrderPayment::start()
{
    // Passing this as the context drops the timer if the object is destroyed during the pause.
    QTimer::singleShot(verifyDelayMs, this, [this] {
        // The code goes first because its answer decides what the cash is for. Until then the cash
        // stays in m_order.cash, and whoever uses it empties that field with std::exchange, so the
        // same cash is not picked up twice. With neither code nor cash there is nothing to send
        // and the order is left as it is.
        if (m_order.code)
            verifyTransaction(*m_order.code);
        else if (const std::optional<double> cash = std::exchange(m_order.cash, std::nullopt))
            recordCash(*cash);
        else
            leave();
    });
}

void RecordedOrderPayment::verifyTransaction(const QString& mpesaCode)
{
    Dialogs::sendWithLoading(
        m_context.api, m_screen,
        endpoints::verifyPayment(m_user.shop, mpesaCode, m_user.id, m_order.ref, endpoints::Amounts::Asked), this,
        [this, mpesaCode](const Answer& a) {
            const PaymentReply reply = readPaymentReply(a);
            const CodeAnswer& answer = reply.code;
            // Without a number from the server nothing is known about the code, so it is reported
            // as not verified rather than refused. The dialog keeps it in the field, ready to be
            // sent again.
            if (answer.kind != CodeAnswer::Kind::Code) {
                showRefusal(mpesaCode, notVerified(mpesaCode, failureReason(answer)));
                return;
            }
            switch (answer.code) {
            case 201:
                // Set before the branches because paid() and showRefusal() choose their words by
                // it. A later code that is refused does not clear it, so finished() still gives
                // the code that paid part.
                m_paidWith = mpesaCode;
                // A server that predates part payments links only a code that covers the total.
                if (reply.amounts && !reply.amounts->coversOrder()) {
                    // The cash handed over with the code pays the rest.
                    if (const std::optional<double> cash = std::exchange(m_order.cash, std::nullopt))
                        recordCash(*cash);
                    else
                        showDue(*reply.amounts);
                } else {
                    // Reached when the figures cover the order or when the answer has none. Cash
                    // still waiting in m_order.cash is not sent from here; if it was journalled,
                    // paid() hands it back to the outbox.
                    paid(reply.amounts);
                }
                return;
            case 202:
                showRefusal(mpesaCode, belowTotal(mpesaCode, m_order.total));
                return;
            case 402:
                showRefusal(mpesaCode, refused(mpesaCode, QStringLiteral("it has already been used")));
                return;
            // m_paidWith is left alone here, so finished() does not give this code as the one that
            // paid. Without figures there is no proof that the order is covered, and the answer is
            // reported like an unknown number.
            case 403:
                // Another payment covered the order first; this code stays free.
                if (reply.amounts) {
                    paid(reply.amounts);
                    return;
                }
                break;
            // This number does not tell an unknown code from a used one, so a second request asks,
            // and the dialog waits for its answer.
            case 500:
                findRefusalReason(mpesaCode);
                return;
            default:
                break;
            }
            showRefusal(mpesaCode, notVerified(mpesaCode, failureReason(answer)));
        });
}

void RecordedOrderPayment::recordCash(double received)
{
    // The key marks one handing over. If 500 gets no answer and 500 is recorded again, the key is
    // kept; 450 instead is a different handing over and gets a new key. An empty m_cashSent
    // compares unequal to every amount, so the first cash also gets a key.
    if (m_cashKey.isEmpty() || m_cashSent != received) {
        m_cashKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_cashSent = received;
    }
    Dialogs::sendWithLoading(
        m_context.api, m_screen, endpoints::recordCash(m_user.shop, m_order.ref, received, m_user.id, m_cashKey), this,
        [this](const Answer& a) {
            const PaymentReply reply = readPaymentReply(a);
            const CodeAnswer& answer = reply.code;
            QString reason = failureReason(answer);
            // An answer decides this handing over; without one it may have been recorded, and the
            // same cash is sent again with the same key.
            if (answer.kind == CodeAnswer::Kind::Code) {
                // Any number counts as a decision, a refusal included. Forgetting the key lets a
                // second 500 handed over later count as new cash, and the outbox is told that this
                // cash needs no more sending.
                m_cashKey.clear();
                m_cashSent.reset();
                settleJournalledCash(false);
            }
            // Both numbers are judged by the figures alone: 403 with figures is not shown as a
            // failure, since what matters to the desk is whether anything is still owed.
            if (answer.kind == CodeAnswer::Kind::Code && reply.amounts && (answer.code == 201 || answer.code == 403)) {
                if (reply.amounts->coversOrder())
                    paid(reply.amounts);
                else
                    showDue(*reply.amounts);
                return;
            }
            // These two numbers have a meaning of their own for cash, so they replace the general
            // wording that failureReason() gave.
            if (answer.kind == CodeAnswer::Kind::Code && answer.code == 405)
                reason = QStringLiteral("the server does not know this order");
            else if (answer.kind == CodeAnswer::Kind::Code && answer.code == 500)
                reason = QStringLiteral("the server refused the amount");
            // Cash journalled with its order and not decided on: the outbox sends it again, with
            // its key, until the server decides.
            if (answer.kind != CodeAnswer::Kind::Code && m_journalledCash) {
                // m_cashKey and m_cashSent are kept, so if the same amount is recorded again from
                // the dialog it carries the key the outbox also uses.
                settleJournalledCash(true);
                // No message label means that no dialog was opened, so nobody is being asked
                // anything: a notice is enough and the payment ends here. With a dialog, the
                // reason is written into it below and the person decides.
                if (!m_message) {
                    if (m_screen)
                        Toast::show(m_screen,
                                    QStringLiteral("The order is recorded; its cash is recorded as soon as the server "
                                                   "answers (%1)")
                                        .arg(reason),
                                    palette::blue, Toast::Length::Long);
                    Q_EMIT finished(m_paidWith);
                    return;
                }
            }
            if (m_message)
                m_message->setText(cashNotRecorded(reason));
        });
}

void RecordedOrderPayment::findRefusalReason(const QString& mpesaCode)
{
    // Asks about the code against the whole order total. The numbers mean other things here than
    // in verifyTransaction(): a used code is 403 here and 402 there.
    m_context.api.send(endpoints::swalletCodes(mpesaCode, m_user.shop, m_order.total), this,
                       [this, mpesaCode](const Answer& a) {
                           const CodeAnswer answer = readCheckedCode(a);
                           // Stands when the check itself fails or answers with another number, so
                           // the dialog opens in every case, if with a less exact reason.
                           QString message = refused(mpesaCode, QStringLiteral("it is unknown or already used"));
                           if (answer.kind == CodeAnswer::Kind::Code && answer.code == 500)
                               message = refused(mpesaCode, QStringLiteral("the payment server does not know it"));
                           else if (answer.kind == CodeAnswer::Kind::Code && answer.code == 403)
                               message = refused(mpesaCode, QStringLiteral("it has already been used"));
                           else if (answer.kind == CodeAnswer::Kind::Code && answer.code == 202)
                               message = belowTotal(mpesaCode, m_order.total);
                           showRefusal(mpesaCode, message);
                       });
}

void RecordedOrderPayment::askForPayment(const QString& number, double due)
{
    // Set before openDialog(), which adds the payment request panel only when the amount due is
    // known. Rounding matters because 19.99 * 100 comes out just under 1999 in a double, and
    // cutting it off would lose a cent.
    m_dueCents = qint64(std::llround(due * 100));
    // A total above the due means part has been paid: 400 due of 1000 offers to leave the rest
    // due, 1000 due of 1000 to leave the order unpaid.
    openDialog(QStringLiteral("Payment of order %1").arg(number),
               m_order.total > due ? QStringLiteral("Leave the rest due") : QStringLiteral("Leave unpaid"),
               QStringLiteral("Pay with this code"));
    const QString dueText = formatAmount(decimalText(due), kesPrefix);
    m_message->setText(m_order.total > due
                           ? QStringLiteral("%1 still due of %2. Take it in cash or with an M-Pesa code.")
                                 .arg(dueText, formatAmount(decimalText(m_order.total), kesPrefix))
                           : QStringLiteral("%1 due. Take it in cash or with an M-Pesa code.").arg(dueText));
    // A new amount due does not touch the cash field, so its textChanged signal would not bring
    // the change line up to date.
    showChange();
    m_cashField->lineEdit()->setFocus();
}

void RecordedOrderPayment::showChange()
{
    if (!m_change)
        return;
    bool ok = false;
    // The C locale reads a point as the decimal sign whatever the system's language, matching the
    // validator on the field.
    const double received = QLocale::c().toDouble(m_cashField->lineEdit()->text().trimmed(), &ok);
    // After a refusal the amount due may be unknown, and then no change can be worked out. This
    // test also guards the use of m_dueCents below.
    if (!m_dueCents || !ok || received <= 0) {
        m_change->hide();
        return;
    }
    // The sum is done in whole cents to keep rounding errors out. With 850 due, 1000 received
    // leaves 15000 cents, shown as 150 to give back; 500 received leaves -35000, shown as 350
    // still due. An exact payment shows zero change.
    const qint64 receivedCents = qint64(std::llround(received * 100));
    const qint64 difference = receivedCents - *m_dueCents;
    const QString amount = formatAmount(decimalText(double(std::abs(difference)) / 100), kesPrefix);
    m_change->setText(difference >= 0 ? QStringLiteral("Change to give: %1").arg(amount)
                                      : QStringLiteral("%1 would still be due").arg(amount));
    m_change->show();
}

void RecordedOrderPayment::openDialog(const QString& title, const QString& leaveText, const QString& codeText)
{
    const QString confirmText = codeText.isEmpty() ? QStringLiteral("Try another code") : codeText;
    // While the dialog exists just its title and buttons change, so typed text stays and the
    // signals are not connected twice. The title label is found by its object name and used at
    // once, so ConfirmDialog has to keep that name.
    if (m_refusal) {
        m_refusal->findChild<QLabel*>(QStringLiteral("confirmDialogTitle"))->setText(title);
        m_refusal->setButtonTexts(confirmText, leaveText);
        return;
    }
    m_refusal =
        new ConfirmDialog(m_screen->window(), m_context.appState.darkMode(), title, ConfirmDialog::Entrance::SlideDown);
    m_refusal->setObjectName(QStringLiteral("paymentRefusedDialog"));
    // Leaving the order unpaid is a choice made with its button, never by Escape.
    m_refusal->setAnswerRequired(true);
    auto* body = new QWidget;
    m_message = new QLabel(body);
    m_message->setObjectName(QStringLiteral("paymentRefusedMessage"));
    m_message->setWordWrap(true);
    m_codeField = new TextField(QStringLiteral("M-Pesa Code"), QString(), QStringLiteral("receipt"), body);
    QLineEdit* edit = m_codeField->lineEdit();
    edit->setObjectName(QStringLiteral("anotherCodeField"));
    edit->setMaxLength(mpesaCode::length);
    edit->setValidator(new UpperCaseTextFormatter(edit));
    m_cashField = new TextField(QStringLiteral("Cash received (KES)"), QString(), QStringLiteral("payments"), body);
    QLineEdit* cash = m_cashField->lineEdit();
    cash->setObjectName(QStringLiteral("cashReceivedField"));
    // The validator keeps out a third decimal, but it lets unfinished text such as a lone 0 stand,
    // so payInCash() checks the amount again.
    auto* amounts = new QDoubleValidator(0.01, 99999999.99, 2, cash);
    // Keeps out exponent forms such as 1e5, which the default notation would accept.
    amounts->setNotation(QDoubleValidator::StandardNotation);
    amounts->setLocale(QLocale::c());
    cash->setValidator(amounts);
    m_change = new QLabel(body);
    m_change->setObjectName(QStringLiteral("cashChangeText"));
    m_change->hide();
    // textChanged also fires when code sets or clears the field, so the cash filled in by
    // showRefusal() and the clearing in showDue() update the change line too.
    connect(cash, &QLineEdit::textChanged, this, &RecordedOrderPayment::showChange);
    const bool dark = m_context.appState.darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(0x4A, 0xC8, 0xEA) : QColor::fromRgba(theme::primary);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(text.name()));
    m_change->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(text.name()));
    m_codeField->setColours(text, accent);
    m_cashField->setColours(text, accent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_message);
    layout->addWidget(m_codeField);
    layout->addWidget(m_cashField);
    layout->addWidget(m_change);
    // From the orders list, the order's amount due may be asked for on the client's phone too; the
    // panel stays hidden where the company offers no such request.
    if (!codeText.isEmpty() && m_dueCents) {
        auto* request = m_request =
            new PaymentRequestPanel(m_context, m_user.shop.value_or(QString()), m_user.name.value_or(QString()), body,
                                    PaymentRequestPanel::RecordedOrderDue{m_order.ref, double(*m_dueCents) / 100});
        connect(request, &PaymentRequestPanel::paid, this, [this](const QString& receipt) {
            // The receipt is stored first because paid() reads it for its notice and for
            // finished(). The panel gives no figures, so no change is announced.
            m_paidWith = receipt;
            paid(std::nullopt);
        });
        connect(request, &PaymentRequestPanel::typeCodeInstead, this, [this] { m_codeField->lineEdit()->setFocus(); });
        layout->addWidget(request);
    }
    m_refusal->setBody(body);
    m_refusal->setBoxWidth(m_request ? 600 : 520);
    m_refusal->setButtonTexts(confirmText, leaveText);
    QPushButton* cashButton = m_refusal->addButton(QStringLiteral("Paid in cash"));
    cashButton->setObjectName(QStringLiteral("paidInCashButton"));
    connect(cashButton, &QPushButton::clicked, this, &RecordedOrderPayment::payInCash);
    connect(m_refusal, &ConfirmDialog::confirmed, this, &RecordedOrderPayment::tryAnotherCode);
    // Closing through accept(), as paid() does, does not emit rejected, so leave() does not run as
    // well and finished() is not emitted twice.
    connect(m_refusal, &QDialog::rejected, this, &RecordedOrderPayment::leave);
    // open() returns at once, which lets the callers fill in the message and the fields
    // afterwards.
    m_refusal->open();
}

void RecordedOrderPayment::showRefusal(const QString& mpesaCode, const QString& message)
{
    if (!m_screen)
        return;
    openDialog(m_paidWith ? QStringLiteral("Order recorded, partly paid")
                          : QStringLiteral("Order recorded, payment not verified"),
               m_paidWith ? QStringLiteral("Leave the rest due") : QStringLiteral("Leave unpaid"));
    m_message->setText(message);
    // The code is put back selected: it can be corrected, sent again unchanged after a failed
    // request, or replaced by simply typing.
    m_codeField->lineEdit()->setText(mpesaCode);
    m_codeField->lineEdit()->selectAll();
    // Cash handed over with the refused code is still there to record, by the person now.
    if (const std::optional<double> cash = std::exchange(m_order.cash, std::nullopt)) {
        m_cashField->lineEdit()->setText(decimalText(*cash));
        // The person now decides about this cash, so the outbox must not send it too. If the same
        // amount is then recorded, recordCash() still uses the journalled key.
        settleJournalledCash(false);
    }
}

void RecordedOrderPayment::showDue(const PaymentAnswer& figures)
{
    if (!m_screen)
        return;
    // Updated before the fields are cleared, so the next cash typed is compared with what is owed
    // now. An open request panel gets the new amount too, or it would go on asking for the old
    // one.
    m_dueCents = figures.dueCents;
    if (m_request && m_dueCents)
        m_request->setAmountDue(double(*m_dueCents) / 100);
    openDialog(QStringLiteral("Order recorded, partly paid"), QStringLiteral("Leave the rest due"));
    m_message->setText(paymentFiguresText(figures) + QStringLiteral(". Take the rest with another code or in cash."));
    // This code or cash has been counted already; leaving it in the fields would invite sending it
    // a second time.
    m_codeField->lineEdit()->clear();
    m_cashField->lineEdit()->clear();
    m_codeField->lineEdit()->setFocus();
}

void RecordedOrderPayment::tryAnotherCode()
{
    const QString code = m_codeField->lineEdit()->text();
    // The field's length limit stops longer codes but not shorter ones, which are turned away here
    // without asking the server.
    if (code.size() != mpesaCode::length) {
        Toast::show(m_screen, QStringLiteral("INVALID"), palette::red, Toast::Length::Long);
        return;
    }
    verifyTransaction(code);
}

void RecordedOrderPayment::payInCash()
{
    bool ok = false;
    const double received = QLocale::c().toDouble(m_cashField->lineEdit()->text().trimmed(), &ok);
    // Empty text fails the conversion and a lone 0 fails the second test. The amount is not capped
    // at what is due: 1000 typed for 850 due is sent as 1000.
    if (!ok || received <= 0) {
        Toast::show(m_screen, QStringLiteral("Type the cash received"), palette::red, Toast::Length::Long);
        m_cashField->lineEdit()->setFocus();
        return;
    }
    recordCash(received);
}

void RecordedOrderPayment::paid(const std::optional<PaymentAnswer>& figures)
{
    if (m_refusal)
        m_refusal->accept();
    const QString said = figures ? paymentFiguresText(*figures) : QString();
    if (m_screen) {
        // The full figures are shown when there is change, because the desk has to hand it back.
        // Otherwise a short notice does, chosen by whether a code has paid any part.
        const bool change = figures && figures->changeCents.value_or(0) > 0;
        Toast::show(m_screen,
                    change       ? said
                    : m_paidWith ? QStringLiteral("Payment verified")
                                 : QStringLiteral("Payment recorded"),
                    palette::green, Toast::Length::Long);
    }
    // Still has something to do when a code covered the order and the journalled cash was not sent
    // from here.
    settleJournalledCash(true);
    Q_EMIT finished(m_paidWith);
}

// Reached from the dialog's leave button and from start() when there is nothing to send. A code
// that paid part is still passed on.
void RecordedOrderPayment::leave()
{
    settleJournalledCash(true);
    Q_EMIT finished(m_paidWith);
}
