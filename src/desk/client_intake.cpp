/*
 * Takes the client's phone, arrival time, store, agent and way of paying, and turns them with the
 * cart into an order handed to the outbox. Store and agent lists come from the server, or from
 * kept answers while it is away. completeOrder checks the form and recordOrder builds and submits
 * the order. The order then ends in recorded, on the code 201, or in leaveToOutbox, when the
 * server is away, fails or takes longer than answerPatienceMs. m_pendingCash carries the cash from
 * the press to whichever of the two ends it, and the cart, its reference and a confirmed code live
 * in AppState.
 */
#include "desk/client_intake.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/kept_answers.h"
#include "api/outbox.h"
#include "controls/clock_time_picker.h"
#include "controls/icons.h"
#include "controls/phone_input.h"
#include "controls/radio_style.h"
#include "controls/shrink_text.h"
#include "controls/snackbar.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "desk/agent_choice_row.h"
#include "desk/mpesa_code_field.h"
#include "desk/store_chooser.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/optional_text.h"
#include "utils/app_state.h"
#include "utils/cart_total.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateTime>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace {

// How long the desk waits for the server to answer an order before leaving it to the outbox.
constexpr int answerPatienceMs = 3000;

} // namespace

// The prefix before the dot is part of the text sent with the order. recorded cuts it off for the
// desk's own copy, so a text without a dot would leave that copy empty.
QString paymentMethodText(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::Before:
        return QStringLiteral("PaymentMethod.Before");
    case PaymentMethod::After:
        return QStringLiteral("PaymentMethod.After");
    case PaymentMethod::Redo:
        return QStringLiteral("PaymentMethod.Redo");
    }
    return QString();
}

