#pragma once

#include "widgets/app_context.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Send payment request" in the payment sheet: the M-Pesa prompt sent to the client's phone for the
// cart's order, and what became of it. The request lives on the server by the cart's order ref, so
// the panel asks for it when it opens and shows it again after the sheet was closed or the desk
// restarted. It stays hidden for a company whose server offers no requests. Given an order the
// server recorded, it asks for that order's amount due, by that order's ref, instead of the cart's.
class PaymentRequestPanel : public QWidget
{
    Q_OBJECT

public:
    struct RecordedOrderDue
    {
        QString ref;
        double due = 0;
    };

    PaymentRequestPanel(AppContext& context, const QString& shop, const QString& companyName, QWidget* parent = nullptr,
                        std::optional<RecordedOrderDue> order = std::nullopt);

    // The panel's text as it reads now.
    QString statusText() const;

    void send();
    // What a recorded order still owes changed (part of it was paid meanwhile): the next request
    // asks for this.
    void setAmountDue(double due);
    // Puts the client's phone from the intake ("+254712345678") in the field, as "0712345678",
    // unless something was typed there already.
    void prefillPhone(const QString& phone);
    QString phoneText() const;
    void focusPhone();

Q_SIGNALS:
    // The server offers requests: the panel shows (once).
    void offered();
    // The client paid the whole total: the receipt is the cart's code now.
    void paid(const QString& receipt);
    void typeCodeInstead();

private:
    void ask();
    void apply(const QJsonObject& request);
    void showWaiting();
    void showEnded(const QString& text, bool offerAgain);
    void applyTheme();
    QString amountText(qint64 shillings) const;
    QString ref() const;
    std::optional<double> amountAsked() const;

    AppContext& m_context;
    QString m_shop;
    QString m_companyName;
    QLineEdit* m_phone;
    QPushButton* m_send;
    QLabel* m_status;
    QPushButton* m_again;
    QPushButton* m_typeCode;
    QTimer m_poll;
    QTimer m_tick;
    QElapsedTimer m_waited;
    qint64 m_askedShillings = 0;
    std::optional<RecordedOrderDue> m_order;
    QString m_paidReceipt;
    // Seconds the request had waited when this panel first saw it waiting.
    qint64 m_waitedBefore = 0;
    // The last status question got no usable answer.
    bool m_serverQuiet = false;
};
