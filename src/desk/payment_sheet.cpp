/*
 * Takes the payment for the cart by one of two ways that meet in topIt. A typed code goes through
 * confirmPayment, which first has the server check it against the cart total; a receipt from the
 * payment request panel goes to topIt directly. When the server accepts the code, topIt stores it
 * in the app state and asks for the sheet to close. The typed code is shared by the whole program
 * through mpesaCode, so open clears it before it builds a new sheet.
 */
#include "desk/payment_sheet.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bottom_sheet.h"
#include "controls/icons.h"
#include "controls/toast.h"
#include "desk/instruction_line.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_request_panel.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr Argb sheetDark = 0xFF01161C;

// Used both when the sheet opens and when the theme changes under it.
QColor sheetColour(bool dark)
{
    return dark ? QColor::fromRgba(sheetDark) : QColor(Qt::white);
}

// Both the code's check and its confirmation say this when no answer came.
AnswerNotice noAnswerNotice()
{
    return AnswerNotice::longToast(QStringLiteral("Something is not right"), palette::pink);
}

} // namespace

PaymentSheet::PaymentSheet(AppContext& context, const QString& shop, const QString& companyName, QWidget* parent)
    : QWidget(parent), m_context(context), m_shop(shop), m_companyName(companyName), m_instructions(new QVBoxLayout),
      m_request(new PaymentRequestPanel(context, shop, companyName, this)),
      m_codeField(new MpesaCodeField(context, shop, this)),
      m_confirm(new QPushButton(QStringLiteral("Confirm Payment"), this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("paymentSheet"));
    m_confirm->setObjectName(QStringLiteral("confirmPaymentButton"));
    m_confirm->setFixedHeight(40);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                            " border: none; border-radius: 20px; font-size: 14px; }")
                                 .arg(QColor::fromRgba(theme::primary).name()));
    // The close button is in no layout; resizeEvent keeps it in the corner.
    m_close->setObjectName(QStringLiteral("mpesaCloseButton"));
    m_close->setAutoRaise(true);
    m_close->setIconSize({24, 24});
    m_close->setFixedSize(36, 36);
    m_close->setToolTip(tr("Close"));
    m_close->setCursor(Qt::PointingHandCursor);

    m_instructions->setSpacing(14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 0);
    layout->setSpacing(0);
    layout->addLayout(m_instructions);
    layout->addSpacing(10);
    auto* requestRow = new QHBoxLayout;
    requestRow->addStretch(1);
    requestRow->addWidget(m_request);
    requestRow->addStretch(1);
    layout->addLayout(requestRow);
    layout->addSpacing(10);
    auto* codeRow = new QHBoxLayout;
    codeRow->addStretch(1);
    codeRow->addWidget(m_codeField);
    codeRow->addStretch(1);
    layout->addLayout(codeRow);
    layout->addSpacing(24);
    layout->addWidget(m_confirm, 0, Qt::AlignHCenter);
    layout->addSpacing(60);
    // Takes up the spare height, so that the rows above stay together at the top.
    layout->addStretch(1);

    rebuildInstructions();
    connect(m_confirm, &QPushButton::clicked, this, &PaymentSheet::confirmPayment);
    connect(m_close, &QToolButton::clicked, this, &PaymentSheet::closeRequested);
    // A receipt the client's phone paid goes the way of a typed code.
    connect(m_request, &PaymentRequestPanel::paid, this,
            [this](const QString& receipt) { topIt(m_context.appState, receipt); });
    connect(m_request, &PaymentRequestPanel::typeCodeInstead, this, [this] { m_codeField->lineEdit()->setFocus(); });
    // With the client's phone known and no code typed yet, Enter sends the prompt.
    connect(m_request, &PaymentRequestPanel::offered, this, [this] {
        // open puts the focus in the code field, and the server's offer arrives later. The focus
        // moves only while that field is empty, so a code being typed is not interrupted.
        if (m_codeField->lineEdit()->text().isEmpty() && !m_request->phoneText().isEmpty())
            m_request->focusPhone();
    });
    // The cart total is part of the first instruction, so a change in the app state writes the
    // lines anew.
    connect(&context.appState, &AppState::changed, this, &PaymentSheet::rebuildInstructions);
    connect(&context.appState, &AppState::darkModeChanged, this, &PaymentSheet::applyTheme);
    applyTheme();
}

BottomSheet* PaymentSheet::open(AppContext& context, QWidget* host, const QString& shop, const QString& companyName)
{
    // Otherwise a code typed in an earlier sheet could be confirmed from this one while its field
    // is still empty.
    mpesaCode::setCode(std::nullopt);
    auto* pay = new PaymentSheet(context, shop, companyName);
    BottomSheet::Style style;
    style.background = sheetColour(context.appState.darkMode());
    style.heightFraction = 0.8;
    BottomSheet* sheet = BottomSheet::open(host, pay, style);
    sheet->setObjectName(QStringLiteral("mpesaSheet"));
    connect(pay, &PaymentSheet::closeRequested, sheet, &BottomSheet::dismiss);
    // The sheet is the receiver, so the connection ends with it. The context is held by reference
    // and must outlive the sheet.
    connect(&context.appState, &AppState::darkModeChanged, sheet,
            [sheet, &context] { sheet->setBackground(sheetColour(context.appState.darkMode())); });
    pay->m_codeField->lineEdit()->setFocus();
    return sheet;
}

