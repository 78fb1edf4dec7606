#pragma once

#include "api/answer_readers.h"

#include <QHash>
#include <QStringView>
#include <functional>

class QWidget;

// The notices of the service editor's answers (read as parsed codes): each listed code runs its
// action and any other code shows nothing; status 500 is "AN ERROR OCCURRED" and another status
// "ERROR OCCURRED!", both in red; no answer is "ERROR: " and the reason, in blue.
inline constexpr QStringView serviceNotUpdatedText = u"Your service was not updated. Please try again.";

void notifyServiceAnswer(QWidget* screen, const CodeAnswer& answer, const QHash<int, std::function<void()>>& codes);