QString arrivalTimeText(QTime time)
{
    // Hours 0 and 12 both give remainder 0 and are shown as 12: 00:05 becomes "12:05 AM", 12:00
    // becomes "12:00 PM" and 13:30 becomes "01:30 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// The current time in m_pickedTime is only where the picker opens. m_arrivalTime stays unset until
// a time is picked, so completeOrder does not take the present moment for the client's arrival.
ClientIntake::ClientIntake(AppContext& context, const User& user, QWidget* parent)
    : QWidget(parent), m_context(context), m_user(user), m_pickedTime(east_africa::now().time()),
      m_heading(new QLabel(QStringLiteral("Attach Client"), this)),
      m_phone(new PhoneInput(QStringLiteral("Phone Number"), QStringLiteral("712345678"), QStringLiteral("KE"), this)),
      m_timeRow(new QWidget(this)), m_timeText(new QLabel(QStringLiteral("Set client's arrival time"), m_timeRow)),
      m_arrival(new QLabel(this)), m_storeChooser(new StoreChooser(
                                       [this](const QString& name) {
                                           // m_chosenStoreName is what completeOrder tests and the
                                           // order carries; the title is what the chooser shows.
                                           m_chosenStoreName = name;
                                           m_storeTitle = name;
                                           m_storeChooser->setTitle(name);
                                           collapse();
                                       },
                                       this)),
      m_agentField(new TextField(QStringLiteral("Select Agent"), QString(), QStringLiteral("person_search"), this)),
      m_matchesBox(new QScrollArea(this)), m_matches(new QWidget),
      m_question(new ShrinkText(QStringLiteral("Please choose how the order will be paid for."), 12, this)),
      m_after(new QRadioButton(QStringLiteral("After"), this)), m_payGroup(new QButtonGroup(this)),
      m_codeField(new TextField(QStringLiteral("M-Pesa Code"), QString(), QStringLiteral("receipt"), this)),
      m_removeCode(m_codeField->lineEdit()->addAction(Icons::icon(u"close", Qt::white), QLineEdit::TrailingPosition)),
      m_paidNote(new QLabel(QStringLiteral("Paid: this code was confirmed for the cart"), this)),
      m_complete(new QPushButton(QStringLiteral("Complete Order"), this))
{
    setObjectName(QStringLiteral("clientIntake"));
    m_heading->setObjectName(QStringLiteral("attachClientHeading"));
    m_arrival->setObjectName(QStringLiteral("arrivalTimeText"));
    m_arrival->setAlignment(Qt::AlignCenter);

    auto* headingRow = new QHBoxLayout;
    auto* personIcon = new QLabel(this);
    personIcon->setObjectName(QStringLiteral("attachClientIcon"));
    headingRow->addWidget(personIcon);
    headingRow->addWidget(m_heading);
    headingRow->addStretch(1);

    m_timeRow->setObjectName(QStringLiteral("arrivalTimeButton"));
    m_timeRow->setCursor(Qt::PointingHandCursor);
    // A plain widget has no clicked signal, so eventFilter turns a mouse release on the row into a
    // press.
    m_timeRow->installEventFilter(this);
    auto* alarm = new QLabel(m_timeRow);
    alarm->setObjectName(QStringLiteral("arrivalTimeIcon"));
    auto* timeLayout = new QHBoxLayout(m_timeRow);
    timeLayout->setContentsMargins(0, 4, 0, 4);
    timeLayout->addWidget(alarm);
    timeLayout->addWidget(m_timeText);
    timeLayout->addStretch(1);

    QLineEdit* agentEdit = m_agentField->lineEdit();
    agentEdit->setObjectName(QStringLiteral("agentSearchField"));
    QAction* clearAgent = agentEdit->addAction(Icons::icon(u"close", Qt::white), QLineEdit::TrailingPosition);
    clearAgent->setObjectName(QStringLiteral("agentSearchClear"));
    clearAgent->setToolTip(tr("Clear"));

    m_matchesBox->setObjectName(QStringLiteral("agentMatches"));
    m_matchesBox->setWidgetResizable(true);
    m_matchesBox->setFrameShape(QFrame::NoFrame);
    // m_matches was created without a parent, and the scroll area takes ownership of it here.
    m_matchesBox->setWidget(m_matches);
    m_matchesBox->hide();
    auto* matchesLayout = new QVBoxLayout(m_matches);
    matchesLayout->setContentsMargins(0, 0, 0, 0);
    matchesLayout->setSpacing(0);

    m_phone->lineEdit()->setObjectName(QStringLiteral("clientPhoneField"));
    m_after->setObjectName(QStringLiteral("payAfterRadio"));
    // The button ids are the PaymentMethod values themselves, so the idClicked handler can cast an
    // id straight back.
    m_payGroup->addButton(m_after, int(PaymentMethod::After));
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_after);
    const QString role = textOrEmpty(user.type);
    // For other roles m_redo stays null, and the code below and applyTheme test for that.
    if (role == roles::superAdmin || role == roles::admin) {
        m_redo = new QRadioButton(QStringLiteral("Redo"), this);
        m_redo->setObjectName(QStringLiteral("payRedoRadio"));
        m_payGroup->addButton(m_redo, int(PaymentMethod::Redo));
        radios->addWidget(m_redo);
    }
    radios->addStretch(1);
    m_question->setObjectName(QStringLiteral("payQuestion"));
    // With one way offered, it is the one chosen, and shows so.
    if (!m_redo) {
        // Checking the button from code does not emit idClicked, so m_payMode has to be set by
        // hand alongside it. Where Redo is offered too, nothing is preset and the user must pick.
        m_after->setChecked(true);
        m_payMode = PaymentMethod::After;
    }

    QLineEdit* codeEdit = m_codeField->lineEdit();
    codeEdit->setObjectName(QStringLiteral("orderMpesaCodeField"));
    codeEdit->setMaxLength(mpesaCode::length);
    codeEdit->setValidator(new UpperCaseTextFormatter(codeEdit));
    codeEdit->setPlaceholderText(tr("Optional"));
    // textEdited fires for typing but not for setText, so a confirmed code put into the field by
    // showConfirmedCode is not sent to be checked again. The check goes out once the code has its
    // full length.
    connect(codeEdit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (typed.size() == mpesaCode::length)
            checkCodeAsTyped(m_context, this, textOrEmpty(m_user.shop), typed);
    });
    m_removeCode->setObjectName(QStringLiteral("removeConfirmedCode"));
    m_removeCode->setToolTip(tr("Remove this code from the order"));
    m_removeCode->setVisible(false);
    m_paidNote->setObjectName(QStringLiteral("confirmedCodeNote"));
    m_paidNote->setWordWrap(true);
    m_paidNote->hide();

    m_cashField = new TextField(QStringLiteral("Cash received (KES)"), QString(), QStringLiteral("payments"), this);
    QLineEdit* cashEdit = m_cashField->lineEdit();
    cashEdit->setObjectName(QStringLiteral("orderCashField"));
    cashEdit->setPlaceholderText(tr("Optional: paid in cash"));
    auto* cashAmounts = new QDoubleValidator(0.01, 99999999.99, 2, cashEdit);
    cashAmounts->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the dot the decimal point whatever the desk's language, and readCash
    // parses with the same locale.
    cashAmounts->setLocale(QLocale::c());
    cashEdit->setValidator(cashAmounts);

    m_complete->setObjectName(QStringLiteral("completeOrderButton"));
    m_complete->setFixedHeight(40);
    m_complete->setCursor(Qt::PointingHandCursor);
    m_complete->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                             " border: none; border-radius: 6px; }")
                                  .arg(QColor::fromRgba(theme::primary).name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(10);
    layout->addLayout(headingRow);
    layout->addWidget(m_phone);
    layout->addWidget(m_timeRow);
    layout->addWidget(m_arrival);
    layout->addWidget(m_storeChooser, 0, Qt::AlignLeft);
    layout->addWidget(m_agentField);
    layout->addWidget(m_matchesBox);
    layout->addWidget(m_question);
    layout->addLayout(radios);
    layout->addWidget(m_codeField);
    layout->addWidget(m_paidNote);
    layout->addWidget(m_cashField);
    layout->addSpacing(6);
    layout->addWidget(m_complete, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Keeps the number as the field reports it. Until the first report m_clientPhone is unset, and
    // completeOrder counts the phone as missing.
    connect(m_phone, &PhoneInput::changed, this, [this](const QString& number) { m_clientPhone = number; });
    connect(agentEdit, &QLineEdit::textEdited, this, &ClientIntake::search);
    // Clearing from code emits no textEdited, so this starts no search.
    connect(clearAgent, &QAction::triggered, this, [agentEdit] {
        agentEdit->clear();
        agentEdit->clearFocus();
    });
    connect(m_payGroup, &QButtonGroup::idClicked, this, [this](int id) { m_payMode = PaymentMethod(id); });
    connect(m_complete, &QPushButton::clicked, this, &ClientIntake::completeOrder);
    // The code stays confirmed on the payments server; only this cart stops using it.
    connect(m_removeCode, &QAction::triggered, this, [this] { m_context.appState.setConfirmedCode(std::nullopt); });
    // Runs on each general change of the state, not just when a code is confirmed, because the
    // note under the field also depends on the cart's total.
    connect(&context.appState, &AppState::changed, this, &ClientIntake::showConfirmedCode);
    connect(&context.appState, &AppState::darkModeChanged, this, &ClientIntake::applyTheme);

    m_storeChooser->setTitle(m_storeTitle);
    // A code may have been confirmed before this form was created, so the state is read once here
    // rather than waiting for a change.
    showConfirmedCode();
    applyTheme();
    collapse();
    fetchShops();
}

bool ClientIntake::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_timeRow && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button opens the picker, but a release of another button on the row is
        // consumed as well.
        if (mouse->button() == Qt::LeftButton)
            selectTime();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClientIntake::fetchShops()
{
    m_context.api.send(endpoints::fetchShops(m_user.shop), this, [this](const Answer& answer) {
        // Made when the answer comes, and used both to save a good list and to load the last one.
        KeptAnswers kept(m_context.settings.dataDir);
        const QString shop = m_user.shop.value_or(QString());
        ListAnswer<Store> list = readList<Store>(answer, endpoints::keys::shops);
        if (list.kind == ListAnswer<Store>::Kind::Records) {
            kept.save(KeptAnswers::Kind::Stores, shop, answer.body.toUtf8());
        } else if (KeptAnswers::standsIn(answer)) {
            // The server is away: the stores it named last, so that the next client is served.
            if (const std::optional<KeptAnswers::Saved> saved = kept.load(KeptAnswers::Kind::Stores, shop))
                list = readList<Store>(saved->answer(), endpoints::keys::shops);
        }
        // list may by now be the kept one. Where neither source gave records, the chooser keeps
        // what it has.
        if (list.kind == ListAnswer<Store>::Kind::Records)
            createShopWidgets(list.records);
    });
}

void ClientIntake::createShopWidgets(const QList<std::shared_ptr<const Store>>& stores)
{
    m_stores = stores;
    QStringList names;
    for (const std::shared_ptr<const Store>& store : stores)
        names.append(textOrEmpty(store->name));
    m_storeChooser->setStores(names);
}

void ClientIntake::collapse()
{
    m_storeChooser->setExpanded(false);
}

// Each edit of the field sends its own search. The name is captured, so an answer is filed under
// the text it was asked for, even if the field has moved on since.
void ClientIntake::search(const QString& name)
{
    m_context.api.send(endpoints::searchAgents(m_user.shop, name), this, [this, name](const Answer& answer) {
        KeptAnswers kept(m_context.settings.dataDir);
        const QString shop = m_user.shop.value_or(QString());
        ListAnswer<AgentMatch> list = readList<AgentMatch>(answer, endpoints::keys::search);
        // An answer without matches is kept too, so that a search known to find nobody is
        // remembered as such.
        if (list.kind == ListAnswer<AgentMatch>::Kind::Records || list.kind == ListAnswer<AgentMatch>::Kind::Empty) {
            kept.keepAgentMatches(shop, name, answer.body.toUtf8());
        } else if (KeptAnswers::standsIn(answer)) {
            // The server is away: the agents of earlier searches whose name matches.
            if (const std::optional<KeptAnswers::Saved> matches = kept.agentMatches(shop, name))
                list = readList<AgentMatch>(matches->answer(), endpoints::keys::search);
        }
        if (list.kind != ListAnswer<AgentMatch>::Kind::Records)
            return;
        m_agentMatches = list.records;
        showMatches();
    });
}

void ClientIntake::showMatches()
{
    // The cast relies on the constructor having given m_matches a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_matches->layout());
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through deleteLater because a row may still be handling an event.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const bool dark = m_context.appState.darkMode();
    const QColor textColour = QColor::fromRgba(theme::textColor(dark));
    for (int i = 0; i < m_agentMatches.size(); ++i) {
        // The line goes before each row except the first, so three matches get two lines.
        if (i > 0) {
            auto* line = new QFrame(m_matches);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(theme::primary).name()));
            layout->addWidget(line);
        }
        // The row's callback holds its own shared pointer, so the agent outlives the clearing of
        // m_agentMatches in chooseAgent.
        const std::shared_ptr<const AgentMatch> agent = m_agentMatches.at(i);
        layout->addWidget(new AgentChoiceRow(
            agent, textColour, [this, agent] { chooseAgent(agent); }, m_matches));
    }
    layout->addStretch(1);
    // An empty list hides the box, which is how chooseAgent closes it.
    m_matchesBox->setVisible(!m_agentMatches.isEmpty());
}

