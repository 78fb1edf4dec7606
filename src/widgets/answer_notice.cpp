/*
 * Chooses the notice that fits how a request ended and shows it as a toast or snackbar.
 * notifyAnswer sorts the answer by kind, takes the matching entry of the screen's AnswerNotices
 * and hands it to showNotice, which builds the text. A failed change is offered to
 * notifyUnconfirmedChange first.
 */
#include "widgets/answer_notice.h"

#include "controls/snackbar.h"
#include "controls/toast.h"

AnswerNotices changeNotices()
{
    const AnswerNotice error = AnswerNotice::toast(QStringLiteral("ERROR"), QStringLiteral("red"));
    const AnswerNotice status =
        AnswerNotice::toast(QStringLiteral("AN ERROR OCCURRED "), QStringLiteral("pink"), AnswerNotice::Adds::Body);
    // otherCode and unreadable are left out and so stay empty, which shows nothing; change keeps
    // its default of true.
    return {.codes = {{201, AnswerNotice::toast(QStringLiteral("SUCCESS"), QStringLiteral("green"))}, {500, error}},
            .serverError = status,
            .otherStatus = status,
            .noAnswer = error};
}

bool notifyUnconfirmedChange(QWidget* screen, const CodeAnswer& answer)
{
    // False tells notifyAnswer that nothing was shown and that the noAnswer notice is still due.
    if (answer.kind != CodeAnswer::Kind::Failed || !answer.unconfirmed)
        return false;
    showSnackbar(screen,
                 QStringLiteral("No answer came, but the change may have reached the server: check the list before "
                                "trying again. (%1)")
                     .arg(answer.error),
                 u"red");
    return true;
}

void showNotice(QWidget* screen, const AnswerNotice& notice, const CodeAnswer& answer)
{
    if (!notice.shows())
        return;
    QString text = notice.text;
    switch (notice.adds) {
    case AnswerNotice::Adds::Nothing:
        break;
    case AnswerNotice::Adds::Body:
        text += answer.body;
        break;
    case AnswerNotice::Adds::Status:
        text += QString::number(answer.status);
        break;
    case AnswerNotice::Adds::Error:
        text += answer.error;
        break;
    }
    text += notice.after;
    switch (notice.way) {
    case AnswerNotice::Way::Toast:
        Toast::show(screen, text, notice.colour);
        break;
    case AnswerNotice::Way::LongToast:
        Toast::show(screen, text, notice.colour, Toast::Length::Long);
        break;
    case AnswerNotice::Way::Snackbar:
        showSnackbar(screen, text, notice.colour);
        break;
    }
}

void notifyAnswer(QWidget* screen, const CodeAnswer& answer, const AnswerNotices& notices, const CodeActions& actions)
{
    switch (answer.kind) {
    case CodeAnswer::Kind::Code: {
        const auto listed = notices.codes.constFind(answer.code);
        // A listed code uses its own notice even when that is empty, so listing a code with an
        // empty notice silences it instead of falling back to otherCode.
        showNotice(screen, listed != notices.codes.constEnd() ? *listed : notices.otherCode, answer);
        // The action runs even when the notice showed nothing. The last test skips an empty
        // std::function, which would throw when called.
        if (const auto action = actions.constFind(answer.code); action != actions.constEnd() && *action)
            (*action)();
        return;
    }
    case CodeAnswer::Kind::NotANumber:
        showNotice(screen, notices.unreadable, answer);
        return;
    case CodeAnswer::Kind::HttpStatus:
        // This 500 is the HTTP status; an answer code of 500 is looked up in codes above.
        showNotice(screen, answer.status == 500 ? notices.serverError : notices.otherStatus, answer);
        return;
    case CodeAnswer::Kind::Failed:
        // The right side runs only for a change and shows the snackbar itself when it returns
        // true, so the two notices never appear together.
        if (!notices.change || !notifyUnconfirmedChange(screen, answer))
            showNotice(screen, notices.noAnswer, answer);
        return;
    }
}
