/*
 * Holds the building blocks of the service forms: the text fields, the duration boxes, the painted
 * card around them, the entry checks and the answer notices. Typed numbers pass
 * DecimalCharactersFilter first, which only drops characters, and are turned into values by
 * decimalNumber. The form that uses these parts reads the values and gives them to serviceProblem,
 * which returns the first complaint or nothing. The duration boxes and that check share the same
 * limits from field_rules, so the boxes offer no value that the check finds out of range.
 */
#include "admin/service_form.h"

#include "api/field_rules.h"
#include "controls/scroll_bar_style.h"
#include "controls/style_sheet_parts.h"
#include "controls/text_field.h"
#include "utils/form_checks.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

DecimalCharactersFilter::DecimalCharactersFilter(QObject* parent) : QValidator(parent) {}

// Cleans the text in place and accepts whatever remains, so typing is never blocked. Pasting
// "$1,250.50" leaves "1250.50", and a cursor behind the ninth character moves to behind the
// seventh. Even an empty text or "1.2.3" is accepted; whether it is a number is decided later by
// decimalNumber.
QValidator::State DecimalCharactersFilter::validate(QString& input, int& position) const
{
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // Only the ASCII digits and the point stay, so signs, exponents and digits of other
        // scripts cannot get through a field.
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            kept.append(c);
            if (i < position)
                ++keptBeforeCursor;
        }
    }
    input = kept;
    // The cursor moves back by the number of characters dropped before it; otherwise it could
    // point past the end of the shorter text.
    position = keptBeforeCursor;
    return Acceptable;
}

// Counts from 0 and stops before count: 3 gives 0, 1, 2. Zero or a negative count gives an empty
// list, and qMax keeps the negative one away from reserve.
QList<int> createNumbers(int count)
{
    QList<int> numbers;
    numbers.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i)
        numbers.append(i);
    return numbers;
}

std::optional<double> decimalNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool number = false;
    const double value = text->trimmed().toDouble(&number);
    return number ? std::optional<double>(value) : std::nullopt;
}

bool commissionTooHigh(const std::optional<QString>& commissionText)
{
    const std::optional<double> rate = decimalNumber(commissionText);
    // Exactly 100 is not too high. Missing or unreadable text also answers false, so this does not
    // replace the check in serviceProblem.
    return rate && *rate > 100;
}

QString defaultServicePhotoBase64()
{
    QFile file(QStringLiteral(":/assets/images/service_default.png"));
    // If the resource cannot be opened the result is an empty string, with no other sign of
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll().toBase64());
}

// The checks run in a fixed order and the first one that fails decides the text, so the user sees
// one problem at a time. A missing name or commission is let through; a form that requires them
// must check that itself.
std::optional<QString> serviceProblem(const std::optional<QString>& name, double amount,
                                      const std::optional<QString>& commissionText, int hours, int minutes)
{
    if (name && !form_checks::filled(name))
        return QStringLiteral("The service name cannot be empty");
    if (auto tooLong = form_checks::tooLong(QStringLiteral("The service name"), name, field_rules::serviceNameLength))
        return tooLong;
    // The limit itself is allowed. The English locale groups the digits, so a limit of 1000000
    // would be written 1,000,000.
    if (amount > field_rules::maximumPrice)
        return QStringLiteral("The amount can be at most %1")
            .arg(QLocale(QLocale::English).toString(qint64(field_rules::maximumPrice)));
    const std::optional<double> rate = decimalNumber(commissionText);
    // The test for an empty rate comes first because the comparisons dereference it. Both ends of
    // the range are allowed, and 12.5 passes as well.
    if (commissionText && (!rate || *rate < 0 || *rate > field_rules::maximumCommission))
        return QStringLiteral("The commission must be a number from 0 to 100");
    if (hours < 0 || hours > field_rules::maximumHours || minutes < 0 || minutes > field_rules::maximumMinutes)
        return QStringLiteral("Pick the time the service should take");
    // Each box may stand at 0 by itself: 1 hour and 0 minutes passes, 0 and 0 does not.
    if (hours == 0 && minutes == 0)
        return QStringLiteral("The service must take at least one minute");
    return std::nullopt;
}