void ClientIntake::chooseAgent(const std::shared_ptr<const AgentMatch>& agent)
{
    QLineEdit* edit = m_agentField->lineEdit();
    // Putting the name into the field must not start another search.
    const QSignalBlocker blocker(edit);
    edit->setText(textOrEmpty(agent->name));
    // The id and the name are set together. The order carries both, and completeOrder refuses if
    // either is missing.
    m_chosenAgentId = agent->id;
    m_chosenAgentName = agent->name;
    m_agentMatches.clear();
    // The row that was tapped is still delivering its click.
    QTimer::singleShot(0, this, &ClientIntake::showMatches);
}

void ClientIntake::selectTime()
{
    // Opens at the time picked last, or at the time the form was created if none has been picked.
    ClockTimePicker::pick(this, m_pickedTime, m_context.appState.darkMode(),
                          [this](QTime time) { setArrivalTime(time); });
}

void ClientIntake::setArrivalTime(QTime time)
{
    m_pickedTime = time;
    m_arrivalTime = arrivalTimeText(time);
    m_arrival->setText(*m_arrivalTime);
}

// No value means that the cart has no usable total. completeOrder tells the user so, and
// recordOrder sends nothing.
std::optional<double> ClientIntake::getTotalAmount(const QList<std::shared_ptr<const Service>>& cart) const
{
    return cartTotal(cart);
}

