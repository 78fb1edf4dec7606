/*
 * Sends the M-Pesa prompt for one order and follows it until it is paid or has failed. The order
 * is the cart's, or a recorded one if the panel was given one, and ref and amountAsked choose
 * between them. Answers to send and to ask both end in apply, which reads the server's state,
 * starts or stops the two timers, and shows the text through showWaiting or showEnded. The server
 * holds the request, so the constructor's first ask can pick up one that is already waiting. The
 * signals offered, paid and typeCodeInstead leave the next step to the widget that holds the
 * panel.
 */
#include "desk/payment_request_panel.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/toast.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/colors.h"
#include "utils/theme.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int pollMs = 2000;

// The object in a usable answer. A failed call, a status other than 200, and a body that is not a
// JSON object all give an empty object, which send and ask take as no answer.
QJsonObject objectOf(const Answer& answer)
{
    if (answer.failed || answer.status != 200)
        return {};
    return QJsonDocument::fromJson(answer.body.toUtf8()).object();
}

// What the sheet says when a request to send the prompt got no usable answer. The server answers
// a second press with the request already open, so sending again never prompts the client twice.
QString notSentText(const Answer& answer)
{
    const QString again = QStringLiteral(" Send again in a moment (the client is never asked twice for one order), "
                                         "or type the code instead.");
    // A failed answer that was too large is left to the tests below, because the server did
    // answer: with status 200 it ends in the text about an answer that could not be read.
    if (answer.failed && !answer.tooLarge)
        return QStringLiteral("The server did not answer, so the request may not have gone.") + again;
    if (answer.status != 200)
        return QStringLiteral("The server could not take the request (error %1).").arg(answer.status) + again;
    return QStringLiteral("The server's answer could not be read, so the request may not have gone.") + again;
}

// "2547XXXXXXXX" or "+2547XXXXXXXX" as a Kenyan reads it, "07XXXXXXXX"; any other text as it is.
QString localPhone(const QString& phone)
{
    QString digits = phone.trimmed();
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    // The length is tested first, so that reading the fourth digit stays in range. "+254712345678"
    // loses its plus, has 12 characters with 7 in fourth place, and becomes "0" + "712345678". A
    // number with spaces inside is not 12 characters long and comes back only trimmed.
    if (digits.size() == 12 && digits.startsWith(u"254") && (digits[3] == u'7' || digits[3] == u'1'))
        return QStringLiteral("0") + digits.mid(3);
    return phone.trimmed();
}

// What a request that ended unpaid says, by its state.
QString endedText(const QString& state, const QString& reason)
{
    if (state == u"cancelled")
        return QStringLiteral("The client cancelled the payment on the phone.");
    if (state == u"wrong_pin")
        return QStringLiteral("The M-Pesa PIN was wrong, so nothing was paid.");
    if (state == u"unreachable")
        return QStringLiteral("The client's phone could not be reached. Is it on, with signal?");
    if (state == u"expired")
        return QStringLiteral("The request expired before the client entered the PIN.");
    if (state == u"insufficient_funds")
        return QStringLiteral("The client's M-Pesa balance is too low for this payment.");
    if (state == u"busy")
        return QStringLiteral("The client's M-Pesa is busy with another payment. Try again in a minute.");
    if (state == u"not_sent")
        return QStringLiteral("The payment request could not be sent, nothing was charged. ") + reason;
    if (state == u"refused")
        return reason;
    // Also the text for a state not listed above, so a new one from the server still shows its
    // reason.
    return QStringLiteral("The payment did not go through. ") + reason;
}

} // namespace

