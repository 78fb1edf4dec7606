#pragma once

#include "desk/recorded_order_payment.h"
#include "models/agent_match.h"
#include "models/service.h"
#include "models/store.h"
#include "models/user.h"
#include "widgets/app_context.h"

#include <QList>
#include <QTime>
#include <QWidget>
#include <memory>
#include <optional>

class AppState;
class PhoneInput;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class ReturningClientNote;
class QVBoxLayout;
class ShrinkText;
class TextField;
class StoreChooser;
class LinkNote;

enum class PaymentMethod
{
    Before,
    After,
    Redo
};

// "PaymentMethod.Before", "PaymentMethod.After", "PaymentMethod.Redo": the text the server receives.
QString paymentMethodText(PaymentMethod method);
// The arrival time on the twelve-hour clock: 13:07 -> "01:07 PM", 00:00 -> "12:00 AM".
QString arrivalTimeText(QTime time);

// The "Attach Client" form of the cart page: attaches the arriving client (phone and arrival time)
// to a store, an agent and the services in the cart, records how the order is paid, and sends the
// order with the cart's reference (AppState::orderRef), so that sending it again records it once.
// The order is paid with an M-Pesa code confirmed for the cart in the payment sheet, shown here as
// paid, or with a code typed here. Once the server has recorded the order the form empties the
// cart, whatever becomes of the code, and reports orderDone(), or orderRecorded() when a code is
// still to be linked to the order; its page moves on. An order left to the outbox empties it too
// (orderQueued()).
class ClientIntake : public QWidget
{
    Q_OBJECT

public:
    ClientIntake(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchShops();
    void createShopWidgets(const QList<std::shared_ptr<const Store>>& stores);
    // Asks for the agents whose name matches; each answer replaces the matches as it arrives.
    void search(const QString& name);
    // Opens the clock dial at pickedTime; a cancelled picker changes nothing.
    void selectTime();
    // Applies a time as the picker would.
    void setArrivalTime(QTime time);
    // The cart total as sent with the order (cartTotal).
    std::optional<double> getTotalAmount(const QList<std::shared_ptr<const Service>>& cart) const;
    // The button's action: checks the form and sends the order.
    void completeOrder();
    // mpesaCode: given, the recorded order is handed on to be paid with it.
    void recordOrder(AppState& appState, const std::optional<QString>& mpesaCode);
    void clearTextFields();
    void collapse();

    std::optional<QString> clientPhone() const { return m_clientPhone; }
    std::optional<QString> arrivalTime() const { return m_arrivalTime; }
    QTime pickedTime() const { return m_pickedTime; }
    std::optional<QString> chosenAgentId() const { return m_chosenAgentId; }
    std::optional<QString> chosenAgentName() const { return m_chosenAgentName; }
    std::optional<QString> chosenStoreName() const { return m_chosenStoreName; }
    QString storeTitle() const { return m_storeTitle; }
    PaymentMethod payMode() const { return m_payMode; }
    QList<std::shared_ptr<const AgentMatch>> agentMatches() const { return m_agentMatches; }
    PhoneInput* phoneInput() const { return m_phone; }
    ReturningClientNote* returningClient() const { return m_returning; }

Q_SIGNALS:
    // The order is recorded without a code; the cart is already empty.
    void orderDone(const DeskOrder& order);
    // The order is recorded and its code is still to be linked to it; the cart is already empty.
    void orderRecorded(const RecordedOrder& order);
    // The server did not answer, or was known to be away at the press: the order waits in the
    // outbox; the cart is already empty.
    void orderQueued();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tells the desk the order is kept to be sent later, and clears the intake for the next client.
    void leaveToOutbox();
    // The server recorded the order: the intake clears, and the order goes on to its code's
    // verification or to its receipt.
    void recorded(AppState& appState, const std::optional<QString>& mpesaCode, const QString& ref, double total);
    void chooseAgent(const std::shared_ptr<const AgentMatch>& agent);
    void showMatches();
    // Sets code to the code confirmed for the cart, or to the code field's text when it holds a
    // whole code, or to absent when the field is empty. Otherwise shows "INVALID" and gives false.
    bool readCode(std::optional<QString>& code);
    // Sets cash to the amount typed as received in cash, or to absent when the field is empty.
    // Otherwise says so and gives false.
    bool readCash(std::optional<double>& cash);
    // The code field follows the cart's confirmed code: filled in and read-only while there is one.
    void showConfirmedCode();
    // What the confirmed code does for the cart as it stands: paid, paid with change to give, or
    // part paid with the rest due.
    QString confirmedCodeNote() const;
    void applyTheme();
    // What a company without stores or agents adds, and where: the owner gets a link there, the
    // other roles are told who adds them.
    void explainEmptyChoices();

    AppContext& m_context;
    User m_user;

    std::optional<QString> m_clientPhone;
    std::optional<QString> m_arrivalTime;
    QTime m_pickedTime;
    std::optional<QString> m_chosenAgentId;
    std::optional<QString> m_chosenAgentName;
    std::optional<QString> m_chosenStoreName;
    QString m_storeTitle = QStringLiteral("Select Store");
    PaymentMethod m_payMode = PaymentMethod::Before;
    bool m_showingConfirmedCode = false;
    QList<std::shared_ptr<const Store>> m_stores;
    QList<std::shared_ptr<const AgentMatch>> m_agentMatches;

    QLabel* m_heading;
    PhoneInput* m_phone;
    QWidget* m_timeRow;
    QLabel* m_timeText;
    QLabel* m_arrival;
    StoreChooser* m_storeChooser;
    TextField* m_agentField;
    QScrollArea* m_matchesBox;
    QWidget* m_matches;
    ShrinkText* m_question;
    QRadioButton* m_after;
    QRadioButton* m_redo = nullptr;
    QButtonGroup* m_payGroup;
    TextField* m_codeField;
    QAction* m_removeCode;
    QLabel* m_paidNote;
    TextField* m_cashField = nullptr;
    // The cash typed at the press, until the order is recorded.
    std::optional<double> m_pendingCash;
    // The key the pending cash was journalled with, for the desk's own recording of it.
    QString m_pendingCashKey;
    ReturningClientNote* m_returning;
    QPushButton* m_complete;
    // Under the agent search: no agent matched, and where agents are added.
    LinkNote* m_agentNote;
};
