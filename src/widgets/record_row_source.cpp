#include "widgets/record_row_source.h"

#include "api/api_client.h"
#include "widgets/loading_dialog.h"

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
                                                                       if (confirmation)
                                                                           confirmation->accept();
                                                                       context.navigator.home(user, home);
                                                                   }}});
        });
}