void ClientIntake::showConfirmedCode()
{
    const std::optional<QString>& confirmed = m_context.appState.confirmedCode();
    QLineEdit* edit = m_codeField->lineEdit();
    if (confirmed) {
        edit->setText(*confirmed);
        // A confirmed code can no longer be edited by hand; the action in the field takes it off
        // the cart instead.
        edit->setReadOnly(true);
    } else if (m_showingConfirmedCode) {
        // Reached only when the field was showing a confirmed code that is now gone. A code the
        // user is still typing therefore survives unrelated changes of the state.
        edit->clear();
        edit->setReadOnly(false);
    }
    m_showingConfirmedCode = confirmed.has_value();
    m_removeCode->setVisible(m_showingConfirmedCode);
    m_paidNote->setVisible(m_showingConfirmedCode);
    m_paidNote->setText(confirmedCodeNote());
}

QString ClientIntake::confirmedCodeNote() const
{
    const QString paid = QStringLiteral("Paid: this code was confirmed for the cart");
    const std::optional<qint64> amount = m_context.appState.confirmedCodeCents();
    const std::optional<double> total = m_context.appState.cartTotal();
    // Without both figures there is nothing to compare, so the plain note stands.
    if (!amount || !total)
        return paid;
    // The cart may have changed since the code was confirmed: it is checked against the new total.
    PaymentAnswer figures;
    // Rounded rather than cut, because a product of doubles can fall just short: 19.99 * 100 comes
    // out slightly under 1999, and a plain cast would give 1998.
    figures.totalCents = qint64(std::llround(*total * 100));
    // What is paid is capped at the total, and the rest is change. For a total of 150000 cents, a
    // code worth 100000 gives 50000 due and no change, while one worth 200000 gives 150000 paid,
    // nothing due and 50000 change.
    figures.paidCents = std::min(*amount, *figures.totalCents);
    figures.dueCents = *figures.totalCents - *figures.paidCents;
    figures.changeCents = *amount - *figures.paidCents;
    // The code covers the total exactly, so the figures would add nothing.
    if (*figures.dueCents == 0 && *figures.changeCents == 0)
        return paid;
    return paymentFiguresText(figures);
}