// Without a company name the text runs straight on to "M-PESA Till". Without a total it says so
// and still gives the till number.
QString PaymentSheet::payInstruction() const
{
    const std::optional<double> total = m_context.appState.cartTotal();
    const QString amount = total ? formatAmount(decimalText(*total), u"") : tr("(total unavailable)");
    const QString company = m_companyName.trimmed();
    const QString payee = company.isEmpty() ? QString() : company + QStringLiteral(", ");
    return QStringLiteral("Pay KES ") + amount + QStringLiteral(" to ") + payee + QStringLiteral("M-PESA Till ") +
           m_context.settings.mpesaTillNumber;
}

void PaymentSheet::rebuildInstructions()
{
    // takeAt hands over the item, and deleting the item does not delete its widget, so each is
    // removed on its own. The widget goes by deleteLater because this runs from a signal, possibly
    // while the old line is still handling an event. An empty layout gives null and ends the loop.
    while (QLayoutItem* item = m_instructions->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    auto* pay = new InstructionLine(m_context.appState, payInstruction(), this);
    pay->setObjectName(QStringLiteral("payInstruction"));
    auto* key = new InstructionLine(m_context.appState, QStringLiteral("Key in the TRANSACTION CODE below"), this);
    key->setObjectName(QStringLiteral("codeInstruction"));
    m_instructions->addWidget(pay);
    m_instructions->addWidget(key);
}

// Only the close icon is redrawn here; the background behind it is changed by the connection made
// in open.
void PaymentSheet::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    m_close->setIcon(Icons::icon(u"close", dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary)));
}

void PaymentSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_close->move(width() - m_close->width() - 10, 10);
    // Keeps the button above the rows it may overlap, so that it can be clicked.
    m_close->raise();
    // The widths follow the whole window, not this sheet. In a window 1200 wide the fields get 600
    // and the button 540; at 400 the lower limits of 260 and 200 hold.
    const int windowWidth = window() ? window()->width() : width();
    m_codeField->setFixedWidth(qMax(260, windowWidth / 2));
    m_request->setFixedWidth(qMax(260, windowWidth / 2));
    m_confirm->setFixedWidth(qMax(200, windowWidth * 45 / 100));
}

void PaymentSheet::confirmPayment()
{
    const std::optional<QString>& typed = mpesaCode::code();
    // The code is read from the shared value, which the field stores at each change. One that is
    // absent or not exactly ten characters long is refused before anything is sent.
    if (!typed || typed->size() != mpesaCode::length) {
        Toast::show(this, QStringLiteral("INVALID"), palette::red, Toast::Length::Long);
        return;
    }
    const std::optional<double> total = m_context.appState.cartTotal();
    // Without a total there is nothing to check the code against, so it is not sent.
    if (!total) {
        Toast::show(this, tr("A service in the cart has no valid price: remove it first"), palette::redAccent);
        return;
    }
    // Only a code that covers the total may be used: the check first, the confirmation on 201.
    const QString code = *typed;
    AnswerNotices notices = codeCheckNotices(*total);
    // The notice for a good check is emptied, because topIt follows at once and reports the
    // outcome itself.
    notices.codes[201] = {};
    // The check made while typing keeps quiet about these answers. Here the user has pressed the
    // button and must learn that nothing was confirmed.
    notices.otherCode = notices.unreadable =
        AnswerNotice::longToast(tr("The code could not be checked, so it was not confirmed"), QStringLiteral("red"));
    notices.noAnswer = noAnswerNotice();
    // The lambda holds its own copy of the code, so the one confirmed is the one that was checked,
    // even if the shared value changes before the answer.
    Dialogs::sendWithLoading(
        m_context.api, this, endpoints::swalletCodes(code, m_shop, *total), this,
        [this, code, notices](const Answer& a) {
            notifyAnswer(this, readCheckedCode(a), notices, {{201, [this, code] { topIt(m_context.appState, code); }}});
        });
}

// Has the server confirm a code for this shop. Both ways of paying end here, so the notices must
// suit a typed code and a receipt alike.
void PaymentSheet::topIt(AppState& appState, const QString& code)
{
    const auto red = [](const QString& text) { return AnswerNotice::longToast(text, palette::red); };
    const AnswerNotice unknownCode = red(QStringLiteral("TRANSACTION CODE DOES NOT EXIST"));
    const AnswerNotice failed = red(QStringLiteral("ERROR"));
    const AnswerNotices notices{
        .codes = {{201, AnswerNotice::longToast(QStringLiteral("Payment Confirmed"), palette::green)},
                  {403, AnswerNotice::longToast(QStringLiteral("Something went wrong"), palette::purple)},
                  {500, red(QStringLiteral("An error Occurred"))},
                  {405, unknownCode},
                  {4000, unknownCode},
                  {402, red(QStringLiteral("TRANSACTION CODE HAS ALREADY BEEN USED"))}},
        .serverError = failed,
        .otherStatus = failed,
        .noAnswer = noAnswerNotice(),
        .change = false};
    Dialogs::sendWithLoading(m_context.api, this, endpoints::stopit(code, m_shop, endpoints::Amounts::Asked), this,
                             [this, notices, &appState, code](const Answer& a) {
                                 const PaymentReply reply = readPaymentReply(a);
                                 // An accepted code counts even when the reply carries no amounts;
                                 // the app state then gets the code with no amount.
                                 const std::optional<qint64> amount =
                                     reply.amounts ? reply.amounts->amountCents : std::nullopt;
                                 notifyAnswer(this, reply.code, notices, {{201, [this, &appState, code, amount] {
                                                                               // The cart keeps its lines; the code is
                                                                               // now the cart's, and its order is paid
                                                                               // with it.
                                                                               appState.setConfirmedCode(code, amount);
                                                                               // Comes after the code is stored, and only on 201.
                                                                               // After another answer the sheet stays open, so a
                                                                               // different code can be tried.
                                                                               Q_EMIT closeRequested();
                                                                           }}});
                             });
}
