#pragma once

#include "widgets/image_picker.h"

#include <QList>
#include <optional>

// The photo forms' file dialog, answered by the test: each opening takes the next queued answer
// (nothing: cancelled) and records how it was asked.
struct ScriptedImageChooser : ImageChooser
{
    std::optional<QString> chooseFile(QWidget*, const Request& request) override
    {
        requests.append(request);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }

    QList<std::optional<QString>> answers;
    QList<Request> requests;
};