// Returns false only for a code of the wrong length, after telling the user. True with no value in
// code means that none was given, which is allowed.
bool ClientIntake::readCode(std::optional<QString>& code)
{
    // A confirmed code wins over the text of the field and is not measured again.
    if (const std::optional<QString>& confirmed = m_context.appState.confirmedCode()) {
        code = confirmed;
        return true;
    }
    const QString typed = m_codeField->lineEdit()->text();
    if (!typed.isEmpty() && typed.size() != mpesaCode::length) {
        Toast::show(this, QStringLiteral("INVALID"), palette::red, Toast::Length::Long);
        return false;
    }
    code = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    return true;
}

void ClientIntake::completeOrder()
{
    // The checks run in turn and stop at the first that fails, so one press shows one message.
    // These values are set by the handlers of the form, not read from the widgets now.
    if (!m_clientPhone || !m_arrivalTime || !m_chosenAgentName || !m_chosenAgentId || !m_chosenStoreName) {
        Toast::show(this, QStringLiteral("Please fill in all the required fields"), palette::redAccent);
        return;
    }
    // The server cannot record an order for a number the field itself refuses.
    if (!m_phone->isValid()) {
        Toast::show(this, QStringLiteral("Invalid Mobile Number"), palette::redAccent);
        m_phone->lineEdit()->setFocus();
        return;
    }
    if (!getTotalAmount(m_context.appState.cart())) {
        Toast::show(this, tr("A service in the cart has no valid price: remove it first"), palette::redAccent);
        return;
    }
    // The order records how it is paid as chosen, never a way nobody picked.
    if (m_payMode == PaymentMethod::Before) {
        Toast::show(this, QStringLiteral("Please choose how the order will be paid for."), palette::redAccent);
        return;
    }
    std::optional<QString> code;
    if (!readCode(code))
        return;
    // Goes into a member because the outcome comes after this method returns. recorded or
    // leaveToOutbox takes it from there.
    if (!readCash(m_pendingCash))
        return;
    Toast::show(this, QStringLiteral("Pay After"), palette::white);
    recordOrder(m_context.appState, code);
}

