#pragma once

#include "api/api_client.h"
#include "widgets/covering_dialog.h"

#include <QPointer>
#include <QWidget>

class LoadingDialog;

// Handle to an open loading dialog; the screen that opened it closes it on every outcome.
using LoadingDialogKey = QPointer<LoadingDialog>;

// The modal busy dialog shown while a change is sent: a covering dialog with the busy tile in its
// centre. It swallows clicks, keys and shortcuts meant for the window while it is open, refuses
// Escape and close, and only its caller removes it.
class LoadingDialog : public CoveringDialog
{
    Q_OBJECT

public:
    explicit LoadingDialog(QWidget* window);
    ~LoadingDialog() override;

    void dismiss();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dismissing = false;
    QPointer<QWidget> m_previousFocus;
};

namespace Dialogs {

LoadingDialogKey showLoadingDialog(QWidget* screen);
// Closes the dialog if it is still open; safe to call more than once.
void closeLoadingDialog(LoadingDialogKey& key);

// Sends request with the loading dialog open over screen's window. The dialog closes before done
// gets the answer, and also when the answer is dropped because context went first.
void sendWithLoading(ApiClient& api, QWidget* screen, const Request& request, const QObject* context,
                     ApiClient::Done done);

} // namespace Dialogs
