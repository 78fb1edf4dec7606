#pragma once

#include "api/answer_readers.h"
#include "utils/colors.h"

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

// One notice a screen shows for an answer: its text, the colour it is marked with (given as a colour
// word, or exactly where the screen's colour is none of the words), how it is shown, what the answer
// adds after the text, and a text after that. An empty text and nothing added shows nothing.
struct AnswerNotice
{
    enum class Way
    {
        Toast,     // Toast::show, short
        LongToast, // Toast::show, long
        Snackbar   // showSnackbar
    };
    enum class Adds
    {
        Nothing,
        Body,   // the answer's body
        Status, // the HTTP status, as a number
        Error   // why there was no answer
    };

    QString text = {};
    Argb colour = palette::white;
    Way way = Way::Toast;
    Adds adds = Adds::Nothing;
    // Written after what the answer adds ("ERROR: " 404 " occurred").
    QString after = {};

    bool shows() const { return !text.isEmpty() || adds != Adds::Nothing; }

    static AnswerNotice toast(const QString& text, Argb colour, Adds adds = Adds::Nothing)
    {
        return {text, colour, Way::Toast, adds};
    }
    static AnswerNotice longToast(const QString& text, Argb colour, Adds adds = Adds::Nothing)
    {
        return {text, colour, Way::LongToast, adds};
    }
    static AnswerNotice snackbar(const QString& text, Argb colour, Adds adds = Adds::Nothing)
    {
        return {text, colour, Way::Snackbar, adds};
    }
    static AnswerNotice toast(const QString& text, QStringView colourWord, Adds adds = Adds::Nothing)
    {
        return toast(text, getColor(colourWord), adds);
    }
    static AnswerNotice longToast(const QString& text, QStringView colourWord, Adds adds = Adds::Nothing)
    {
        return longToast(text, getColor(colourWord), adds);
    }
    static AnswerNotice snackbar(const QString& text, QStringView colourWord, Adds adds = Adds::Nothing)
    {
        return snackbar(text, getColor(colourWord), adds);
    }

    AnswerNotice followedBy(const QString& text) const
    {
        AnswerNotice notice = *this;
        notice.after = text;
        return notice;
    }
};

// What one screen shows for each way its request can be answered.
struct AnswerNotices
{
    // Answer codes the screen knows (201, 500, ...).
    QHash<int, AnswerNotice> codes = {};
    // Any other code.
    AnswerNotice otherCode = {};
    // An answer whose body is not what was asked for (no code, no record).
    AnswerNotice unreadable = {};
    // HTTP status 500, and any other status than 200.
    AnswerNotice serverError = {};
    AnswerNotice otherStatus = {};
    // No answer.
    AnswerNotice noAnswer = {};
    // The request changes something: no answer after it may have reached the server is the red
    // snackbar that says so (see notifyUnconfirmedChange) in place of noAnswer.
    bool change = true;
};

// What a screen does after the notice of an answer code, per code.
using CodeActions = QHash<int, std::function<void()>>;

// The usual notices of a change answered with a checked code: 201 "SUCCESS" in green, 500 and no
// answer "ERROR" in red, another HTTP status "AN ERROR OCCURRED " and the body in pink, other
// codes and a body that is no number nothing.
AnswerNotices changeNotices();

// A change that failed after it may have reached the server: a red snackbar saying so, with the
// reason in brackets. Returns whether it was shown.
bool notifyUnconfirmedChange(QWidget* screen, const CodeAnswer& answer);

void showNotice(QWidget* screen, const AnswerNotice& notice, const CodeAnswer& answer = {});

// Shows the screen's notice for the answer, then runs the action listed for its code, if any.
void notifyAnswer(QWidget* screen, const CodeAnswer& answer, const AnswerNotices& notices,
                  const CodeActions& actions = {});

// The same for an answer that is a record or a code; the record itself is the caller's.
template <typename T>
void notifyAnswer(QWidget* screen, const RecordAnswer<T>& answer, const AnswerNotices& notices,
                  const CodeActions& actions = {})
{
    CodeAnswer code;
    code.code = answer.code;
    code.status = answer.status;
    code.body = answer.body;
    code.error = answer.error;
    switch (answer.kind) {
    case RecordAnswer<T>::Kind::Record:
        return;
    case RecordAnswer<T>::Kind::Code:
        code.kind = CodeAnswer::Kind::Code;
        break;
    case RecordAnswer<T>::Kind::Unusable:
        code.kind = CodeAnswer::Kind::NotANumber;
        break;
    case RecordAnswer<T>::Kind::HttpStatus:
        code.kind = CodeAnswer::Kind::HttpStatus;
        break;
    case RecordAnswer<T>::Kind::Failed:
        code.kind = CodeAnswer::Kind::Failed;
        break;
    }
    notifyAnswer(screen, code, notices, actions);
}
