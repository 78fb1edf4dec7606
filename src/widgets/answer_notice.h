#pragma once

#include "api/answer_readers.h"

#include <QHash>
#include <functional>

class QWidget;

// What a change screen does beyond the usual notices of a checked-code answer.
struct CodeActions
{
    // After the "SUCCESS" toast of a 201.
    std::function<void()> success = {};
    // After the "ERROR" toast of a 500.
    std::function<void()> error = {};
    // Codes other than 201 and 500; any other code shows nothing.
    QHash<int, std::function<void()>> otherCodes = {};
};

// A change that failed after it may have reached the server: a red snackbar saying so, with the
// reason in brackets, in place of the screen's usual notice for no answer. Returns whether it was
// shown.
bool notifyUnconfirmedChange(QWidget* screen, const CodeAnswer& answer);

// Runs the action listed for code, if there is one.
void runCodeAction(const QHash<int, std::function<void()>>& actions, int code);

// The usual notices of a change answered with a checked code: 201 "SUCCESS" in green, 500 and no
// answer "ERROR" in red (an unconfirmed change as notifyUnconfirmedChange says), another HTTP status "AN ERROR OCCURRED " and the body in pink, a body that
// is no number nothing.
void notifyCodeAnswer(QWidget* screen, const CodeAnswer& answer, const CodeActions& actions = {});