ServiceFields::ServiceFields(QWidget* parent)
    : QWidget(parent), m_name(new TextField(QStringLiteral("Service Name"), QString(), QStringLiteral("work"), this)),
      m_amount(new TextField(QStringLiteral("Amount"), QString(), QStringLiteral("attach_money"), this)),
      m_commission(new TextField(QStringLiteral("Commission (%)"), QString(), QStringLiteral("calculate"), this))
{
    m_name->lineEdit()->setObjectName(QStringLiteral("serviceNameField"));
    // The same limit that serviceProblem checks.
    m_name->setLengthLimit(field_rules::serviceNameLength);
    m_amount->lineEdit()->setObjectName(QStringLiteral("amountField"));
    m_commission->lineEdit()->setObjectName(QStringLiteral("commissionField"));
    for (TextField* numeric : {m_amount, m_commission}) {
        // Each line edit owns its filter, since setValidator does not take ownership.
        numeric->lineEdit()->setValidator(new DecimalCharactersFilter(numeric->lineEdit()));
        // This only suggests a keyboard on devices that show one; the filter is what restricts the
        // characters.
        numeric->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_name);
    layout->addWidget(m_amount);
    layout->addWidget(m_commission);
}

std::optional<QString> ServiceFields::serviceName() const
{
    return m_name->value();
}

double ServiceFields::amount() const
{
    // Missing text and text that is no number both become 0, so the caller cannot tell them from a
    // typed 0.
    return decimalNumber(m_amount->value()).value_or(0);
}

std::optional<QString> ServiceFields::commissionText() const
{
    // Passed on as text, not as a number, so that serviceProblem can tell a missing commission
    // from an unreadable one.
    return m_commission->value();
}

// Sets only the placeholders; the text in the line edits stays as it is.
void ServiceFields::showCurrent(const QString& name, const QString& amount, const QString& commission)
{
    m_name->lineEdit()->setPlaceholderText(name);
    m_amount->lineEdit()->setPlaceholderText(amount);
    m_commission->lineEdit()->setPlaceholderText(commission);
}

void ServiceFields::clear()
{
    m_name->clear();
    m_amount->clear();
    m_commission->clear();
}

void ServiceFields::setColours(const QColor& text, const QColor& accent)
{
    m_name->setColours(text, accent);
    m_amount->setColours(text, accent);
    m_commission->setColours(text, accent);
}

DurationChooser::DurationChooser(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(caption, this)), m_hours(new QComboBox(this)),
      m_minutesBox(new QComboBox(this))
{
    m_caption->setObjectName(QStringLiteral("durationCaption"));
    m_hours->setObjectName(QStringLiteral("hourChooser"));
    m_minutesBox->setObjectName(QStringLiteral("minutesChooser"));
    forgetPopupWhenGone(m_hours);
    forgetPopupWhenGone(m_minutesBox);
    m_hours->setPlaceholderText(QStringLiteral("Hour"));
    m_minutesBox->setPlaceholderText(QStringLiteral("Minutes"));
    // One is added because createNumbers stops before its count: a maximum of 5 offers 0 to 5. The
    // number is also stored as item data, where showCurrent and the activated handlers look it up.
    for (int hour : createNumbers(field_rules::maximumHours + 1))
        m_hours->addItem(QString::number(hour), hour);
    for (int minute : createNumbers(field_rules::maximumMinutes + 1))
        m_minutesBox->addItem(QString::number(minute), minute);
    // A placeholder shows only while nothing is selected, so with this both boxes open on their
    // first entry, 0.
    m_hours->setCurrentIndex(0);
    m_minutesBox->setCurrentIndex(0);
    m_minutesBox->setMaxVisibleItems(12);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    const std::pair<QString, QComboBox*> columns[] = {{QStringLiteral("Hours"), m_hours},
                                                      {QStringLiteral("Minutes"), m_minutesBox}};
    int column = 0;
    for (const auto& [label, box] : columns) {
        // The labels are collected so that setColours can reach them later.
        auto* title = new QLabel(label, this);
        m_labels.append(title);
        box->setMinimumSize(120, 34);
        grid->addWidget(title, 0, column);
        grid->addWidget(box, 1, column);
        ++column;
    }
    // The empty third column takes the spare width and keeps the two boxes together on the left.
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_caption);
    layout->addLayout(grid);

    // QComboBox::activated comes only from a choice by the user, also when the same entry is
    // picked again. Indexes set from code, here or in showCurrent, leave m_hour and m_minutes
    // unchanged.
    connect(m_hours, &QComboBox::activated, this, [this](int index) { m_hour = m_hours->itemData(index).toInt(); });
    connect(m_minutesBox, &QComboBox::activated, this,
            [this](int index) { m_minutes = m_minutesBox->itemData(index).toInt(); });
}