PaymentRequestPanel::PaymentRequestPanel(AppContext& context, const QString& shop, const QString& companyName,
                                         QWidget* parent, std::optional<RecordedOrderDue> order)
    : QWidget(parent), m_context(context), m_shop(shop), m_companyName(companyName.trimmed()),
      m_phone(new QLineEdit(this)), m_send(new QPushButton(QStringLiteral("Send payment request"), this)),
      m_status(new QLabel(this)), m_again(new QPushButton(QStringLiteral("Send again"), this)),
      m_typeCode(new QPushButton(QStringLiteral("Type the code instead"), this)), m_order(std::move(order))
{
    setObjectName(QStringLiteral("paymentRequestPanel"));
    m_phone->setObjectName(QStringLiteral("requestPhoneField"));
    m_phone->setPlaceholderText(QStringLiteral("Client's M-Pesa phone, 07XX XXX XXX"));
    // Sixteen characters hold "+254 712 345 678" with its spaces.
    m_phone->setMaxLength(16);
    m_send->setObjectName(QStringLiteral("sendPaymentRequestButton"));
    m_status->setObjectName(QStringLiteral("paymentRequestStatus"));
    m_status->setWordWrap(true);
    m_again->setObjectName(QStringLiteral("sendAgainButton"));
    m_typeCode->setObjectName(QStringLiteral("typeCodeInsteadButton"));
    for (QPushButton* button : {m_send, m_again, m_typeCode}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(34);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(m_phone, 1);
    sendRow->addWidget(m_send);
    layout->addLayout(sendRow);
    layout->addWidget(m_status);
    auto* failedRow = new QHBoxLayout;
    failedRow->addWidget(m_again);
    failedRow->addWidget(m_typeCode);
    failedRow->addStretch(1);
    layout->addLayout(failedRow);
    m_status->hide();
    m_again->hide();
    m_typeCode->hide();

    // Two beats: m_poll asks the server, m_tick redraws the waiting time each second between the
    // answers. Neither runs yet; apply starts them when a request is waiting.
    m_poll.setInterval(pollMs);
    m_tick.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &PaymentRequestPanel::ask);
    connect(&m_tick, &QTimer::timeout, this, &PaymentRequestPanel::showWaiting);
    connect(m_send, &QPushButton::clicked, this, &PaymentRequestPanel::send);
    connect(m_phone, &QLineEdit::returnPressed, this, &PaymentRequestPanel::send);
    connect(m_again, &QPushButton::clicked, this, &PaymentRequestPanel::send);
    // The click is passed on as a signal, since the code field belongs to the widget around this
    // panel.
    connect(m_typeCode, &QPushButton::clicked, this, &PaymentRequestPanel::typeCodeInstead);
    connect(&context.appState, &AppState::darkModeChanged, this, &PaymentRequestPanel::applyTheme);
    applyTheme();
    m_send->setToolTip(tr("Send the M-Pesa prompt to the client's phone (Enter)"));

    // Shown once the server says it offers requests; a request already made for this cart shows.
    hide();
    ask();
}

QString PaymentRequestPanel::statusText() const
{
    // Empty as well while the panel or a widget around it is hidden, whatever the label holds.
    return m_status->isVisible() ? m_status->text() : QString();
}

void PaymentRequestPanel::prefillPhone(const QString& phone)
{
    // setText leaves the field unmodified, so a later prefill may replace an earlier one but not
    // what the user typed.
    if (phone.trimmed().isEmpty() || m_phone->isModified())
        return;
    m_phone->setText(localPhone(phone));
}

QString PaymentRequestPanel::phoneText() const
{
    return m_phone->text();
}

void PaymentRequestPanel::focusPhone()
{
    m_phone->setFocus();
}

QString PaymentRequestPanel::amountText(qint64 shillings) const
{
    return QStringLiteral("KES ") + formatAmount(QString::number(shillings), u"");
}

// Both send and ask use this ref, so the status asked for is that of the request sent.
QString PaymentRequestPanel::ref() const
{
    return m_order ? m_order->ref : m_context.appState.orderRef();
}

void PaymentRequestPanel::setAmountDue(double due)
{
    // Nothing happens for a cart, whose total is read afresh at each send. A request already sent
    // keeps its amount in m_askedShillings.
    if (m_order)
        m_order->due = due;
}

// Absent only when the cart has no total; a recorded order always has its amount due.
std::optional<double> PaymentRequestPanel::amountAsked() const
{
    if (m_order)
        return m_order->due;
    return m_context.appState.cartTotal();
}

