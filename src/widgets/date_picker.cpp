/*
 * Builds a modal dialog with a header, a calendar and two buttons, and reports the chosen date
 * through the picked signal. The calendar alone holds the selection; showSelection copies it into
 * the header labels whenever it changes. OK, or activating a day, emits picked and then accepts,
 * while Cancel closes without emitting it.
 */
#include "widgets/date_picker.h"

#include "widgets/icons.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

// The parent is the screen's top-level window, not the screen itself. The labels are created here,
// before the header that takes them in, because showSelection writes to them later.
DatePicker::DatePicker(QWidget* screen, QDate selected, bool darkMode)
    : QDialog(screen->window()), m_calendar(new QCalendarWidget(this)), m_year(new QLabel(this)),
      m_day(new QLabel(this))
{
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(tr("Select date"));
    setModal(true);
    // Closing deletes the dialog, so it must be created with new, and a plain pointer to it must
    // not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // name() drops the alpha and gives the form a style sheet takes: 0xFF009688 becomes "#009688".
    const QString primary = QColor::fromRgba(darkMode ? 0xFF0B313B : 0xFF009688).name();

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("datePickerHeader"));
    // Lets this plain widget paint the background that the style sheet below gives it.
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
    // The calendar holds its selection within this range: a date earlier than firstDate() shows as
    // firstDate().
    m_calendar->setDateRange(firstDate(), lastDate());
    m_calendar->setSelectedDate(selected);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumSize(320, 260);
    // QCalendarWidget draws weekends in red by default; giving both days Monday's format makes
    // them look like the rest of the week.
    QTextCharFormat weekend = m_calendar->weekdayTextFormat(Qt::Monday);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    const QColor arrows(0, 0, 0, 138);
    // The arrow buttons are Qt's own children, reachable only by their internal object names. If a
    // name is not found, that button keeps its standard icon.
    if (auto* previous = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(Icons::icon(u"chevron_left", arrows));
    if (auto* next = m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(Icons::icon(u"chevron_right", arrows));
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePicker::showSelection);
    // Sent on a double-click or Enter on a day, which therefore chooses it without OK. A single
    // click only moves the selection.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
        // Emitted before accept(), so receivers get the date while the dialog is still open.
        Q_EMIT picked(date);
        accept();
    });

    auto* cancel = new QPushButton(tr("CANCEL"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    ok->setObjectName(QStringLiteral("datePickerOk"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        Q_EMIT picked(m_calendar->selectedDate());
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without spacing or margins the coloured header reaches the dialog's edges; header and
    // buttons bring their own margins.
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);

    // A light theme whatever the application's mode; only its primary colour follows the mode.
    setStyleSheet(
        QStringLiteral("QDialog#datePicker { background: white; }"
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
    // The starting date was selected before selectionChanged was connected, so the header has to
    // be filled once by hand or it would stay blank until another day is chosen.
    showSelection();
}

void DatePicker::showSelection()
{
    const QDate date = m_calendar->selectedDate();
    m_year->setText(QString::number(date.year()));
    // Day and month names follow the default locale, but their order is fixed: 5 March 2024 reads
    // "Tue, Mar 5" in English, with 2024 in the label above.
    m_day->setText(QLocale().toString(date, QStringLiteral("ddd, MMM d")));
}
