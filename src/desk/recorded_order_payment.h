#pragma once

#include "models/payment_answer.h"
#include "models/user.h"
#include "utils/receipt.h"
#include "widgets/app_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class ConfirmDialog;
class QLabel;
class QWidget;
class TextField;
struct CodeAnswer;

// An order the server has recorded, and what was given at the desk to pay it: an M-Pesa code, cash
// received, or both.
struct RecordedOrder
{
    // The reference the order was recorded with; the verification sends it so that the code lands
    // on this order and not on another desk's.
    QString ref;
    std::optional<QString> code;
    // Shillings handed over in cash.
    std::optional<double> cash;
    double total = 0;
    // What the desk sent, for the receipt.
    DeskOrder desk;
};

// Links the M-Pesa code of a recorded order to it (pellarund/verify_payment.php). The cart is
// already empty, so nothing here can record the order again. A code that pays part of the order
// leaves the rest due; a code that is not accepted is reported in words. Either way the dialog over
// the window offers another code, cash ("Paid in cash", pellarund/record_cash.php, with the change
// to give) and leaving the order as it is; only its buttons close it. finished() gives the last code
// that paid the order, if any.
class RecordedOrderPayment : public QObject
{
    Q_OBJECT

public:
    // screen: the page the notices and the loading dialog belong to; it also owns this object.
    RecordedOrderPayment(AppContext& context, const User& user, RecordedOrder order, QWidget* screen);

    // Verifies the order's code a moment after the order was recorded, then records the cash for
    // what the code left due; without a code, records the cash.
    void start();
    void verifyTransaction(const QString& mpesaCode);
    // Records cash handed over for the order.
    void recordCash(double received);

    // The "order recorded, payment not taken" dialog while it is open.
    ConfirmDialog* refusal() const;

Q_SIGNALS:
    void finished(const std::optional<QString>& paidWith);

private:
    // The server answered 500: the code is unknown or already used. The amount check of the
    // payment sheet tells which.
    void findRefusalReason(const QString& mpesaCode);
    void showRefusal(const QString& mpesaCode, const QString& message);
    // Part of the order is paid: the rest is asked for.
    void showDue(const PaymentAnswer& figures);
    void openDialog(const QString& title, const QString& leaveText);
    void tryAnotherCode();
    void payInCash();
    // The order is paid; figures: what the server said, with the change to give.
    void paid(const std::optional<PaymentAnswer>& figures);
    void leave();

    AppContext& m_context;
    User m_user;
    RecordedOrder m_order;
    QPointer<QWidget> m_screen;
    QPointer<ConfirmDialog> m_refusal;
    QLabel* m_message = nullptr;
    TextField* m_codeField = nullptr;
    TextField* m_cashField = nullptr;
    std::optional<QString> m_paidWith;
};
