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

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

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
    QTimer::singleShot(verifyDelayMs, this, [this] { verifyTransaction(m_order.code); });
}

void RecordedOrderPayment::verifyTransaction(const QString& mpesaCode)
{
    Dialogs::sendWithLoading(
        m_context.api, m_screen, endpoints::verifyPayment(m_user.shop, mpesaCode, m_user.id, m_order.ref), this,
        [this, mpesaCode](const Answer& a) {
            const CodeAnswer answer = readCheckedCode(a);
            switch (answer.kind) {
            case CodeAnswer::Kind::Code:
                if (answer.code == 201)
                    paid();
                else if (answer.code == 202)
                    showRefusal(mpesaCode, belowTotal(mpesaCode, m_order.total));
                else if (answer.code == 500)
                    findRefusalReason(mpesaCode);
                else
                    showRefusal(mpesaCode, notVerified(mpesaCode, QStringLiteral("the payment server answered %1, "
                                                                                 "which this desk does not know")
                                                                      .arg(answer.code)));
                break;
            case CodeAnswer::Kind::NotANumber:
                showRefusal(mpesaCode,
                            notVerified(mpesaCode, QStringLiteral("the payment server's answer was not understood")));
                break;
            case CodeAnswer::Kind::HttpStatus:
                showRefusal(
                    mpesaCode,
                    notVerified(mpesaCode,
                                QStringLiteral("the payment server failed (HTTP status %1)").arg(answer.status)));
                break;
            case CodeAnswer::Kind::Failed:
                showRefusal(mpesaCode, notVerified(mpesaCode, QStringLiteral("the payment server did not answer")));
                break;
            }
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

void RecordedOrderPayment::showRefusal(const QString& mpesaCode, const QString& message)
{
    if (!m_screen)
        return;
    if (!m_refusal) {
        m_refusal = new ConfirmDialog(m_screen->window(), m_context.appState.darkMode(),
                                      QStringLiteral("Order recorded, payment not verified"),
                                      ConfirmDialog::Entrance::SlideDown);
        m_refusal->setObjectName(QStringLiteral("paymentRefusedDialog"));
        auto* body = new QWidget;
        m_message = new QLabel(body);
        m_message->setObjectName(QStringLiteral("paymentRefusedMessage"));
        m_message->setWordWrap(true);
        m_codeField = new TextField(QStringLiteral("M-Pesa Code"), QString(), QStringLiteral("receipt"), body);
        QLineEdit* edit = m_codeField->lineEdit();
        edit->setObjectName(QStringLiteral("anotherCodeField"));
        edit->setMaxLength(mpesaCode::length);
        edit->setValidator(new UpperCaseTextFormatter(edit));
        const bool dark = m_context.appState.darkMode();
        const QColor text = QColor::fromRgba(theme::textColor(dark));
        m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(text.name()));
        m_codeField->setColours(text, dark ? QColor(0x4A, 0xC8, 0xEA) : QColor::fromRgba(theme::primary));
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(m_message);
        layout->addWidget(m_codeField);
        m_refusal->setBody(body);
        m_refusal->setBoxWidth(480);
        m_refusal->setButtonTexts(QStringLiteral("Try another code"), QStringLiteral("Leave unpaid"));
        connect(m_refusal, &ConfirmDialog::confirmed, this, &RecordedOrderPayment::tryAnotherCode);
        connect(m_refusal, &QDialog::rejected, this, [this] { Q_EMIT finished(false); });
        m_refusal->open();
    }
    m_message->setText(message);
    m_codeField->lineEdit()->setText(mpesaCode);
    m_codeField->lineEdit()->selectAll();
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

void RecordedOrderPayment::paid()
{
    if (m_refusal)
        m_refusal->accept();
    if (m_screen)
        Toast::show(m_screen, QStringLiteral("Payment verified"), palette::green, Toast::Length::Long);
    Q_EMIT finished(true);
}
