/*
 * Sends changes asked for from a table row and follows them up when the server answers 201. A
 * confirmation dialog can come first; it is passed along to the send functions, which accept it
 * after the 201 and not at the tap on "Ok". Then the user gets a fresh home page, a home page with
 * an undo notice, or stays on the same page. Pages and dialogs are held through QPointer, as
 * either can vanish while a request is under way.
 */
#include "widgets/record_row_source.h"

#include "api/api_client.h"
#include "controls/shrink_text.h"
#include "controls/snackbar.h"
#include "widgets/loading_dialog.h"
#include "widgets/page_stack.h"

void sendRowChange(AppContext& context, const User& user, const QPointer<QWidget>& page, const Request& request,
                   const AnswerNotices& notices, QPointer<ConfirmDialog> confirmation, Navigator::Placement home)
{
    if (!page)
        return;
    // The answer may come after the rows were replaced by a newer fetch: the handler holds only
    // what outlives them.
    Dialogs::sendWithLoading(
        context.api, page, request, page, [&context, user, page, notices, confirmation, home](const Answer& answer) {
            notifyAnswer(page, readCheckedCode(answer), notices, {{201, [&context, user, confirmation, home] {
                                                                       // Null when there was no dialog or it was destroyed
                                                                       // before the answer came.
                                                                       if (confirmation)
                                                                           confirmation->accept();
                                                                       context.navigator.home(user, home);
                                                                   }}});
        });
}

void sendArchiveWithUndo(AppContext& context, const User& user, const QPointer<QWidget>& page, const Request& archive,
                         const Request& unarchive, const QString& done, QPointer<ConfirmDialog> confirmation)
{
    if (!page)
        return;
    Dialogs::sendWithLoading(
        context.api, page, archive, page, [&context, user, page, unarchive, done, confirmation](const Answer& answer) {
            notifyAnswer(page, readCheckedCode(answer), changeNotices(),
                         {{201, [&context, user, unarchive, done, confirmation] {
                               if (confirmation)
                                   confirmation->accept();
                               // The notice is laid on the home page just opened, not on the page
                               // the archive was sent from.
                               QWidget* home = context.navigator.home(user, Navigator::Placement::Alone);
                               showUndoSnackbar(home, done, palette::green, [&context, user, unarchive] {
                                   // The top page is looked up at the tap on "UNDO", as the user
                                   // may have moved on since the archive. No dialog is involved,
                                   // hence the empty confirmation.
                                   sendRowChange(context, user, context.pages.top(), unarchive, changeNotices(), {},
                                                 Navigator::Placement::Alone);
                               });
                           }}});
        });
}

void sendRowChangeAndStay(AppContext& context, const QPointer<QWidget>& page, const Request& request,
                          const AnswerNotices& notices, QPointer<ConfirmDialog> confirmation,
                          std::function<void()> stay)
{
    if (!page)
        return;
    Dialogs::sendWithLoading(
        context.api, page, request, page, [&context, page, notices, confirmation, stay](const Answer& answer) {
            notifyAnswer(page, readCheckedCode(answer), notices, {{201, [&context, page, confirmation, stay] {
                                                                       if (confirmation)
                                                                           confirmation->accept();
                                                                       // Noted before stay runs, and even when the page is
                                                                       // gone, because the server's data has changed either
                                                                       // way.
                                                                       context.appState.noteServerChange();
                                                                       // stay may be empty; calling it unchecked would then
                                                                       // throw.
                                                                       if (page && stay)
                                                                           stay();
                                                                   }}});
        });
}

ConfirmDialog* askBeforeChange(const AppState& appState, QWidget* page, const QString& objectName, const QString& text,
                               std::function<void(QPointer<ConfirmDialog>)> go)
{
    if (!page)
        return nullptr;
    QWidget* window = page->window();
    auto* dialog = new ConfirmDialog(window, appState.darkMode(), QString(), ConfirmDialog::Entrance::SlideDown);
    dialog->setObjectName(objectName);
    dialog->setButtonTexts(QStringLiteral("Ok"), QStringLiteral("Cancel"));
    // Taken from the window once, at opening: at 1000 by 700 the text gets 400 by 140 and the
    // dialog's box is 436 wide.
    const QSize box(window->width() * 2 / 5, window->height() / 5);
    dialog->setBoxWidth(box.width() + 36);
    auto* body = new ShrinkText(text, 12);
    body->setObjectName(QStringLiteral("archiveConfirmationText"));
    body->setFixedSize(box);
    body->setAlignment(Qt::AlignCenter);
    QFont font = body->font();
    font.setPointSize(16);
    body->setFont(font);
    body->setColour(appState.darkMode() ? QColor(Qt::white) : QColor(Qt::black));
    dialog->setBody(body);
    QPointer<ConfirmDialog> confirmation(dialog);
    // The dialog is not accepted here; go receives it for that. It is also the context of the
    // connection, which therefore ends with it.
    QObject::connect(dialog, &ConfirmDialog::confirmed, dialog, [go, confirmation] { go(confirmation); });
    // open() returns at once, so the choice arrives through the signal and not through the
    // returned pointer.
    dialog->open();
    return dialog;
}
