#pragma once

#include "widgets/app_context.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The file dialogs of the application (the photo forms' open dialog, the save dialog of receipts),
// behind an interface so that tests can answer them.
class FileChooser
{
public:
    struct Request
    {
        QString title;
        // Name and patterns, in the order shown: "PNG Files (*.png)".
        QStringList filters;
    };

    virtual ~FileChooser() = default;
    // One existing file's full path, or nothing when the dialog was cancelled or could not open.
    virtual std::optional<QString> chooseFile(QWidget* parent, const Request& request) = 0;
    // Where to write a new file, starting at suggestedPath; nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget* parent, const Request& request,
                                                  const QString& suggestedPath) = 0;
};

// The platform's modal dialog: existing files of the file system only, with a preview where the
// platform offers one.
class NativeFileChooser : public FileChooser
{
public:
    std::optional<QString> chooseFile(QWidget* parent, const Request& request) override;
    std::optional<QString> chooseSaveFile(QWidget* parent, const Request& request,
                                          const QString& suggestedPath) override;
};

// The context's file dialogs, or the platform's when it has none.
FileChooser& fileChooser(const AppContext& context);
