#include "widgets/toast.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString toastName = QStringLiteral("toast");

class ToastLabel : public QLabel
{
public:
    ToastLabel(const QString& text, Argb colour, QWidget* window) : QLabel(text, window)
    {
        setObjectName(toastName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setStyleSheet(QStringLiteral("QLabel#toast { background-color: rgba(0, 0, 0, 170); border-radius: 20px;"
                                     " padding: 10px 24px; font-size: 15px; color: %1; }")
                          .arg(QColor::fromRgba(colour).name(QColor::HexArgb)));
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget* window = parentWidget();
        setMaximumWidth(qMax(200, window->width() - 80));
        adjustSize();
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
        old->setObjectName(QString());
    }
    auto* label = new ToastLabel(message, colour, window);
    label->show();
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
        if (toast->isVisible())
            return toast;
    }
    return nullptr;
}

} // namespace Toast
