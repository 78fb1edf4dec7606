/*
 * Takes a payment code as the user types it, turns it to upper case, and keeps it in a variable
 * shared by the whole program. Once the text reaches full length, the code goes to the server with
 * the shop and the cart total, and the answer's status picks the notice shown. The check itself is
 * a free function, so other screens can run it without this widget.
 */
#include "desk/mpesa_code_field.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/text_field.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Outlives the fields that write to it. It is absent until the first setCode; clearing the field
// by hand leaves an empty string here, not an absent value.
std::optional<QString> sharedCode;
constexpr Argb serverErrorRed = 0xFFD32F2F;
} // namespace

UpperCaseTextFormatter::UpperCaseTextFormatter(QObject* parent) : QValidator(parent) {}

QString UpperCaseTextFormatter::formatEditUpdate(const QString&, const QString& newValue)
{
    return newValue.toUpper();
}

QValidator::State UpperCaseTextFormatter::validate(QString& input, int& position) const
{
    // QLineEdit takes back the rewritten input, so textEdited already carries capitals. Every
    // input is Acceptable because this validator only rewrites; the length limit comes from
    // setMaxLength.
    input = formatEditUpdate(QString(), input);
    position = qMin(position, int(input.size()));
    return Acceptable;
}

namespace mpesaCode {

const std::optional<QString>& code()
{
    return sharedCode;
}

void setCode(std::optional<QString> code)
{
    sharedCode = std::move(code);
}

} // namespace mpesaCode

MpesaCodeField::MpesaCodeField(AppContext& context, const QString& shop, QWidget* parent)
    : QWidget(parent), m_context(context), m_shop(shop),
      m_field(new TextField(QStringLiteral("Trans Code"), QString(), QStringLiteral("receipt"), this))
{
    setObjectName(QStringLiteral("mpesaCodeField"));
    setFixedHeight(100);
    QLineEdit* edit = m_field->lineEdit();
    edit->setObjectName(QStringLiteral("transCodeField"));
    edit->setMaxLength(mpesaCode::length);
    edit->setValidator(new UpperCaseTextFormatter(edit));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->addWidget(m_field);
    // textEdited fires for the user's edits but not for setText, so text filled in by code is
    // neither stored nor checked here. Partial codes are stored too; only the check waits for the
    // full length.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        mpesaCode::setCode(text);
        if (text.size() == mpesaCode::length)
            validateCode(text, m_context.appState);
    });
    connect(&context.appState, &AppState::darkModeChanged, this, &MpesaCodeField::applyTheme);
    applyTheme();
}

QLineEdit* MpesaCodeField::lineEdit() const
{
    return m_field->lineEdit();
}

void MpesaCodeField::validateCode(const QString& code, AppState& appState)
{
    Q_UNUSED(appState);
    checkCodeAsTyped(m_context, this, m_shop, code);
}

void checkCodeAsTyped(AppContext& context, QWidget* screen, const QString& shop, const QString& code)
{
    const std::optional<double> total = context.appState.cartTotal();
    // Without a total there is nothing to check the payment against.
    if (!total)
        return;
    // Upper-cased again because callers may pass text that never went through the validator. The
    // total is captured by value, so the notice quotes the amount that was sent even if the cart
    // changes before the answer arrives.
    context.api.send(endpoints::swalletCodes(code.toUpper(), shop, *total), screen, [screen, total](const Answer& a) {
        notifyAnswer(screen, readCheckedCode(a), codeCheckNotices(*total));
    });
}

AnswerNotices codeCheckNotices(double total)
{
    const AnswerNotice serverError = AnswerNotice::longToast(QStringLiteral("Server Error"), serverErrorRed);
    // 202 is not a success here: it reports a payment below the total. 500 has its own entry, for
    // a code that is not valid, apart from the general server error.
    return {.codes = {{201, AnswerNotice::longToast(QStringLiteral("Code Valid"), QStringLiteral("green"))},
                      {403, AnswerNotice::longToast(QStringLiteral("Code Already used"), QStringLiteral("purple"))},
                      {500, AnswerNotice::longToast(QStringLiteral("Code not valid"), QStringLiteral("red"))},
                      {202,
                       AnswerNotice::toast(QStringLiteral("Amount paid is less than ") + formatAmount(total, kshPrefix),
                                           QStringLiteral("white"))}},
            .serverError = serverError,
            .otherStatus = serverError,
            .change = false};
}

void MpesaCodeField::applyTheme()
{
    const bool dark = m_context.appState.darkMode();
    m_field->setColours(QColor::fromRgba(theme::textColor(dark)), QColor::fromRgba(theme::primary));
    // The box colour is read in paintEvent, so a theme change needs a repaint as well as new field
    // colours.
    update();
}

void MpesaCodeField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, QColor::fromRgba(m_context.appState.darkMode() ? 0xFF033C4B : theme::lightTile));
}
