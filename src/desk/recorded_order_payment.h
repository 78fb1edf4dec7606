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
class Outbox;
class PaymentRequestPanel;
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
    // The key the cash was journalled with (with the order in the outbox): the cash is recorded
    // under it, so that it is recorded once whoever sends it. Empty: a key is made.
    QString cashKey = {};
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
    // Gone with its screen before it finished: cash journalled with the order goes back to the
    // outbox, which records it.
    ~RecordedOrderPayment() override;

    // Verifies the order's code a moment after the order was recorded, then records the cash for
    // what the code left due; without a code, records the cash.
    void start();
    void verifyTransaction(const QString& mpesaCode);
    // Records cash handed over for the order. The same amount given again after no answer is the
    // same handing over, sent with the same key, so that the server records it once.
    void recordCash(double received);
    // The payment of an order recorded earlier (from its row in the orders list), number as the
    // user knows it and due what it still owes: the dialog opens at once, with a payment request
    // to the client's phone beside the code and the cash where the company offers one.
    void askForPayment(const QString& number, double due);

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
    void openDialog(const QString& title, const QString& leaveText, const QString& codeText = {});
    // What the cash typed gives back, beside the cash field, while the amount due is known.
    void showChange();
    void tryAnotherCode();
    void payInCash();
    // The order is paid; figures: what the server said, with the change to give.
    void paid(const std::optional<PaymentAnswer>& figures);
    void leave();
    // The cash journalled with the order (see Outbox::cashTaken): dealt with here, or handed back.
    void settleJournalledCash(bool handBack);

    AppContext& m_context;
    User m_user;
    RecordedOrder m_order;
    QPointer<QWidget> m_screen;
    QPointer<ConfirmDialog> m_refusal;
    QLabel* m_message = nullptr;
    TextField* m_codeField = nullptr;
    TextField* m_cashField = nullptr;
    QLabel* m_change = nullptr;
    PaymentRequestPanel* m_request = nullptr;
    std::optional<QString> m_paidWith;
    // What the order still owes, in cents, once known.
    std::optional<qint64> m_dueCents;
    // The cash being handed over and its key, until the server has decided on it.
    std::optional<double> m_cashSent;
    QString m_cashKey;
    // The cash came journalled with the order, and the outbox waits to hear what became of it.
    bool m_journalledCash = false;
    // The outbox may go before the screen when the window closes.
    QPointer<Outbox> m_outbox;
};
