/*
 * Shows a message bar as a child widget of the screen's window. The public functions go through
 * replaceSnackbar(), which dismisses the bars still open before it builds the new one. A bar
 * leaves through dismiss(), called by its button, its timer or its replacement, and the two
 * callbacks are moved out before they run so that neither can run twice. The bar also filters the
 * window's events to keep its place when the window is resized.
 */
#include "controls/snackbar.h"

#include "utils/colors.h"
#include "utils/contrast.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

const QString snackbarName = QStringLiteral("snackbar");

class Snackbar : public QWidget
{
public:
    Snackbar(const QString& message, Argb colour, QWidget* window, const QString& action = QStringLiteral("OK"),
             int durationMs = 4000)
        : QWidget(window)
    {
        setObjectName(snackbarName);
        setAttribute(Qt::WA_StyledBackground);
        const Argb box = 0xFF323232;
        setStyleSheet(QStringLiteral("QWidget#snackbar { background-color: %1; border-radius: 6px; }"
                                     "QPushButton { color: #4AC8EA; background: transparent; border: none;"
                                     " font-weight: 600; padding: 6px 12px; }")
                          .arg(QColor::fromRgba(box).name()));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 10, 12, 10);
        auto* text = new QLabel(message, this);
        text->setObjectName(QStringLiteral("snackbarText"));
        text->setWordWrap(true);
        // The message's colour as a tint that reads on the bar's grey (red alone gives 3.5:1).
        const Argb readable = readableOn(colour, box, 4.5);
        setProperty("accent", uint(colour));
        setProperty("box", uint(box));
        text->setProperty("textColour", uint(readable));
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QColor::fromRgba(readable).name()));
        auto* ok = new QPushButton(action, this);
        ok->setObjectName(action == u"OK" ? QStringLiteral("snackbarOk") : QStringLiteral("snackbarAction"));
        ok->setCursor(Qt::PointingHandCursor);
        layout->addWidget(text, 1);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            // The order matters: with m_ended emptied first, dismiss() does not report an end for
            // a bar whose action was pressed. The action is held in a local and runs last, when
            // the bar is already hidden.
            const std::function<void()> acted = std::exchange(m_acted, {});
            m_ended = {};
            dismiss();
            if (acted)
                acted();
        });
        // With the bar as its context, the timer is dropped if the bar is destroyed first. The
        // time counts from construction, not from show().
        QTimer::singleShot(durationMs, this, &Snackbar::dismiss);
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

    void dismiss()
    {
        hide();
        // Deletion waits for the event loop. Without its name, a bar on its way out is no longer
        // found by replaceSnackbar() and dismissed a second time.
        setObjectName(QString());
        deleteLater();
        if (const std::function<void()> ended = std::exchange(m_ended, {}))
            ended();
    }

    // To be called before the bar can be dismissed. A bar that never gets this call has two empty
    // callbacks, which are skipped.
    void setActions(std::function<void()> acted, std::function<void()> ended)
    {
        m_acted = std::move(acted);
        m_ended = std::move(ended);
    }

private:
    // Centred at the bottom, above the window's margin, and short of the floating cart button at
    // the bottom right (55 px with a margin of 16) on either side, so that neither the message nor
    // its action covers it.
    void place()
    {
        QWidget* window = parentWidget();
        const int margin = 16;
        const int clearOfCart = 55 + 2 * margin;
        // Keeps 87 px free on each side: a window of 600 gives 426, one of 1000 would give 826 and
        // is held to 760. Under 374 the least width of 200 wins and the bar reaches into that
        // space.
        setFixedWidth(qMax(200, qMin(760, window->width() - 2 * clearOfCart)));
        // Comes after the width, which decides how the message wraps, and before the move, which
        // needs the resulting height.
        adjustSize();
        move((window->width() - width()) / 2, window->height() - height() - margin);
        raise();
    }

    std::function<void()> m_acted;
    std::function<void()> m_ended;
};

} // namespace

void showSnackbar(QWidget* screen, const QString& message, QStringView colourWord)
{
    showSnackbar(screen, message, getColor(colourWord));
}

namespace {

Snackbar* replaceSnackbar(QWidget* screen, const QString& message, Argb colour, const QString& action, int durationMs)
{
    QWidget* window = screen->window();
    const auto open = window->findChildren<QWidget*>(snackbarName, Qt::FindDirectChildrenOnly);
    // The cast relies on the name alone, so no other kind of direct child of the window may be
    // called "snackbar". Dismissing an undo bar runs its ended callback here, before the new bar
    // exists.
    for (QWidget* bar : open)
        static_cast<Snackbar*>(bar)->dismiss();
    return new Snackbar(message, colour, window, action, durationMs);
}

} // namespace

void showSnackbar(QWidget* screen, const QString& message, Argb colour)
{
    if (!screen)
        return;
    replaceSnackbar(screen, message, colour, QStringLiteral("OK"), 4000)->show();
}

void showUndoSnackbar(QWidget* screen, const QString& message, Argb colour, std::function<void()> undone,
                      std::function<void()> ended)
{
    if (!screen)
        return;
    Snackbar* bar = replaceSnackbar(screen, message, colour, QStringLiteral("UNDO"), 6000);
    bar->setActions(std::move(undone), std::move(ended));
    bar->show();
}
