/*
 * Covers a window with a busy dialog while a request is out, and holds back input until the caller
 * dismisses it. An application-wide event filter drops keys aimed at the window's other widgets,
 * while the dialog's own handlers absorb keys and refuse to close. The free functions open it,
 * close it through a guarded pointer, and tie its life to a request's answer handler.
 */
#include "widgets/loading_dialog.h"

#include "controls/busy_indicator.h"
#include "utils/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <memory>

// The focused widget is remembered here, before showLoadingDialog moves the focus to the dialog.
LoadingDialog::LoadingDialog(QWidget* window) : CoveringDialog(window), m_previousFocus(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("loadingDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    const QColor primary = QColor::fromRgba(theme::primary);
    layout->addWidget(
        new BusyIndicator(BusyIndicator::Colours{QColor::fromRgba(theme::lightTile), primary, primary}, this), 0,
        Qt::AlignCenter);
    qApp->installEventFilter(this);
}

LoadingDialog::~LoadingDialog()
{
    qApp->removeEventFilter(this);
}

void LoadingDialog::dismiss()
{
    // Without this flag closeEvent would go on refusing. The filter is removed before the focus
    // goes back, and the guarded pointer is null if that widget has been deleted meanwhile.
    m_dismissing = true;
    qApp->removeEventFilter(this);
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus();
    deleteLater();
}

void LoadingDialog::closeEvent(QCloseEvent* event)
{
    if (m_dismissing)
        event->accept();
    else
        event->ignore();
}

void LoadingDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ("back") and every other key stay here.
    event->accept();
}

bool LoadingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // It sees every event of the application; its window's size and place it follows.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        return CoveringDialog::eventFilter(watched, event);
    if (m_dismissing || !isVisible())
        return false;
    // The dialog is modal to its window: keys and shortcuts aimed anywhere else in it are dropped.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut: {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != this && target->window() == window()) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept(); // keeps the shortcut from firing
            // True ends the event before the target sees it. Keys for the dialog itself, or for
            // widgets of another window, pass on.
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

namespace Dialogs {

LoadingDialogKey showLoadingDialog(QWidget* screen)
{
    auto* dialog = new LoadingDialog(screen->window());
    dialog->show();
    dialog->raise();
    dialog->setFocus();
    return dialog;
}

void closeLoadingDialog(LoadingDialogKey& key)
{
    if (key)
        key->dismiss();
    key.clear();
}

void sendWithLoading(ApiClient& api, QWidget* screen, const Request& request, const QObject* context,
                     ApiClient::Done done)
{
    api.send(request, context, [loading = holdLoadingDialog(screen), done = std::move(done)](const Answer& answer) {
        // Closing gives the focus back, so it comes before done, which may then move the focus
        // itself.
        loading->close();
        done(answer);
    });
}

} // namespace Dialogs