void PaymentRequestPanel::send()
{
    const std::optional<double> total = amountAsked();
    if (!total || *total <= 0) {
        Toast::show(this, tr("The cart has no total to ask for"), palette::redAccent, Toast::Length::Long);
        return;
    }
    // In cents, so that lines such as 60.80 + 147.80 + 40.40 add up to a whole 249 shillings.
    const qint64 cents = std::llround(*total * 100);
    // A total of 249.50 gives 24950 cents, leaves 50 here and is refused; 249.00 gives 24900 and
    // goes on as 249 shillings.
    if (cents % 100 != 0) {
        showEnded(QStringLiteral("M-Pesa takes whole shillings, and the total has cents. Type the code instead."),
                  false);
        return;
    }
    if (m_phone->text().trimmed().isEmpty()) {
        Toast::show(this, tr("Type the client's M-Pesa phone number first"), palette::redAccent, Toast::Length::Long);
        m_phone->setFocus();
        return;
    }
    // Kept for the waiting text; apply replaces it when the server names the amount of the request
    // it holds.
    m_askedShillings = cents / 100;
    m_send->setEnabled(false);
    m_again->setEnabled(false);
    m_status->setText(QStringLiteral("Sending the payment request to %1\u2026").arg(m_phone->text().trimmed()));
    m_status->show();
    m_context.api.send(endpoints::requestPayment(m_shop, ref(), m_phone->text().trimmed(), double(m_askedShillings)),
                       this, [this](const Answer& answer) {
                           // The buttons come back before the answer is read, because showWaiting
                           // and showEnded then set them to suit the state. Done afterwards, this
                           // would switch Send on again over a waiting request.
                           m_send->setEnabled(true);
                           m_again->setEnabled(true);
                           const QJsonObject request = objectOf(answer);
                           if (request.isEmpty()) {
                               showEnded(notSentText(answer), true);
                               return;
                           }
                           apply(request);
                       });
}

// Called once by the constructor and then by m_poll. Without a usable answer to the first question
// the panel just stays hidden.
void PaymentRequestPanel::ask()
{
    m_context.api.send(endpoints::paymentRequestStatus(m_shop, ref()), this, [this](const Answer& answer) {
        const QJsonObject request = objectOf(answer);
        if (!request.isEmpty()) {
            // Cleared before apply, so that the waiting text it draws no longer says the server is
            // silent.
            m_serverQuiet = false;
            apply(request);
            return;
        }
        // No usable answer while waiting: say so, and ask again at the next beat.
        if (m_poll.isActive() && !m_serverQuiet) {
            m_serverQuiet = true;
            showWaiting();
        }
    });
}

// Turns the server's state into what the panel shows. "waiting" and "receipt_to_follow" keep the
// polling going; the states handled after them stop it.
void PaymentRequestPanel::apply(const QJsonObject& request)
{
    // An answer without "offered" counts as a no, and hides the panel even if it was showing.
    if (!request.value(QStringLiteral("offered")).toBool()) {
        m_poll.stop();
        m_tick.stop();
        hide();
        return;
    }
    // Read before show. isHidden tells of this panel's own hide, not of a hidden parent, so
    // offered is not sent again just because the window was out of sight.
    const bool firstShown = isHidden();
    show();
    const QString state = request.value(QStringLiteral("state")).toString();
    if (request.contains(QStringLiteral("amount")))
        m_askedShillings = request.value(QStringLiteral("amount")).toInteger();
    // A request made earlier went to its own phone, whatever the intake holds now.
    const QString askedPhone = request.value(QStringLiteral("phone")).toString();
    // An empty field takes the server's phone in any state. A filled one is replaced only when a
    // request exists and the user has not typed in the field.
    if (!askedPhone.isEmpty() && (m_phone->text().isEmpty() || (state != u"none" && !m_phone->isModified())))
        m_phone->setText(localPhone(askedPhone));
    // Sent after the phone is filled in, because the payment sheet reads phoneText to decide where
    // the focus goes.
    if (firstShown)
        Q_EMIT offered();
    if (state == u"none")
        return;
    if (state == u"waiting") {
        // A stopped poll means this is the first sight of the waiting request. Later answers skip
        // this block, or the clock would start again at every poll.
        if (!m_poll.isActive()) {
            // Reopened over a request already waiting: its time counts from when it was sent.
            m_waitedBefore = qMax<qint64>(0, request.value(QStringLiteral("waited_seconds")).toInteger());
            m_waited.start();
            m_poll.start();
            m_tick.start();
        }
        showWaiting();
        return;
    }
    const QString receipt = request.value(QStringLiteral("receipt")).toString();
    const qint64 paidShillings = qint64(request.value(QStringLiteral("paid_amount")).toDouble());
    if (state == u"receipt_to_follow") {
        // The ticking must stop, or showWaiting would write over the text below within a second.
        // The polling goes on, since the receipt comes with a later answer.
        m_tick.stop();
        if (!m_poll.isActive())
            m_poll.start();
        showEnded(QStringLiteral("Paid %1, receipt to follow: the M-Pesa code shows here as soon as it arrives.")
                      .arg(amountText(paidShillings)),
                  false);
        return;
    }
    m_poll.stop();
    m_tick.stop();
    // An order already paid whose receipt is known is handled like a fresh payment, so its code
    // still reaches the cart.
    if (state == u"paid" || (state == u"already_paid" && !receipt.isEmpty())) {
        showEnded(QStringLiteral("Paid %1, M-Pesa code %2.").arg(amountText(paidShillings), receipt), false);
        // The cart's code, or the recorded order's payment, once.
        const bool known = m_order ? m_paidReceipt == receipt : m_context.appState.confirmedCode() == receipt;
        // For the cart, the test above looks at the confirmed code, not at this field. A receipt
        // whose confirmation failed is therefore passed on again when the sheet is reopened, while
        // a confirmed one is only shown.
        m_paidReceipt = receipt;
        if (!known)
            Q_EMIT paid(receipt);
        return;
    }
    // Paid, but with no receipt to hand on, so paid is not sent.
    if (state == u"already_paid") {
        showEnded(QStringLiteral("This order is paid already."), false);
        return;
    }
    if (state == u"partly_paid") {
        showEnded(QStringLiteral("The client paid %1 of %2 (M-Pesa code %3). Ask for the rest, or type the code "
                                 "instead.")
                      .arg(amountText(paidShillings), amountText(m_askedShillings), receipt),
                  true);
        return;
    }
    showEnded(endedText(state, request.value(QStringLiteral("reason")).toString()), true);
}

