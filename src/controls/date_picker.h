#pragma once

#include "controls/covering_dialog.h"

#include <QDate>

class QCalendarWidget;
class QLabel;
class QPushButton;

// A calendar dialog in a light theme, drawn inside the window over a dimmed layer: the selected
// day in a header strip of the primary colour above a month grid, with "CANCEL" and "OK". A tap
// beside the card cancels. Days from 1 January 1800 to 1 December 3000.
class DatePicker : public CoveringDialog
{
    Q_OBJECT

public:
    static QDate firstDate() { return QDate(1800, 1, 1); }
    static QDate lastDate() { return QDate(3000, 12, 1); }

    // primary: 0xFF0B313B under the dark theme, teal otherwise.
    DatePicker(QWidget* screen, QDate selected, bool darkMode);

    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    // OK was pressed; closing otherwise picks nothing.
    void picked(QDate date);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showSelection();

    QWidget* m_card;

    QCalendarWidget* m_calendar;
    QLabel* m_year;
    QLabel* m_day;
};
