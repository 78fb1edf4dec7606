/*
 * Keeps a dialog stretched over its window as a child widget: showing it, and each resize or move
 * of the window seen through the event filter, refits it and raises it above its siblings.
 */
#include "controls/covering_dialog.h"

#include <QEvent>
#include <QPainter>

CoveringDialog::CoveringDialog(QWidget* window) : QDialog(window, Qt::Widget)
{
    setModal(true);
    setWindowFlags(Qt::Widget);
    setFocusPolicy(Qt::StrongFocus);
    if (window) {
        window->installEventFilter(this);
        coverWindow();
    }
}

void CoveringDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    coverWindow();
    setFocus();
}

void CoveringDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), dimmedLayerColour());
}

bool CoveringDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void CoveringDialog::coverWindow()
{
    if (QWidget* window = parentWidget()) {
        // A child's geometry is in its parent's coordinates, so the window's own rectangle,
        // starting at (0, 0), fits.
        setGeometry(window->rect());
        raise();
    }
}
