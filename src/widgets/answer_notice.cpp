#include "widgets/answer_notice.h"

#include "widgets/snackbar.h"
#include "widgets/toast.h"

bool notifyUnconfirmedChange(QWidget* screen, const CodeAnswer& answer)
{
    if (answer.kind != CodeAnswer::Kind::Failed || !answer.unconfirmed)
        return false;
    showSnackbar(screen,
                 QStringLiteral("No answer came, but the change may have reached the server: check the list before "
                                "trying again. (%1)")
                     .arg(answer.error),
                 u"red");
    return true;
}

void runCodeAction(const QHash<int, std::function<void()>>& actions, int code)
{
    if (const auto action = actions.constFind(code); action != actions.constEnd() && *action)
        (*action)();
}

void notifyCodeAnswer(QWidget* screen, const CodeAnswer& answer, const CodeActions& actions)
{
    switch (answer.kind) {
    case CodeAnswer::Kind::Code:
        if (answer.code == 201) {
            Toast::show(screen, QStringLiteral("SUCCESS"), getColor(u"green"));
            if (actions.success)
                actions.success();
        } else if (answer.code == 500) {
            Toast::show(screen, QStringLiteral("ERROR"), getColor(u"red"));
            if (actions.error)
                actions.error();
        } else {
            runCodeAction(actions.otherCodes, answer.code);
        }
        break;
    case CodeAnswer::Kind::NotANumber:
        break;
    case CodeAnswer::Kind::HttpStatus:
        Toast::show(screen, QStringLiteral("AN ERROR OCCURRED ") + answer.body, getColor(u"pink"));
        break;
    case CodeAnswer::Kind::Failed:
        if (!notifyUnconfirmedChange(screen, answer))
            Toast::show(screen, QStringLiteral("ERROR"), getColor(u"red"));
        break;
    }
}
