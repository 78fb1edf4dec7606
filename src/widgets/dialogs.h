#pragma once

#include <QDialog>
#include <QPointer>

class LoadingDialog;

// Handle to an open loading dialog; the screen that opened it closes it on every outcome.
using LoadingDialogKey = QPointer<LoadingDialog>;

// The modal busy dialog shown while a change is sent. It refuses Escape, clicks outside and
// window close; only its caller removes it.
class LoadingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoadingDialog(QWidget* window);

    void dismiss();

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverWindow();

    bool m_dismissing = false;
};

namespace Dialogs {

LoadingDialogKey showLoadingDialog(QWidget* screen);
// Closes the dialog if it is still open; safe to call more than once.
void closeLoadingDialog(LoadingDialogKey& key);

} // namespace Dialogs
