#pragma once

#include "api/api_client.h"
#include "controls/covering_dialog.h"

#include <QPointer>
#include <QWidget>
#include <memory>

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

// A loading dialog that closes at close() or when the last copy of its hold goes, whichever comes
// first: a screen's answer handlers each keep a copy, so that a screen closed while its request is
// out never leaves the dialog over the window.
class LoadingHold
{
public:
    explicit LoadingHold(QWidget* screen) : m_key(showLoadingDialog(screen)) {}
    ~LoadingHold() { close(); }
    LoadingHold(const LoadingHold&) = delete;
    LoadingHold& operator=(const LoadingHold&) = delete;

    void close() { closeLoadingDialog(m_key); }

private:
    LoadingDialogKey m_key;
};

inline std::shared_ptr<LoadingHold> holdLoadingDialog(QWidget* screen)
{
    return std::make_shared<LoadingHold>(screen);
}

// Sends request with the loading dialog open over screen's window. The dialog closes before done
// gets the answer, and also when the answer is dropped because context went first.
void sendWithLoading(ApiClient& api, QWidget* screen, const Request& request, const QObject* context,
                     ApiClient::Done done);

} // namespace Dialogs
