/*
 * Chooses between a context's own file dialogs and the platform's, and runs the latter. Both
 * native methods block until their dialog closes, and give a path only when it was accepted with
 * something selected; every other outcome is nullopt.
 */
#include "widgets/file_chooser.h"

#include <QFileDialog>

FileChooser& fileChooser(const AppContext& context)
{
    // A static, so that the reference handed out does not dangle once the function returns.
    static NativeFileChooser native;
    return context.fileChooser ? *context.fileChooser : native;
}

std::optional<QString> NativeFileChooser::chooseFile(QWidget* parent, const Request& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(request.filters);
    dialog.setSidebarUrls({});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> NativeFileChooser::chooseSaveFile(QWidget* parent, const Request& request,
                                                         const QString& suggestedPath)
{
    QFileDialog dialog(parent, request.title, suggestedPath);
    // Unlike ExistingFile, this mode accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(request.filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
