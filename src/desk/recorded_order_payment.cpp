#include "desk/recorded_order_payment.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "desk/mpesa_code_field.h"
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
#include <QVBoxLayout>
#include <utility>

namespace {

// The pause between recording an order and verifying its code.
constexpr int verifyDelayMs = 150;

QString refused(const QString& code, const QString& reason)
{
    return QStringLiteral("The order is recorded, but the M-Pesa code %1 was refused: %2.").arg(code, reason);
}

QString notVerified(const QString& code, const QString& reason)
{
    return QStringLiteral("The order is recorded, but the M-Pesa code %1 could not be verified: %2.").arg(code, reason);
}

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
    : QObject(screen), m_context(context), m_user(user), m_order(std::move(order)), m_screen(screen)
{}

ConfirmDialog* RecordedOrderPayment::refusal() const
{
    return m_refusal;
}

void RecordedOrderPayment::start()
{
    QTimer::singleShot(verifyDelayMs, this, [this] {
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
            if (answer.kind != CodeAnswer::Kind::Code) {
                showRefusal(mpesaCode, notVerified(mpesaCode, failureReason(answer)));
                return;
            }
            switch (answer.code) {
            case 201:
                m_paidWith = mpesaCode;
                // A server that predates part payments links only a code that covers the total.
                if (reply.amounts && !reply.amounts->coversOrder()) {
                    // The cash handed over with the code pays the rest.
                    if (const std::optional<double> cash = std::exchange(m_order.cash, std::nullopt))
                        recordCash(*cash);
                    else
                        showDue(*reply.amounts);
                } else {
                    paid(reply.amounts);
                }
                return;
            case 202:
                showRefusal(mpesaCode, belowTotal(mpesaCode, m_order.total));
                return;
            case 402:
                showRefusal(mpesaCode, refused(mpesaCode, QStringLiteral("it has already been used")));
                return;
            case 403:
                // Another payment covered the order first; this code stays free.
                if (reply.amounts) {
                    paid(reply.amounts);
                    return;
                }
                break;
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
    Dialogs::sendWithLoading(
        m_context.api, m_screen, endpoints::recordCash(m_user.shop, m_order.ref, received, m_user.id), this,
        [this](const Answer& a) {
            const PaymentReply reply = readPaymentReply(a);
            const CodeAnswer& answer = reply.code;
            QString reason = failureReason(answer);
            if (answer.kind == CodeAnswer::Kind::Code && reply.amounts && (answer.code == 201 || answer.code == 403)) {
                if (reply.amounts->coversOrder())
                    paid(reply.amounts);
                else
                    showDue(*reply.amounts);
                return;
            }
            if (answer.kind == CodeAnswer::Kind::Code && answer.code == 405)
                reason = QStringLiteral("the server does not know this order");
            else if (answer.kind == CodeAnswer::Kind::Code && answer.code == 500)
                reason = QStringLiteral("the server refused the amount");
            if (m_message)
                m_message->setText(cashNotRecorded(reason));
        });
}

void RecordedOrderPayment::findRefusalReason(const QString& mpesaCode)
{
    m_context.api.send(endpoints::swalletCodes(mpesaCode, m_user.shop, m_order.total), this,
                       [this, mpesaCode](const Answer& a) {
                           const CodeAnswer answer = readCheckedCode(a);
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

void RecordedOrderPayment::openDialog(const QString& title, const QString& leaveText)
{
    if (m_refusal) {
        m_refusal->findChild<QLabel*>(QStringLiteral("confirmDialogTitle"))->setText(title);
        m_refusal->setButtonTexts(QStringLiteral("Try another code"), leaveText);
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
    auto* amounts = new QDoubleValidator(0.01, 99999999.99, 2, cash);
    amounts->setNotation(QDoubleValidator::StandardNotation);
    amounts->setLocale(QLocale::c());
    cash->setValidator(amounts);
    const bool dark = m_context.appState.darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(0x4A, 0xC8, 0xEA) : QColor::fromRgba(theme::primary);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(text.name()));
    m_codeField->setColours(text, accent);
    m_cashField->setColours(text, accent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_message);
    layout->addWidget(m_codeField);
    layout->addWidget(m_cashField);
    m_refusal->setBody(body);
    m_refusal->setBoxWidth(520);
    m_refusal->setButtonTexts(QStringLiteral("Try another code"), leaveText);
    QPushButton* cashButton = m_refusal->addButton(QStringLiteral("Paid in cash"));
    cashButton->setObjectName(QStringLiteral("paidInCashButton"));
    connect(cashButton, &QPushButton::clicked, this, &RecordedOrderPayment::payInCash);
    connect(m_refusal, &ConfirmDialog::confirmed, this, &RecordedOrderPayment::tryAnotherCode);
    connect(m_refusal, &QDialog::rejected, this, &RecordedOrderPayment::leave);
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
    m_codeField->lineEdit()->setText(mpesaCode);
    m_codeField->lineEdit()->selectAll();
    // Cash handed over with the refused code is still there to record.
    if (const std::optional<double> cash = std::exchange(m_order.cash, std::nullopt))
        m_cashField->lineEdit()->setText(decimalText(*cash));
}

void RecordedOrderPayment::showDue(const PaymentAnswer& figures)
{
    if (!m_screen)
        return;
    openDialog(QStringLiteral("Order recorded, partly paid"), QStringLiteral("Leave the rest due"));
    m_message->setText(paymentFiguresText(figures) + QStringLiteral(". Take the rest with another code or in cash."));
    m_codeField->lineEdit()->clear();
    m_cashField->lineEdit()->clear();
    m_codeField->lineEdit()->setFocus();
}

void RecordedOrderPayment::tryAnotherCode()
{
    const QString code = m_codeField->lineEdit()->text();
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
        const bool change = figures && figures->changeCents.value_or(0) > 0;
        Toast::show(m_screen,
                    change       ? said
                    : m_paidWith ? QStringLiteral("Payment verified")
                                 : QStringLiteral("Payment recorded"),
                    palette::green, Toast::Length::Long);
    }
    Q_EMIT finished(m_paidWith);
}

void RecordedOrderPayment::leave()
{
    Q_EMIT finished(m_paidWith);
}
