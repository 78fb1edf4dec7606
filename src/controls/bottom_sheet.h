#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A sheet that slides up from the bottom edge of a host widget, over a dimmed layer that covers
// the host. A tap on the dimmed part, Escape or dismiss() slides it down again and deletes it.
class BottomSheet : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        QColor background = Qt::white;
        qreal cornerRadius = 20;
        // Share of the host's height the sheet takes; 0 sizes it to its content.
        qreal heightFraction = 0.8;
        bool dismissOnBarrierTap = true;
        // Without the dimmed layer the sheet covers only its own strip and the host stays usable.
        bool barrier = true;
    };

    // Takes ownership of content and shows it at once.
    static BottomSheet* open(QWidget* host, QWidget* content, const Style& style);

    QWidget* content() const { return m_content; }
    QWidget* sheet() const { return m_sheet; }
    void setBackground(const QColor& colour);
    bool isDismissing() const { return m_dismissing; }
    // The sheet open over host, if any; for tests and for screens that must not open two.
    static BottomSheet* openOver(const QWidget* host);

public Q_SLOTS:
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomSheet(QWidget* host, QWidget* content, const Style& style);
    void place();
    int sheetHeight() const;

    QPointer<QWidget> m_host;
    QWidget* m_sheet;
    QWidget* m_content;
    Style m_style;
    QVariantAnimation* m_slide;
    bool m_dismissing = false;
};
