#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// Text whose letters rise and fall one after the other, like a wave running along the line.
class WaveText : public QWidget
{
    Q_OBJECT

public:
    explicit WaveText(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setColour(const QColor& colour);
    bool isRunning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_text;
    QColor m_colour = Qt::white;
    QVariantAnimation* m_phase;
};
