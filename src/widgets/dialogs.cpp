/*
 * Lays a dimmed busy dialog over a window from showLoadingDialog until closeLoadingDialog. An
 * event filter on the window keeps the dialog aligned with it, and a flag set by dismiss()
 * separates the caller's close from the user's.
 */
#include "widgets/dialogs.h"

#include "utils/theme.h"
#include "widgets/loadit.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

LoadingDialog::LoadingDialog(QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("loadingDialog"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    const QColor primary = QColor::fromRgba(theme::primary);
    layout->addWidget(new Loadit(Loadit::Colours{QColor::fromRgba(theme::lightTile), primary, primary}, this), 0,
                      Qt::AlignCenter);
    // The filter reports later moves and resizes only, so the first geometry is set by the call
    // after it.
    window->installEventFilter(this);
    coverWindow();
}

void LoadingDialog::dismiss()
{
    // Set before done(), so that a close event arriving while the dialog ends is accepted.
    m_dismissing = true;
    QDialog::done(QDialog::Accepted);
    hide();
    deleteLater();
}

void LoadingDialog::reject()
{
    // Escape and the platform's "back" land here: the dialog stays until its caller closes it.
}

void LoadingDialog::closeEvent(QCloseEvent* event)
{
    // QDialog would route a close through reject(), which refuses; only dismiss() ends the dialog.
    if (m_dismissing)
        event->accept();
    else
        event->ignore();
}

bool LoadingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void LoadingDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Black at 138 of 255, about 54 percent; the translucent background lets the window show
    // through.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void LoadingDialog::coverWindow()
{
    // A dialog is placed in screen coordinates, so the window's inner origin is mapped first: at
    // (100, 80) with size 800 by 600, exactly that area is covered.
    if (QWidget* window = parentWidget())
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

namespace Dialogs {

LoadingDialogKey showLoadingDialog(QWidget* screen)
{
    auto* dialog = new LoadingDialog(screen->window());
    // open() returns at once, unlike exec(), so the caller can go on to send its request.
    dialog->open();
    return dialog;
}

void closeLoadingDialog(LoadingDialogKey& key)
{
    if (key)
        key->dismiss();
    // Deletion waits for the event loop, so the key would still point to the dismissed dialog;
    // clearing it makes a second call do nothing.
    key.clear();
}

} // namespace Dialogs
