#pragma once

#include "api/wire.h"
#include "controls/confirm_dialog.h"
#include "models/user.h"
#include "utils/receipt.h"
#include "widgets/app_context.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class ReceiptView;

// A receipt over the window: its picture on the paper of the settings, "Print receipt" (the print
// dialog), "Save as PDF" (the save dialog) and "Close". Without a receipt it says why and offers
// neither.
class ReceiptDialog : public ConfirmDialog
{
    Q_OBJECT

public:
    ReceiptDialog(AppContext& context, QWidget* window, const QString& title);

    // The company and closing line of the user's receipts.
    static ReceiptContext receiptContext(const AppContext& context, const User& user);

    // Opens the dialog over the window of screen with the receipt of an order of the orders list.
    static ReceiptDialog* showOrder(AppContext& context, QWidget* screen, const User& user, const Order& order);
    // Opens it with the receipt of the order the desk has just recorded. The server is asked for the
    // order by its reference first, so that the receipt carries the order number; a server that
    // does not know it (or has no such request) leaves the reference on the receipt.
    static ReceiptDialog* showDeskOrder(AppContext& context, QWidget* screen, const User& user, DeskOrder order,
                                        const std::optional<QString>& mpesaCode);

    void setReceipt(const ReceiptResult& result);
    // A line under the receipt; empty hides it.
    void setNote(const QString& note);

    std::optional<Receipt> receipt() const { return m_receipt; }
    QString note() const;

    // The buttons' actions.
    void printReceipt();
    void saveReceipt();

private:
    // Asks the server what paid the order; then gets the figures, or nothing.
    void fetchPayment(const Request& request, const std::function<void(const std::optional<PaymentAnswer>&)>& then);
    void lookUpOrderNumber(const User& user, DeskOrder order, ReceiptContext receiptContext);

    AppContext& m_context;
    std::optional<Receipt> m_receipt;
    ReceiptView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_note;
    QPushButton* m_save;
};
