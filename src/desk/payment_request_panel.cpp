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

namespace {

constexpr int pollMs = 2000;

QJsonObject objectOf(const Answer& answer)
{
    if (answer.failed || answer.status != 200)
        return {};
    return QJsonDocument::fromJson(answer.body.toUtf8()).object();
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

    m_poll.setInterval(pollMs);
    m_tick.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &PaymentRequestPanel::ask);
    connect(&m_tick, &QTimer::timeout, this, &PaymentRequestPanel::showWaiting);
    connect(m_send, &QPushButton::clicked, this, &PaymentRequestPanel::send);
    connect(m_phone, &QLineEdit::returnPressed, this, &PaymentRequestPanel::send);
    connect(m_again, &QPushButton::clicked, this, &PaymentRequestPanel::send);
    connect(m_typeCode, &QPushButton::clicked, this, &PaymentRequestPanel::typeCodeInstead);
    connect(&context.appState, &AppState::darkModeChanged, this, &PaymentRequestPanel::applyTheme);
    applyTheme();

    // Shown once the server says it offers requests; a request already made for this cart shows.
    hide();
    ask();
}

QString PaymentRequestPanel::statusText() const
{
    return m_status->isVisible() ? m_status->text() : QString();
}

QString PaymentRequestPanel::amountText(qint64 shillings) const
{
    return QStringLiteral("KES ") + formatAmount(QString::number(shillings), u"");
}

QString PaymentRequestPanel::ref() const
{
    return m_order ? m_order->ref : m_context.appState.orderRef();
}

void PaymentRequestPanel::setAmountDue(double due)
{
    if (m_order)
        m_order->due = due;
}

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
    if (*total != double(qint64(*total))) {
        showEnded(QStringLiteral("M-Pesa takes whole shillings, and the total has cents. Type the code instead."),
                  false);
        return;
    }
    if (m_phone->text().trimmed().isEmpty()) {
        Toast::show(this, tr("Type the client's M-Pesa phone number first"), palette::redAccent, Toast::Length::Long);
        m_phone->setFocus();
        return;
    }
    m_askedShillings = qint64(*total);
    m_send->setEnabled(false);
    m_again->setEnabled(false);
    m_context.api.send(
        endpoints::requestPayment(m_shop, ref(), m_phone->text().trimmed(), *total), this,
        [this](const Answer& answer) {
            m_send->setEnabled(true);
            m_again->setEnabled(true);
            const QJsonObject request = objectOf(answer);
            if (request.isEmpty()) {
                showEnded(QStringLiteral("The server did not answer, so the request may not have gone. Ask again "
                                         "in a moment: the client is never asked twice for one order."),
                          true);
                return;
            }
            apply(request);
        });
}

void PaymentRequestPanel::ask()
{
    m_context.api.send(endpoints::paymentRequestStatus(m_shop, ref()), this, [this](const Answer& answer) {
        const QJsonObject request = objectOf(answer);
        // No answer while waiting: ask again at the next beat.
        if (!request.isEmpty())
            apply(request);
    });
}

void PaymentRequestPanel::apply(const QJsonObject& request)
{
    if (!request.value(QStringLiteral("offered")).toBool()) {
        m_poll.stop();
        m_tick.stop();
        hide();
        return;
    }
    show();
    const QString state = request.value(QStringLiteral("state")).toString();
    if (request.contains(QStringLiteral("amount")))
        m_askedShillings = request.value(QStringLiteral("amount")).toInteger();
    if (m_phone->text().isEmpty())
        m_phone->setText(request.value(QStringLiteral("phone")).toString());
    if (state == u"none")
        return;
    if (state == u"waiting") {
        if (!m_poll.isActive()) {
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
    if (state == u"paid" || (state == u"already_paid" && !receipt.isEmpty())) {
        showEnded(QStringLiteral("Paid %1, M-Pesa code %2.").arg(amountText(paidShillings), receipt), false);
        // The cart's code, or the recorded order's payment, once.
        const bool known = m_order ? m_paidReceipt == receipt : m_context.appState.confirmedCode() == receipt;
        m_paidReceipt = receipt;
        if (!known)
            Q_EMIT paid(receipt);
        return;
    }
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
    const qint64 seconds = m_waited.isValid() ? m_waited.elapsed() / 1000 : 0;
    const QString payee = m_companyName.isEmpty() ? QString() : QStringLiteral(" to ") + m_companyName;
    m_status->setText(QStringLiteral("Check your phone: enter your M-Pesa PIN to pay %1%2\nWaiting %3:%4")
                          .arg(amountText(m_askedShillings), payee)
                          .arg(seconds / 60)
                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    m_status->show();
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
    m_send->setEnabled(!offerAgain && text.startsWith(u"M-Pesa takes"));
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
