#include "controls/toast.h"

#include "utils/contrast.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// The text takes the message's colour where it reads on the box (4.5:1 at least, the WCAG AA
// figure), else the nearest tint of it that does; the colour itself marks the box's left end. A
// red message (an error) stays at least the long time, however short it was asked to be. The
// toast's properties "accent" (the message's colour), "box" and "textColour" hold its colours.

const QString toastName = QStringLiteral("toast");
// The opaque box of each theme: the dark one is what the old translucent black looked like on the
// dark pages; the light theme's is lighter, yet dark enough to stand out on its white pages.
constexpr Argb darkThemeBox = 0xFF020C0F;
constexpr Argb lightThemeBox = 0xFF323232;
constexpr double minimumContrast = 4.5;
constexpr int cornerRadius = 20;
constexpr int sidePadding = 24;
constexpr int verticalPadding = 10;
// The coloured mark at the box's left end.
constexpr int accentWidth = 6;
// The widest a toast grows before its text wraps.
constexpr int widestToast = 560;

class ToastLabel : public QLabel
{
public:
    ToastLabel(const QString& text, Argb accent, Argb box, QWidget* window)
        : QLabel(text, window), m_accent(accent), m_box(box)
    {
        setObjectName(toastName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        const Argb ink = readableOn(accent, box, minimumContrast);
        setProperty("accent", accent);
        setProperty("box", box);
        setProperty("textColour", ink);
        // The box is painted below, so that its ends stay round however low it is.
        setContentsMargins(sidePadding + accentWidth / 2, verticalPadding, sidePadding, verticalPadding);
        setStyleSheet(QStringLiteral("QLabel#toast { background: transparent; font-size: 15px; color: %1; }")
                          .arg(QColor::fromRgba(ink).name(QColor::HexArgb)));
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
        const qreal radius = qMin<qreal>(cornerRadius, height() / 2.0);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(box, QColor::fromRgba(m_box));
        p.setClipPath(box);
        p.fillRect(QRectF(0, 0, accentWidth, height()), QColor::fromRgba(m_accent));
        p.end();
        QLabel::paintEvent(event);
    }

private:
    // As wide as the text on one line, up to the widest toast the window allows; longer texts wrap.
    void place()
    {
        QWidget* window = parentWidget();
        ensurePolished();
        const int widest = qMax(200, qMin(widestToast, window->width() - 80));
        const int oneLine = fontMetrics().horizontalAdvance(text()) + 2 * sidePadding + accentWidth / 2 + 1;
        const int w = qMin(oneLine, widest);
        resize(w, heightForWidth(w));
        move((window->width() - width()) / 2, window->height() - 50 - height());
        raise();
    }

    Argb m_accent;
    Argb m_box;
};

// Red and the reds beside it (pink, red accent): the colours of failures.
bool isErrorColour(Argb colour)
{
    const QColor c = QColor::fromRgba(colour);
    const int hue = c.hsvHue();
    return hue >= 0 && c.hsvSaturationF() > 0.5 && c.valueF() > 0.3 && (hue <= 25 || hue >= 335);
}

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
        old->setObjectName(QString());
    }
    // The window's palette is the theme's: white behind the light theme's pages.
    const bool dark = window->palette().color(QPalette::Window).lightness() < 128;
    auto* label = new ToastLabel(message, colour, dark ? darkThemeBox : lightThemeBox, window);
    label->show();
    // An error is read before it goes.
    if (isErrorColour(colour))
        length = std::max(length, Length::Long);
    // Precise: a coarse timer may end a two-second toast a tenth of a second early.
    QTimer::singleShot(static_cast<int>(length), Qt::PreciseTimer, label, [label] {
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
        if (toast->isVisible())
            return toast;
    }
    return nullptr;
}

} // namespace Toast