void ClientIntake::recordOrder(AppState& appState, const std::optional<QString>& mpesaCode)
{
    // Worked out again from the cart as it stands, and this one figure is used both in the order's
    // fields and in what recorded reports.
    const std::optional<double> total = getTotalAmount(appState.cart());
    if (!total)
        return;
    // The same cart sent again carries the same reference, so the server records it once.
    const QString ref = appState.orderRef();
    QueuedOrder order;
    order.ref = ref;
    order.shop = textOrEmpty(m_user.shop);
    order.userId = textOrEmpty(m_user.id);
    // Only the fields of the request are kept: the outbox does the sending, now or later.
    order.fields = endpoints::completeOrder(m_user.shop, m_arrivalTime, m_chosenAgentName, m_clientPhone,
                                            appState.cart(), m_chosenAgentId, m_chosenStoreName, *total,
                                            paymentMethodText(m_payMode), ref, east_africa::now())
                       .fields;
    // Travels beside the fields, not among them.
    order.mpesaCode = mpesaCode;
    // An order the server could never take is not kept to be sent again and again.
    if (firstAbsentField(order.fields) || !m_user.shop || !m_user.id) {
        showSnackbar(this, QStringLiteral("An error has occurred"), u"red");
        return;
    }
    // The server is known to be away (nothing has been answered since a request went unanswered):
    // the order waits in the outbox from the press, and the next client is served at once, without
    // waiting on a send that cannot be answered. Should the server answer after all, the outbox
    // decides the order as it does for every queued one. Without a journal nothing would keep the
    // order, so the press then waits on the send like any other.
    if (appState.serverAway() && m_context.outbox.journal().isOpen()) {
        // The handler returns true only where the form has settled the order with the answer.
        // Returning false leaves the decision to the outbox.
        m_context.outbox.submit(order, this, [](const Answer&) { return false; });
        leaveToOutbox();
        return;
    }
    // Both the patience timer and the answer hold the loading dialog: whichever ends the wait
    // closes it, and it goes with them should the form go first.
    const std::shared_ptr<Dialogs::LoadingHold> loading = Dialogs::holdLoadingDialog(this);
    // Stops a second press while the first is waiting. An answer within the wait enables the
    // button again.
    m_complete->setEnabled(false);
    // Past this, the desk does not wait for the server: the order waits in the outbox instead.
    auto waiting = std::make_shared<bool>(true);
    // The timer and the answer share the waiting flag. Whichever comes first clears it and ends
    // the wait, and the other finds it false and leaves the form alone, so an order is not cleared
    // or reported twice.
    QTimer::singleShot(answerPatienceMs, this, [this, loading, waiting] {
        if (!*waiting)
            return;
        *waiting = false;
        loading->close();
        leaveToOutbox();
    });
    // These are the codes read from an answer that did arrive. The 500 among them is a code
    // carried by an answer whose status is below 500, as a status of 500 or more goes to the
    // outbox before the notices are looked at.
    const AnswerNotices notices{
        .codes = {{201, AnswerNotice::toast(QStringLiteral("Success"), QStringLiteral("green"))},
                  {403, AnswerNotice::toast(QStringLiteral("Customer already exists"), QStringLiteral("blue"))},
                  {500,
                   AnswerNotice::toast(QStringLiteral("The order was not recorded: the server could not record it"),
                                       palette::redAccent)}},
        // No answer and a failing server (5xx) never get here: the outbox keeps that order.
        .otherStatus = AnswerNotice::toast(QStringLiteral("ERROR: "), palette::green, AnswerNotice::Adds::Status)
                           .followedBy(QStringLiteral(" occurred")),
        .change = false};
    m_context.outbox.submit(
        order, this, [this, loading, waiting, notices, &appState, mpesaCode, ref, total](const Answer& a) {
            // The timer has already left the order to the outbox and cleared the form, so a late
            // answer is not shown here.
            if (!*waiting)
                return false;
            *waiting = false;
            loading->close();
            m_complete->setEnabled(true);
            // No answer, or a failing server: the order is kept and sent when the server is back.
            if (a.failed || a.status >= 500) {
                leaveToOutbox();
                return false;
            }
            // recorded runs only for the code 201. After another code the cart and the fields
            // stay, so the user can correct the order and press again.
            notifyAnswer(this, readCheckedCode(a), notices, {{201, [this, &appState, mpesaCode, ref, total] {
                                                                  recorded(appState, mpesaCode, ref, *total);
                                                              }}});
            // The answer has been shown to the user and settles the order, even when it was a
            // refusal such as 403. The order is therefore not kept for another try.
            return true;
        });
}

