#pragma once

#include "widgets/file_chooser.h"

#include <QList>
#include <optional>

// The file dialogs, answered by the test: each opening takes the next queued answer (nothing:
// cancelled) and records how it was asked; a save dialog also records the path it suggested.
struct ScriptedFileChooser : FileChooser
{
    std::optional<QString> chooseFile(QWidget*, const Request& request) override
    {
        requests.append(request);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }

    std::optional<QString> chooseSaveFile(QWidget*, const Request& request, const QString& suggestedPath) override
    {
        requests.append(request);
        suggestedPaths.append(suggestedPath);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }

    QList<std::optional<QString>> answers;
    QList<Request> requests;
    QStringList suggestedPaths;
};