void PaymentRequestPanel::showWaiting()
{
    // With waited_seconds at 75 when the panel opened and 10 seconds since, this is 85, shown as
    // "1:25". Before m_waited has started, its part counts as 0.
    const qint64 seconds = m_waitedBefore + (m_waited.isValid() ? m_waited.elapsed() / 1000 : 0);
    const QString payee = m_companyName.isEmpty() ? QString() : QStringLiteral(" to ") + m_companyName;
    QString text = QStringLiteral("Check your phone: enter your M-Pesa PIN to pay %1%2\nWaiting %3:%4")
                       .arg(amountText(m_askedShillings), payee)
                       .arg(seconds / 60)
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (m_serverQuiet)
        text += QStringLiteral("\nThe server is not answering just now. The request stays open on it, and this "
                               "sheet asks again.");
    m_status->setText(text);
    m_status->show();
    // A request is open, so the ways to start another are put away.
    m_again->hide();
    m_typeCode->hide();
    m_send->setEnabled(false);
}

void PaymentRequestPanel::showEnded(const QString& text, bool offerAgain)
{
    m_status->setText(text);
    m_status->show();
    m_again->setVisible(offerAgain);
    m_typeCode->setVisible(offerAgain);
    // After a text without a new offer, Send stays in view but switched off, except for the total
    // with cents, which the user can correct and send again. That case is known by the first words
    // of its text in send, so the two must change together.
    m_send->setEnabled(!offerAgain && text.startsWith(u"M-Pesa takes"));
    // Send gives way to "Send again", which runs the same method.
    m_send->setVisible(!offerAgain);
}

void PaymentRequestPanel::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    const QString text = dark ? QStringLiteral("white") : QStringLiteral("black");
    const QString field = QColor::fromRgba(dark ? theme::darkTile : theme::lightTile).name();
    const QString primary = QColor::fromRgba(theme::primary).name();
    m_status->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 14px; }").arg(text));
    m_phone->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                                          " padding: 6px 10px; font-size: 14px; }")
                               .arg(field, text));
    // The radius of 17 is half the buttons' fixed height of 34, which gives them round ends;
    // change both together.
    const QString button = QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: none;"
                                          " border-radius: 17px; padding: 0 16px; }"
                                          "QPushButton:disabled { background: #3d5a63; color: #e6e6e6; }")
                               .arg(primary);
    m_send->setStyleSheet(button);
    m_again->setStyleSheet(button);
    m_typeCode->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: bold; border: 2px solid %1;"
                       " border-radius: 17px; padding: 0 16px; }")
            .arg(dark ? QStringLiteral("white") : primary));
}
