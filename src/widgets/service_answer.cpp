/*
 * Turns one parsed answer into a listed action, a snackbar or, for an answer that is not a number,
 * nothing at all.
 */
#include "widgets/service_answer.h"

#include "widgets/answer_notice.h"
#include "widgets/snackbar.h"

void notifyServiceAnswer(QWidget* screen, const CodeAnswer& answer, const QHash<int, std::function<void()>>& codes)
{
    switch (answer.kind) {
    case CodeAnswer::Kind::Code:
        runCodeAction(codes, answer.code);
        return;
    case CodeAnswer::Kind::NotANumber:
        return;
    case CodeAnswer::Kind::HttpStatus:
        showSnackbar(screen, answer.status == 500 ? QStringLiteral("AN ERROR OCCURRED") : QStringLiteral("ERROR OCCURRED!"),
                     u"red");
        return;
    case CodeAnswer::Kind::Failed:
        // The general notice for unconfirmed changes goes first; the blue error appears only if
        // that one reports false.
        if (!notifyUnconfirmedChange(screen, answer))
            showSnackbar(screen, QStringLiteral("ERROR: ") + answer.error, u"blue");
        return;
    }
}
