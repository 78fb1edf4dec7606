#pragma once

#include <QWidget>
#include <functional>

class ToggleSwitch;
class QLabel;

// A rounded bar with a label on the left and an ToggleSwitch on the right.
class SettingsBar : public QWidget
{
    Q_OBJECT

public:
    SettingsBar(const QString& label, bool on, std::function<void()> action, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }
    void setColours(const QColor& background, const QColor& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    ToggleSwitch* m_switch;
    QColor m_background;
};
