/*
 * Defines the keys of a page's main action, their wording on buttons, and the shortcut that runs
 * the action. addMainAction() binds the keys to the whole window and asks covered() at each press,
 * so nothing has to be switched off when a sheet or dialog opens.
 */
#include "controls/key_shortcuts.h"

#include "controls/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QWidget>

namespace keyShortcuts {

QList<QKeySequence> mainAction()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
}

QString mainActionName()
{
    return QStringLiteral("Ctrl+Enter");
}

QString named(const QString& text, const QString& keys)
{
    return text + QStringLiteral(" (") + keys + u')';
}

QString named(const QString& text, const QKeySequence& keys)
{
    return named(text, keys.toString(QKeySequence::NativeText));
}

bool covered(const QWidget* widget)
{
    if (QApplication::activeModalWidget())
        return true;
    const QWidget* window = widget->window();
    // A sheet or dialog that contains the widget does not cover it, so a shortcut inside a sheet
    // still works there. A sheet already dismissing no longer counts, even while visible.
    for (const BottomSheet* sheet : window->findChildren<BottomSheet*>())
        if (sheet->isVisible() && !sheet->isDismissing() && !sheet->isAncestorOf(widget))
            return true;
    for (const QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible() && !dialog->isAncestorOf(widget))
            return true;
    return false;
}

QShortcut* addMainAction(QWidget* target, std::function<void()> action)
{
    auto* shortcut = new QShortcut(target);
    shortcut->setKeys(mainAction());
    shortcut->setContext(Qt::WindowShortcut);
    // With target as context, the connection ends when target is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(shortcut, &QShortcut::activated, target, [target, action = std::move(action)] {
        if (target->isVisible() && target->isEnabled() && !covered(target))
            action();
    });
    return shortcut;
}

} // namespace keyShortcuts
