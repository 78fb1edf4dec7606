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

namespace {

const QString snackbarName = QStringLiteral("snackbar");

class Snackbar : public QWidget
{
public:
    Snackbar(const QString& message, Argb colour, QWidget* window) : QWidget(window)
    {
        setObjectName(snackbarName);
        setAttribute(Qt::WA_StyledBackground);
        const Argb box = 0xFF323232;
        setStyleSheet(QStringLiteral("QWidget#snackbar { background-color: %1; }"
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
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("snackbarOk"));
        ok->setCursor(Qt::PointingHandCursor);
        layout->addWidget(text, 1);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &Snackbar::dismiss);
        QTimer::singleShot(4000, this, &Snackbar::dismiss);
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
        setObjectName(QString());
        deleteLater();
    }

private:
    void place()
    {
        QWidget* window = parentWidget();
        setFixedWidth(window->width());
        adjustSize();
        move(0, window->height() - height());
        raise();
    }
};

} // namespace

void showSnackbar(QWidget* screen, const QString& message, QStringView colourWord)
{
    showSnackbar(screen, message, getColor(colourWord));
}

void showSnackbar(QWidget* screen, const QString& message, Argb colour)
{
    if (!screen)
        return;
    QWidget* window = screen->window();
    const auto open = window->findChildren<QWidget*>(snackbarName, Qt::FindDirectChildrenOnly);
    for (QWidget* bar : open)
        static_cast<Snackbar*>(bar)->dismiss();
    auto* bar = new Snackbar(message, colour, window);
    bar->show();
}
