#pragma once

#include <QWidget>

class AppState;

// One line of payment instructions: a small primary-coloured dot, a gap of 20, bold text.
class InstructionLine : public QWidget
{
    Q_OBJECT

public:
    InstructionLine(const AppState& appState, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppState& m_appState;
    QString m_text;
};
