/*
 * Offers a calendar in a card and reports the chosen date through picked(), sent just before the
 * dialog accepts itself. The calendar widget holds the selection, and showSelection() copies it
 * into the header whenever it changes and once at the end of construction. Activating a date and
 * pressing OK both finish the dialog; CANCEL and a press outside the card reject it without
 * sending a date.
 */
#include "controls/date_picker.h"

#include "controls/icons.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

DatePicker::DatePicker(QWidget* screen, QDate selected, bool darkMode)
    : CoveringDialog(screen->window()), m_card(new QWidget(this)), m_calendar(new QCalendarWidget(m_card)),
      m_year(new QLabel(m_card)), m_day(new QLabel(m_card))
{
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(tr("Select date"));
    // The dialog deletes itself once closed, so it has to be created with new and the date taken
    // from the signal.
    setAttribute(Qt::WA_DeleteOnClose);
    m_card->setObjectName(QStringLiteral("datePickerCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // name() leaves out the alpha byte, so the style sheet receives #0b313b in dark mode and
    // #009688 in light mode.
    const QString primary = QColor::fromRgba(darkMode ? 0xFF0B313B : 0xFF009688).name();

    auto* header = new QWidget(m_card);
    header->setObjectName(QStringLiteral("datePickerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 16, 24, 16);
    auto* caption = new QLabel(tr("SELECT DATE"), header);
    headerLayout->addWidget(caption);
    headerLayout->addWidget(m_year);
    headerLayout->addWidget(m_day);
    m_year->setObjectName(QStringLiteral("datePickerYear"));
    m_day->setObjectName(QStringLiteral("datePickerDay"));

    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    // The range comes before the selection, so that the date handed in is held against these
    // limits and not the calendar's default ones.
    m_calendar->setDateRange(firstDate(), lastDate());
    m_calendar->setSelectedDate(selected);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumSize(320, 260);
    // QCalendarWidget paints Saturday and Sunday red by default; giving them Monday's format makes
    // them look like working days.
    QTextCharFormat weekend = m_calendar->weekdayTextFormat(Qt::Monday);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    const QColor arrows(0, 0, 0, 138);
    // The arrow buttons are reachable only by the object names Qt gives them inside the calendar.
    // If one is not found, it simply keeps its standard icon.
    if (auto* previous = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(Icons::icon(u"chevron_left", arrows));
    if (auto* next = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(Icons::icon(u"chevron_right", arrows));
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePicker::showSelection);
    // Qt emits activated on a double click or Enter on a date, so these choose and close in one
    // step; a single click only moves the selection.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
        Q_EMIT picked(date);
        accept();
    });

    auto* cancel = new QPushButton(tr("CANCEL"), m_card);
    auto* ok = new QPushButton(tr("OK"), m_card);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    ok->setObjectName(QStringLiteral("datePickerOk"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // picked() goes out before accept(), so listeners have the date before they hear that the
        // dialog has finished.
        Q_EMIT picked(m_calendar->selectedDate());
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* cardLayout = new QVBoxLayout(m_card);
    // Without margins the coloured header and the calendar reach the card's edges; the header and
    // the button row bring their own padding.
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(header);
    cardLayout->addWidget(m_calendar);
    cardLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_card, 0, Qt::AlignCenter);

    // A light theme whatever the application's mode; only its primary colour follows the mode.
    setStyleSheet(
        QStringLiteral("QWidget#datePickerCard { background: white; border-radius: 4px; }"
                       "QWidget#datePickerHeader { background: %1; }"
                       "QWidget#datePickerHeader QLabel { color: white; background: transparent; }"
                       "QLabel#datePickerDay { font-size: 30px; }"
                       "QCalendarWidget QWidget { background: white; color: rgba(0,0,0,222);"
                       " selection-background-color: %1; selection-color: white; alternate-background-color: white; }"
                       "QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
                       "QCalendarWidget QToolButton { color: rgba(0,0,0,222); background: transparent; border: none;"
                       " font-weight: 600; padding: 4px 8px; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: rgba(0,0,0,97); }"
                       "QPushButton { color: %1; background: transparent; border: none; font-weight: 600;"
                       " padding: 8px 12px; }"
                       "QPushButton:hover { background: rgba(0,0,0,15); }")
            .arg(primary));
    // The first selection was made before selectionChanged was connected, so the header has to be
    // filled by hand once.
    showSelection();
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    // The position is in the dialog's coordinates, as is the card's geometry, so a press left
    // unhandled inside the card does not close the picker.
    if (!m_card->geometry().contains(event->position().toPoint()))
        reject();
}

void DatePicker::showSelection()
{
    const QDate date = m_calendar->selectedDate();
    m_year->setText(QString::number(date.year()));
    // The default locale supplies the names, but the pattern fixes their order: a Tuesday, the
    // fifth of March, reads "Tue, Mar 5" in English.
    m_day->setText(QLocale().toString(date, QStringLiteral("ddd, MMM d")));
}
