#pragma once

#include "controls/covering_dialog.h"

#include <QTime>
#include <functional>

class QLabel;
class QPushButton;
class ClockDial;

// A modal clock-dial time picker over the window: the hour is picked on a dial of twelve hours
// with AM and PM beside it, then the minute on a dial of sixty minutes. OK accepts, CANCEL (or
// Escape) leaves the time as it was.
class ClockTimePicker : public CoveringDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        Hour,
        Minute
    };

    ClockTimePicker(QWidget* window, QTime initial, bool darkMode);

    // Opens the picker without blocking; chosen runs only when the user accepts.
    static ClockTimePicker* pick(QWidget* screen, QTime initial, bool darkMode, std::function<void(QTime)> chosen);

    QTime time() const { return m_time; }
    void setTime(QTime time);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void setPeriod(bool pm);

    QTime m_time;
    Mode m_mode = Mode::Hour;
    bool m_dark;
    QWidget* m_card;
    QPushButton* m_hour;
    QPushButton* m_minute;
    QPushButton* m_am;
    QPushButton* m_pm;
    ClockDial* m_dial;
};
