#include "admin/store_form.h"

#include "api/field_rules.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/submit_hold.h"
#include "controls/text_field.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/location_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StoreForm::StoreForm(AppContext& context, const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_plus(new QLabel(this)), m_heading(new QLabel(QStringLiteral("Add Store"), this)),
      m_name(new TextField(QStringLiteral("Store Name"), QString(), QStringLiteral("shop"), this)),
      m_location(new LocationField(context, this)), m_button(new QPushButton(buttonText, this))
{
    m_heading->setObjectName(QStringLiteral("storeFormHeading"));
    m_name->lineEdit()->setObjectName(QStringLiteral("storeNameField"));
    m_name->setLengthLimit(field_rules::storeNameLength);
    m_button->setObjectName(QStringLiteral("storeFormButton"));
    m_button->setFixedSize(140, 40);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(primaryButtonStyle() + QStringLiteral("QPushButton { border-radius: 10px; }"));

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(m_plus);
    heading->addWidget(m_heading);
    heading->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    layout->addLayout(heading);
    layout->addWidget(m_name);
    layout->addWidget(m_location);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_button, &QPushButton::clicked, this, &StoreForm::submitted);
    submit::ignoreDoubleClicks(m_button);
    // Enter in either field runs exactly what the button runs, and nothing while it is held.
    connect(m_name->lineEdit(), &QLineEdit::returnPressed, m_button, &QPushButton::click);
    connect(m_location->field()->lineEdit(), &QLineEdit::returnPressed, m_button, &QPushButton::click);
}

std::optional<QString> StoreForm::storeName() const
{
    return m_name->value();
}

std::optional<QString> StoreForm::problem(bool required) const
{
    const std::optional<QString> name = m_name->value();
    const std::optional<QString> location = m_location->location();
    if ((required || name) && !form_checks::filled(name))
        return QStringLiteral("Store details are required");
    if ((required || location) && !form_checks::filled(location))
        return QStringLiteral("Store details are required");
    if (auto tooLong = form_checks::tooLong(QStringLiteral("The store name"), name, field_rules::storeNameLength))
        return tooLong;
    if (auto tooLong = form_checks::tooLong(QStringLiteral("The location"), location, field_rules::locationLength))
        return tooLong;
    if (location && !m_location->hasCoordinates())
        return QStringLiteral("Pick the location from the suggestions");
    return std::nullopt;
}

void StoreForm::clearText()
{
    m_name->clear();
    m_location->clear();
}

void StoreForm::setHeading(const QString& text)
{
    m_heading->setText(text);
}

void StoreForm::showCurrent(const QString& name, const QString& location)
{
    m_name->lineEdit()->setPlaceholderText(name);
    m_location->field()->lineEdit()->setPlaceholderText(location);
}

void StoreForm::setHeadingSize(int iconSize, int textSize)
{
    m_iconSize = qMax(12, iconSize);
    QFont font = m_heading->font();
    font.setBold(true);
    font.setPixelSize(qMax(12, textSize));
    m_heading->setFont(font);
    drawHeading();
}

void StoreForm::applyTheme(bool darkMode)
{
    if (m_styled && m_dark == darkMode)
        return;
    m_styled = true;
    m_dark = darkMode;
    const QColor text = QColor::fromRgba(theme::textColor(darkMode));
    const QColor accent = darkMode ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_name->setColours(text, accent);
    m_location->setColours(darkMode, text, accent);
    drawHeading();
}

void StoreForm::drawHeading()
{
    // White on the dark page, where the brand colour hardly shows.
    const QColor plus = m_dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_plus->setPixmap(Icons::pixmap(u"add", m_iconSize, plus, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textColorName(m_dark)));
}

AnswerNotices storeNotices()
{
    const AnswerNotice failure =
        AnswerNotice::toast(QStringLiteral("AN ERROR OCCURRED: "), QStringLiteral("red"), AnswerNotice::Adds::Body);
    return {.codes = {{201, AnswerNotice::toast(QStringLiteral("SUCCESS"), QStringLiteral("green"))}, {500, failure}},
            .serverError = failure,
            .otherStatus = failure,
            .noAnswer = AnswerNotice::snackbar(QStringLiteral("Some error occurred: "), QStringLiteral("red"),
                                               AnswerNotice::Adds::Error)};
}
