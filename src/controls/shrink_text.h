#pragma once

#include <QWidget>

// A single line of text drawn at the largest size, up to the widget font's own, that fits its
// width; below the minimum size it wraps instead of shrinking further.
class ShrinkText : public QWidget
{
    Q_OBJECT

public:
    ShrinkText(const QString& text, qreal minimumPointSize, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColour(const QColor& colour);
    void setAlignment(Qt::Alignment alignment);
    // The point size the text is drawn at for the current width.
    qreal shownPointSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont fittedFont(int width) const;
    bool wraps(int width) const;

    QString m_text;
    qreal m_minimum;
    QColor m_colour;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