void ClientIntake::recorded(AppState& appState, const std::optional<QString>& mpesaCode, const QString& ref,
                            double total)
{
    // Gathered before the fields and the cart are cleared below, since both feed it. The way of
    // paying loses its prefix here: "PaymentMethod.After" becomes "After".
    const DeskOrder desk{appState.cart(),
                         textOrEmpty(m_clientPhone),
                         textOrEmpty(m_chosenAgentName),
                         textOrEmpty(m_chosenStoreName),
                         paymentMethodText(m_payMode).section(u'.', 1),
                         east_africa::now(),
                         ref,
                         std::nullopt};
    // The order is recorded: the cart is done with, whatever becomes of the code. Emptying it
    // discards this form once control returns to the event loop.
    clearTextFields();
    appState.clearOrderedCart();
    // Takes the amount and empties the member in one step, so it cannot be counted for the next
    // order.
    const std::optional<double> cash = std::exchange(m_pendingCash, std::nullopt);
    // A code or cash still has to be put against the order just recorded, so the listener gets the
    // reference, the total and both payments. With neither, the order is finished.
    if (mpesaCode || cash)
        Q_EMIT orderRecorded(RecordedOrder{ref, mpesaCode, cash, total, desk});
    else
        Q_EMIT orderDone(desk);
}

bool ClientIntake::readCash(std::optional<double>& cash)
{
    const QString typed = m_cashField->lineEdit()->text().trimmed();
    // Reset before anything else, because m_pendingCash can still hold the amount of an earlier
    // press whose order was refused.
    cash.reset();
    if (typed.isEmpty())
        return true;
    bool ok = false;
    const double received = QLocale::c().toDouble(typed, &ok);
    // The validator lets unfinished input stand in the field, so the text is checked again: a lone
    // "." does not parse, and "0" parses but is not a payment.
    if (!ok || !std::isfinite(received) || received <= 0) {
        Toast::show(this, QStringLiteral("Type the cash received"), palette::red, Toast::Length::Long);
        m_cashField->lineEdit()->setFocus();
        return false;
    }
    cash = received;
    return true;
}

// Reached from three places: at the press when the server is known to be away, from the timer, and
// from an answer that failed or has a status of 500 or more. In each, the order has already been
// submitted to the outbox.
void ClientIntake::leaveToOutbox()
{
    // The cash can be recorded only against an order the server holds.
    const std::optional<double> cash = std::exchange(m_pendingCash, std::nullopt);
    // The form is about to be cleared, so when cash was typed the message repeats the amount for
    // the user to record later.
    Toast::show(this,
                cash ? QStringLiteral("The server cannot be reached: the order is saved and will be sent when the "
                                      "server is back; record the cash of %1 on it then")
                           .arg(formatAmount(decimalText(*cash), kesPrefix))
                     : QStringLiteral("The server cannot be reached: the order is saved and will be sent when the "
                                      "server is back"),
                palette::blue, Toast::Length::Long);
    // The next client is served at once; the order is the outbox's now.
    clearTextFields();
    m_context.appState.clearOrderedCart();
    // Sent last, so a listener finds the cart already emptied.
    Q_EMIT orderQueued();
}

