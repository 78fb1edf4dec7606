#pragma once

#include "models/user.h"
#include "utils/receipt.h"
#include "widgets/page.h"

#include <QPointer>
#include <optional>

class ClientIntake;
class RecordedOrderPayment;
struct RecordedOrder;
class AnimatedPanel;
class LottiePlayer;
class CartLines;
class QLabel;
class QToolButton;
class QVBoxLayout;
class TitleBar;
class WaveText;
class BottomSheet;

// The cart page, opened over the home page by its cart button: the cart lines and their total on
// the left, the "Attach Client" form on the right; the receipt button opens the M-Pesa payment
// confirmation while the cart holds lines.
class CartPage : public Page
{
    Q_OBJECT

public:
    CartPage(AppContext& context, const User& user, QWidget* parent = nullptr);
    ~CartPage() override;

    // Opens the M-Pesa confirmation in a bottom sheet over this page.
    BottomSheet* openPaymentSheet();

    QToolButton* receiptButton() const { return m_receipt; }
    CartLines* orders() const;
    ClientIntake* form() const;
    // The verification of the order just recorded, while it runs.
    RecordedOrderPayment* payment() const;
    // The total as shown after "KES ", or the notice that it cannot be computed.
    QString totalText() const;

protected:
    void applyTheme() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshPanels();
    void releaseCode(const QString& code);
    void showHome();
    // The recorded order's code is linked to it before the page moves on.
    void payRecordedOrder(const RecordedOrder& order);
    // Returns to the home page and offers the order's receipt; the code when it was verified.
    void finishOrder(const DeskOrder& order, const std::optional<QString>& mpesaCode);
    void placePanels(bool animate);
    void styleTotal();

    User m_user;
    TitleBar* m_bar;
    QToolButton* m_receipt;
    QLabel* m_headingIcon;
    QLabel* m_heading;
    AnimatedPanel* m_left;
    AnimatedPanel* m_right;
    // Left panel
    QWidget* m_emptyLeft;
    LottiePlayer* m_emptyAnimation;
    QLabel* m_emptyText;
    QWidget* m_linesPanel;
    QVBoxLayout* m_linesLayout;
    QPointer<CartLines> m_orders;
    QLabel* m_totalPrefix;
    QLabel* m_total;
    // Right panel
    QWidget* m_emptyRight;
    QWidget* m_waveBox;
    WaveText* m_wave;
    QVBoxLayout* m_formLayout;
    QPointer<ClientIntake> m_form;
    QPointer<RecordedOrderPayment> m_payment;
};
