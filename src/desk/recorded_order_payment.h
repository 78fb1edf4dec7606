#pragma once

#include "models/user.h"
#include "utils/receipt.h"
#include "widgets/app_context.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ConfirmDialog;
class QLabel;
class QWidget;
class TextField;

// An order the server has recorded, and the M-Pesa code given to pay it.
struct RecordedOrder
{
    // The reference the order was recorded with; the verification sends it so that the code lands
    // on this order and not on another desk's.
    QString ref;
    QString code;
    double total = 0;
    // What the desk sent, for the receipt.
    DeskOrder desk;
};

// Links the M-Pesa code of a recorded order to it (pellarund/verify_payment.php). The cart is
// already empty, so nothing here can record the order again. A code that is not accepted is
// reported over the window in words, with "Try another code", which only verifies (with the same
// reference), and "Leave unpaid". finished() tells whether the order ended paid.
class RecordedOrderPayment : public QObject
{
    Q_OBJECT

public:
    // screen: the page the notices and the loading dialog belong to; it also owns this object.
    RecordedOrderPayment(AppContext& context, const User& user, RecordedOrder order, QWidget* screen);

    // Verifies the order's code a moment after the order was recorded.
    void start();
    void verifyTransaction(const QString& mpesaCode);

    // The "order recorded, code not accepted" dialog while it is open.
    ConfirmDialog* refusal() const;

Q_SIGNALS:
    void finished(bool paid);

private:
    // The server answered 500: the code is unknown or already used. The amount check of the
    // payment sheet tells which.
    void findRefusalReason(const QString& mpesaCode);
    void showRefusal(const QString& mpesaCode, const QString& message);
    void tryAnotherCode();
    void paid();

    AppContext& m_context;
    User m_user;
    RecordedOrder m_order;
    QPointer<QWidget> m_screen;
    QPointer<ConfirmDialog> m_refusal;
    QLabel* m_message = nullptr;
    TextField* m_codeField = nullptr;
};
