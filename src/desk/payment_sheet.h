#pragma once

#include "widgets/app_context.h"

#include <QWidget>

class AppState;
class BottomSheet;
class MpesaCodeField;
class PaymentRequestPanel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The M-Pesa payment confirmation, shown in a bottom sheet over the cart page: how to pay the cart
// total, the transaction code field and "Confirm Payment". A code is confirmed only once the amount
// check says it covers the cart total; the confirmed code then belongs to the cart (AppState), and
// the order made from it is paid with it.
class PaymentSheet : public QWidget
{
    Q_OBJECT

public:
    // companyName: the payee the instruction names.
    PaymentSheet(AppContext& context, const QString& shop, const QString& companyName, QWidget* parent = nullptr);

    // Opens the sheet over the lower 80 % of host. The shared code is cleared first, so that
    // "Confirm Payment" never sends a code the empty field does not show.
    static BottomSheet* open(AppContext& context, QWidget* host, const QString& shop, const QString& companyName);

    // The first instruction line as it reads now.
    QString payInstruction() const;
    MpesaCodeField* codeField() const { return m_codeField; }
    PaymentRequestPanel* requestPanel() const { return m_request; }

    // Checks that the typed code covers the cart total, then confirms it.
    void confirmPayment();
    void topIt(AppState& appState, const QString& code);

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildInstructions();
    void applyTheme();

    AppContext& m_context;
    QString m_shop;
    QString m_companyName;
    QVBoxLayout* m_instructions;
    PaymentRequestPanel* m_request;
    MpesaCodeField* m_codeField;
    QPushButton* m_confirm;
    QToolButton* m_close;
};
