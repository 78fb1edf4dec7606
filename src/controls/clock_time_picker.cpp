/*
 * Lets the user set a time of day on a round dial, first the hour, then the minute. The dial only
 * turns pointer positions into values and emits them; the picker holds the time in 24-hour form
 * and merges each value into it according to the mode. Accepted changes of time, mode or half of
 * the day end in refresh(), which rewrites the buttons and the dial's hand from that state.
 * Letting go of the dial in hour mode moves on to the minutes, and the caller's function runs only
 * on acceptance.
 */
#include "controls/clock_time_picker.h"

#include "utils/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int dialSide = 256;

// coloursFor() fills this by position, so a field added or moved here has to be matched in both of
// its lists.
struct PickerColours
{
    QColor card;
    QColor dial;
    QColor accent;
    QColor onAccent;
    QColor text;
    QColor faint;
};

PickerColours coloursFor(bool dark)
{
    if (dark)
        return {QColor::fromRgba(theme::darkPanel),
                QColor::fromRgba(theme::darkTile),
                QColor(0x4A, 0xC8, 0xEA),
                QColor(0x06, 0x23, 0x2C),
                Qt::white,
                QColor(255, 255, 255, 150)};
    return {Qt::white, QColor(0xEE, 0xEE, 0xEE), QColor::fromRgba(theme::primary),
            Qt::white, QColor(0x21, 0x21, 0x21), QColor(0, 0, 0, 140)};
}

} // namespace

// The round face: twelve hours or sixty minutes (labelled every five), a hand to the chosen one.
class ClockDial : public QWidget
{
    Q_OBJECT

public:
    ClockDial(const PickerColours& colours, QWidget* parent) : QWidget(parent), m_colours(colours)
    {
        setObjectName(QStringLiteral("clockDial"));
        setFixedSize(dialSide, dialSide);
        setCursor(Qt::PointingHandCursor);
    }

    // Takes the value without emitting picked(), so refresh() can call it from inside a handler of
    // that signal without going round in a loop.
    void display(bool hours, int value)
    {
        m_hours = hours;
        m_value = value;
        update();
    }

    // The dial position (hour 1..12 or minute 0..59) nearest to a point.
    int valueAt(QPointF point) const
    {
        const QPointF centre = QRectF(rect()).center();
        // Clockwise angle from twelve o'clock.
        qreal angle = qAtan2(point.x() - centre.x(), centre.y() - point.y());
        // qAtan2 gives negative angles for the left half of the face. Nine o'clock comes out as
        // -π/2, becomes 3π/2 here, and then yields 0.75 * 12 = 9.
        if (angle < 0)
            angle += 2 * M_PI;
        const int steps = m_hours ? 12 : 60;
        // Just before twelve o'clock the rounding reaches the full count, which the remainder
        // brings back to 0: at 358 degrees, 59.67 rounds to 60 and gives minute 0. On the hour
        // dial that 0 is then named 12.
        int value = qRound(angle / (2 * M_PI) * steps) % steps;
        if (m_hours && value == 0)
            value = 12;
        return value;
    }

    // Where a dial value sits, on the ring of labels.
    QPointF pointFor(int value) const
    {
        const int steps = m_hours ? 12 : 60;
        // The remainder puts hour 12 at angle 0, the top. Hour 3 gives π/2, so its point lies one
        // radius to the right of the centre.
        const qreal angle = 2 * M_PI * (value % steps) / steps;
        const QPointF centre = QRectF(rect()).center();
        // This makes a radius of 100, so the knob of radius 20 ends 8 pixels inside the edge of
        // the face.
        const qreal radius = dialSide / 2.0 - 28;
        return {centre.x() + radius * qSin(angle), centre.y() - radius * qCos(angle)};
    }

Q_SIGNALS:
    // A class with signals declared in a .cpp file needs its moc output included there, which is
    // what the last line of the file does.
    void picked(int value);
    void released();

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colours.dial);
        p.drawEllipse(rect());
        const QPointF centre = QRectF(rect()).center();
        // The hand and the knob are painted before the labels, so that the chosen label stays
        // readable on top of the knob.
        const QPointF knob = pointFor(m_value);
        p.setPen(QPen(m_colours.accent, 2));
        p.drawLine(centre, knob);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colours.accent);
        p.drawEllipse(centre, 4, 4);
        p.drawEllipse(knob, 20, 20);
        QFont font = p.font();
        font.setPixelSize(15);
        p.setFont(font);
        for (int i = 0; i < 12; ++i) {
            // The first label is the top one: 12 for hours, 00 for minutes. The others follow
            // clockwise, as 1 to 11 or 05 to 55.
            const int value = m_hours ? (i == 0 ? 12 : i) : i * 5;
            const QPointF at = pointFor(value);
            const bool chosen = value == m_value;
            p.setPen(chosen ? m_colours.onAccent : m_colours.text);
            const QString label =
                m_hours ? QString::number(value) : QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
            p.drawText(QRectF(at.x() - 20, at.y() - 20, 40, 40), Qt::AlignCenter, label);
        }
        // A minute between two labels, such as 37, has no number under the knob, so a small dot
        // marks its exact place.
        if (!m_hours && m_value % 5 != 0) {
            p.setBrush(m_colours.onAccent);
            p.setPen(Qt::NoPen);
            p.drawEllipse(knob, 3, 3);
        }
    }

    void mousePressEvent(QMouseEvent* event) override { pick(event->position()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            pick(event->position());
    }
    void mouseReleaseEvent(QMouseEvent*) override { Q_EMIT released(); }

private:
    // Repaints only when the value changes but emits every time, so listeners must accept the same
    // value repeatedly during a drag.
    void pick(QPointF point)
    {
        const int value = valueAt(point);
        if (value != m_value) {
            m_value = value;
            update();
        }
        Q_EMIT picked(value);
    }

    PickerColours m_colours;
    bool m_hours = true;
    int m_value = 12;
};

