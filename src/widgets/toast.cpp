/*
 * Shows a short message over the bottom of a window and takes it away after a set time. show()
 * first retires the toast that current() finds, then creates a label as a direct child of the
 * window and starts its timer. The object name is the link between them: current() searches by it,
 * so a toast without the name no longer counts.
 */
#include "widgets/toast.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString toastName = QStringLiteral("toast");
constexpr int cornerRadius = 20;
constexpr int sidePadding = 24;
constexpr int verticalPadding = 10;
// The widest a toast grows before its text wraps.
constexpr int widestToast = 560;

class ToastLabel : public QLabel
{
public:
    ToastLabel(const QString& text, Argb colour, QWidget* window) : QLabel(text, window)
    {
        setObjectName(toastName);
        // Clicks go through to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        // The box is painted below, so that its ends stay round however low it is.
        setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
        setStyleSheet(QStringLiteral("QLabel#toast { background: transparent; font-size: 15px; color: %1; }")
                          .arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
        // The label is in no layout, so it watches the window's resizes to place itself again.
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A toast 36 high gets a radius of 18, a full half circle at each end; from 40 upwards the
        // radius stays 20.
        const qreal radius = qMin<qreal>(cornerRadius, height() / 2.0);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(box, QColor(0, 0, 0, 0xAA));
        // QLabel opens a painter of its own on the same widget, and only one may be active at a
        // time.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    // As wide as the text on one line, up to the widest toast the window allows; longer texts wrap.
    void place()
    {
        QWidget* window = parentWidget();
        // Applies the style sheet's font now, as the text is measured with it below.
        ensurePolished();
        // A window 1000 wide allows 560, one of 500 allows 420, and one of 240 still gets 200.
        const int widest = qMax(200, qMin(widestToast, window->width() - 80));
        const int oneLine = fontMetrics().horizontalAdvance(text()) + 2 * sidePadding + 1;
        const int w = qMin(oneLine, widest);
        resize(w, heightForWidth(w));
        move((window->width() - width()) / 2, window->height() - 50 - height());
        raise();
    }
};

} // namespace

namespace Toast {

void show(QWidget* screen, const QString& message, Argb colour, Length length)
{
    if (!screen)
        return;
    QWidget* window = screen->window();
    if (QWidget* old = current(screen)) {
        old->hide();
        old->deleteLater();
        // Deletion waits for the event loop, so the old toast stays a child of the window for a
        // while; without its name it is not found again.
        old->setObjectName(QString());
    }
    auto* label = new ToastLabel(message, colour, window);
    label->show();
    // The label is the timer's context: if it is destroyed earlier, the callback does not run.
    QTimer::singleShot(static_cast<int>(length), label, [label] {
        label->hide();
        label->deleteLater();
    });
}

QWidget* current(QWidget* screen)
{
    if (!screen)
        return nullptr;
    const auto toasts = screen->window()->findChildren<QLabel*>(toastName, Qt::FindDirectChildrenOnly);
    for (QLabel* toast : toasts) {
        // Skips a toast that is hidden but not yet deleted.
        if (toast->isVisible())
            return toast;
    }
    return nullptr;
}

} // namespace Toast