void DurationChooser::showCurrent(int hours, int minutes)
{
    // findData returns -1 for a number that is not offered, and the box then keeps its entry. The
    // two boxes are handled apart, so one can change without the other.
    if (const int index = m_hours->findData(hours); index >= 0)
        m_hours->setCurrentIndex(index);
    if (const int index = m_minutesBox->findData(minutes); index >= 0)
        m_minutesBox->setCurrentIndex(index);
}

void DurationChooser::setColours(const QColor& text, const QColor& field)
{
    m_caption->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(text.name()));
    for (QLabel* label : std::as_const(m_labels))
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(text.name()));
    // The drop-down part stays inside the box's rounded corners.
    const QString style = QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 4px 10px; font-size: 14px; }"
                                         "QComboBox::drop-down { border: none; width: 22px;"
                                         " border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                                         "QComboBox::down-arrow { image: url(:/assets/images/drop_down.svg);"
                                         " width: 18px; height: 18px; }"
                                         "QComboBox QAbstractItemView { color: %1; background: %2; }")
                              .arg(text.name(), field.name(), text.name());
    m_hours->setStyleSheet(style);
    m_minutesBox->setStyleSheet(style);
}

// The card turns the usual nesting round: it gets no parent itself, and the given parent receives
// the scroll area, which holds the holder, which holds the card. A page must therefore lay out the
// scroll area; placing the card directly would pull it out of the holder.
ServiceFormCard::ServiceFormCard(QWidget* parent)
    : QWidget(nullptr), m_scroll(new QScrollArea(parent)), m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("serviceFormCard"));
    setMaximumWidth(640);
    setMinimumWidth(420);
    m_rows->setContentsMargins(32, 24, 32, 24);
    m_rows->setSpacing(16);
    auto* holder = new QWidget;
    // The style sheet below finds the holder by this name, so the two must change together.
    holder->setObjectName(QStringLiteral("serviceFormHolder"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 8, 0, 8);
    centred->addStretch(1);
    // The card takes about four sixths of the width within its limits: a holder 900 wide gives
    // about 600, while at 1200 the maximum of 640 holds and the stretches take the rest.
    centred->addWidget(this, 4);
    centred->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("serviceFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#serviceFormHolder"
                                           " { background: transparent; }") +
                            thinScrollBarStyle());
    // Without this the viewport could fill itself with the palette colour and hide the page behind
    // the card.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(holder);
}

void ServiceFormCard::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void ServiceFormCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Nothing is painted outside the rounded path, so the page's background shows at the four
    // corners.
    box.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(box, m_colour);
}

AnswerNotices serviceNotices()
{
    // Designated initialisers must follow the order in which AnswerNotices declares its members.
    return {.codes = {{201, AnswerNotice::snackbar(QStringLiteral("Success"), QStringLiteral("green"))}},
            .serverError = AnswerNotice::snackbar(QStringLiteral("AN ERROR OCCURRED"), QStringLiteral("red")),
            .otherStatus = AnswerNotice::snackbar(QStringLiteral("ERROR OCCURRED!"), QStringLiteral("red")),
            .noAnswer =
                AnswerNotice::snackbar(QStringLiteral("ERROR: "), QStringLiteral("blue"), AnswerNotice::Adds::Error)};
}

AnswerNotices serviceUpdateNotices()
{
    // Each call of serviceNotices builds a new object, so the entry added for 500 does not show up
    // in the notices of other callers.
    AnswerNotices notices = serviceNotices();
    notices.codes.insert(500, AnswerNotice::snackbar(QStringLiteral("Your service was not updated. Please try again."),
                                                     QStringLiteral("red")));
    return notices;
}