// The screen is the connection's context, so chosen is not called once the screen is gone. chosen
// must hold a function, because it is called without a test. The returned pointer is good only
// until the picker closes, when it deletes itself.
ClockTimePicker* ClockTimePicker::pick(QWidget* screen, QTime initial, bool darkMode, std::function<void(QTime)> chosen)
{
    auto* picker = new ClockTimePicker(screen->window(), initial, darkMode);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, screen, [picker, chosen = std::move(chosen)] { chosen(picker->time()); });
    picker->open();
    return picker;
}

// An invalid initial time becomes midnight, and seconds are dropped. Members are initialised in
// the order of their declaration, so m_card must stay declared before the buttons that take it as
// their parent.
ClockTimePicker::ClockTimePicker(QWidget* window, QTime initial, bool darkMode)
    : CoveringDialog(window), m_time(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(0, 0)),
      m_dark(darkMode), m_card(new QWidget(this)), m_hour(new QPushButton(m_card)), m_minute(new QPushButton(m_card)),
      m_am(new QPushButton(QStringLiteral("AM"), m_card)), m_pm(new QPushButton(QStringLiteral("PM"), m_card))
{
    setObjectName(QStringLiteral("clockTimePicker"));
    const PickerColours colours = coloursFor(darkMode);
    m_dial = new ClockDial(colours, m_card);

    m_card->setObjectName(QStringLiteral("timePickerCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setFixedWidth(328);
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 120));
    m_card->setGraphicsEffect(shadow);

    const QString accent = colours.accent.name();
    const QString on = colours.onAccent.name();
    const QString text = colours.text.name();
    // This colour is translucent, and the plain name() would lose its alpha. With HexArgb the dark
    // mode's white at 150 is written as #96ffffff, a form style sheets understand.
    const QString faint = colours.faint.name(QColor::HexArgb);
    const QString dial = colours.dial.name();
    // The selectors go by the object names set in this constructor; a widget renamed on one side
    // alone loses its look.
    m_card->setStyleSheet(
        QStringLiteral("QWidget#timePickerCard { background: %1; border-radius: 12px; }"
                       "QLabel { color: %2; }"
                       "QPushButton#timePickerHour, QPushButton#timePickerMinute { font-size: 44px; border: none;"
                       " border-radius: 8px; min-width: 88px; min-height: 72px; background: %3; color: %2; }"
                       "QPushButton#timePickerHour:checked, QPushButton#timePickerMinute:checked { background: %4;"
                       " color: %5; }"
                       "QPushButton#timePickerAm, QPushButton#timePickerPm { font-size: 14px; min-width: 48px;"
                       " min-height: 32px; border: 1px solid %6; background: transparent; color: %2; }"
                       "QPushButton#timePickerAm { border-top-left-radius: 6px; border-top-right-radius: 6px; }"
                       "QPushButton#timePickerPm { border-bottom-left-radius: 6px; border-bottom-right-radius: 6px; }"
                       "QPushButton#timePickerAm:checked, QPushButton#timePickerPm:checked { background: %4;"
                       " color: %5; }"
                       "QPushButton#timePickerOk, QPushButton#timePickerCancel { font-size: 14px; font-weight: bold;"
                       " border: none; background: transparent; color: %4; padding: 8px 12px; }")
            .arg(colours.card.name(), text, dial, accent, on, faint));

    auto* title = new QLabel(tr("SELECT TIME"), m_card);
    title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: %1;").arg(faint));
    m_hour->setObjectName(QStringLiteral("timePickerHour"));
    m_minute->setObjectName(QStringLiteral("timePickerMinute"));
    m_am->setObjectName(QStringLiteral("timePickerAm"));
    m_pm->setObjectName(QStringLiteral("timePickerPm"));
    for (QPushButton* button : {m_hour, m_minute, m_am, m_pm}) {
        // The four buttons are not an exclusive group: a click on a checked one unchecks it, and
        // the refresh() that follows the click checks it again.
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto* colon = new QLabel(QStringLiteral(":"), m_card);
    colon->setStyleSheet(QStringLiteral("font-size: 44px;"));
    auto* cancel = new QPushButton(tr("CANCEL"), m_card);
    cancel->setObjectName(QStringLiteral("timePickerCancel"));
    auto* ok = new QPushButton(tr("OK"), m_card);
    ok->setObjectName(QStringLiteral("timePickerOk"));
    ok->setDefault(true);
    for (QPushButton* button : {cancel, ok})
        button->setCursor(Qt::PointingHandCursor);

    auto* period = new QVBoxLayout;
    // Without a gap AM and PM read as one control, rounded only at its top and bottom.
    period->setSpacing(0);
    period->addWidget(m_am);
    period->addWidget(m_pm);
    auto* clock = new QHBoxLayout;
    clock->setSpacing(6);
    clock->addWidget(m_hour);
    clock->addWidget(colon);
    clock->addWidget(m_minute);
    clock->addSpacing(10);
    clock->addLayout(period);
    clock->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 20, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addLayout(clock);
    layout->addWidget(m_dial, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_card, 0, Qt::AlignCenter);

    connect(m_hour, &QPushButton::clicked, this, [this] { setMode(Mode::Hour); });
    connect(m_minute, &QPushButton::clicked, this, [this] { setMode(Mode::Minute); });
    connect(m_am, &QPushButton::clicked, this, [this] { setPeriod(false); });
    connect(m_pm, &QPushButton::clicked, this, [this] { setPeriod(true); });
    connect(m_dial, &ClockDial::picked, this, [this](int value) {
        // The dial knows only 1 to 12, so the half of the day is kept from the present time. At
        // 15:20 picking 4 gives 16:20 and picking 12 gives 12:20; in the morning 12 gives 00:20.
        if (m_mode == Mode::Hour) {
            const bool pm = m_time.hour() >= 12;
            setTime(QTime((value % 12) + (pm ? 12 : 0), m_time.minute()));
        } else {
            setTime(QTime(m_time.hour(), value));
        }
    });
    connect(m_dial, &ClockDial::released, this, [this] {
        // Moving on at release rather than at picked() lets a drag settle on its hour before the
        // dial changes to minutes.
        if (m_mode == Mode::Hour)
            setMode(Mode::Minute);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Needs the dial and all four buttons to exist, so it comes last.
    refresh();
}

// An invalid time is ignored and the present one stays. Seconds are cut off, so time() reports
// whole minutes.
void ClockTimePicker::setTime(QTime time)
{
    if (!time.isValid())
        return;
    m_time = QTime(time.hour(), time.minute());
    refresh();
}

void ClockTimePicker::setMode(Mode mode)
{
    m_mode = mode;
    refresh();
}

void ClockTimePicker::setPeriod(bool pm)
{
    // The hour is first reduced to its place within a half day: 15 becomes 3 for AM, and 0 becomes
    // 12 for PM.
    const int hour = m_time.hour() % 12 + (pm ? 12 : 0);
    setTime(QTime(hour, m_time.minute()));
}

void ClockTimePicker::refresh()
{
    // Hours 0 and 12 both read 12, while 13 reads 01 on the button and 1 on the dial.
    const int hour12 = m_time.hour() % 12 == 0 ? 12 : m_time.hour() % 12;
    m_hour->setText(QStringLiteral("%1").arg(hour12, 2, 10, QChar(u'0')));
    m_minute->setText(QStringLiteral("%1").arg(m_time.minute(), 2, 10, QChar(u'0')));
    // setChecked() does not emit clicked(), so setting the states here cannot call the click
    // handlers and come back to refresh().
    m_hour->setChecked(m_mode == Mode::Hour);
    m_minute->setChecked(m_mode == Mode::Minute);
    m_am->setChecked(m_time.hour() < 12);
    m_pm->setChecked(m_time.hour() >= 12);
    m_dial->display(m_mode == Mode::Hour, m_mode == Mode::Hour ? hour12 : m_time.minute());
}

// Arrow keys step the field being picked, Tab-free use at the desk.
void ClockTimePicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
    if (step != 0) {
        // addSecs() wraps at midnight, so Up at 23:10 gives 00:10 and changes PM to AM. Minutes
        // wrap within their hour instead: adding 60 keeps the sum from going negative, so Down at
        // 0 gives 59 and Up at 59 gives 0.
        if (m_mode == Mode::Hour)
            setTime(m_time.addSecs(step * 3600));
        else
            setTime(QTime(m_time.hour(), (m_time.minute() + step + 60) % 60));
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        setMode(event->key() == Qt::Key_Left ? Mode::Hour : Mode::Minute);
        return;
    }
    // Other keys must reach the base class, where QDialog handles Escape and Enter.
    CoveringDialog::keyPressEvent(event);
}

void ClockTimePicker::mousePressEvent(QMouseEvent* event)
{
    // Presses that the card's widgets leave unhandled also arrive here, in the dialog's
    // coordinates. Only those outside the card, on the dimmed layer, cancel.
    if (!m_card->geometry().contains(event->position().toPoint()))
        reject();
}

#include "clock_time_picker.moc"