void ClientIntake::clearTextFields()
{
    m_phone->clear();
    m_cashField->clear();
    // Reset after the field is cleared, so that a number the field may report while clearing does
    // not stay behind.
    m_clientPhone.reset();
    // Without the phone, the agent's name and the time, completeOrder refuses to send until they
    // are given again.
    m_chosenAgentName.reset();
    m_arrivalTime.reset();
    m_arrival->clear();
}

void ClientIntake::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* top = window();
    // 30 percent of the form's width but at least 140: a form 600 wide gives 180, one 300 wide
    // gives 140.
    m_complete->setFixedWidth(qMax(140, width() * 30 / 100));
    // 45 percent of the window's width, at least 200, but never wider than the form less its two
    // margins of 24. A window 800 wide gives 360. In a form 240 wide the limit is 192, which wins
    // over the 200.
    m_storeChooser->setFixedWidth(qMin(width() - 48, qMax(200, top->width() * 45 / 100)));
    // Measured on the window, not the form: 700 high gives 140, and 300 high gives the minimum of
    // 80.
    m_matchesBox->setFixedHeight(qMax(80, top->height() * 20 / 100));
}

void ClientIntake::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    const QColor textColour = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(0x4A, 0xC8, 0xEA) : QColor::fromRgba(theme::primary);
    const QString colour = textColour.name();
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(colour));
    // The icon labels are not members, so they are found by the object names given in the
    // constructor. Renaming one there without changing it here would leave it without a picture.
    if (auto* icon = findChild<QLabel*>(QStringLiteral("attachClientIcon")))
        icon->setPixmap(Icons::pixmap(u"person", 26, textColour, devicePixelRatioF()));
    if (auto* alarm = findChild<QLabel*>(QStringLiteral("arrivalTimeIcon")))
        alarm->setPixmap(Icons::pixmap(u"alarm", 22, accent, devicePixelRatioF()));
    m_timeText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(colour));
    m_arrival->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(colour));
    m_phone->setColours(textColour, accent,
                        dark ? QColor::fromRgba(theme::darkPanel) : QColor::fromRgba(theme::lightPage));
    m_agentField->setColours(textColour, accent);
    if (auto* clear = m_agentField->lineEdit()->findChild<QAction*>(QStringLiteral("agentSearchClear")))
        clear->setIcon(Icons::icon(u"close", textColour));
    m_codeField->setColours(textColour, accent);
    m_cashField->setColours(textColour, accent);
    m_removeCode->setIcon(Icons::icon(u"close", textColour));
    m_paidNote->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: bold;").arg(accent.name()));
    m_storeChooser->setColours(textColour, dark ? QColor(0x0A, 0x38, 0x44) : QColor(0xEE, 0xEE, 0xEE));
    // The second rule reaches through the scroll area's viewport to the widget that holds the
    // rows, so that both have the same background.
    m_matchesBox->setStyleSheet(QStringLiteral("QScrollArea#agentMatches { background: %1; border-radius: 10px; }"
                                               "QScrollArea#agentMatches > QWidget > QWidget { background: %1; }")
                                    .arg(dark ? QStringLiteral("#0A3844") : QStringLiteral("#F5F5F5")));
    m_question->setColour(textColour);
    const QString radio = radioStyleSheet(textColour, accent);
    m_after->setStyleSheet(radio);
    if (m_redo)
        m_redo->setStyleSheet(radio);
    // The rows take their text colour when they are created, so a change of mode has to build them
    // again.
    if (!m_agentMatches.isEmpty())
        showMatches();
}
