#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QShortcut;
class QWidget;

// The keys of a page's main action ("Complete Order", the first search result into the cart) and
// the way buttons name their keys.
namespace keyShortcuts {

// Ctrl+Enter, on the main keyboard or the keypad.
QList<QKeySequence> mainAction();
// How a button names it.
QString mainActionName();

// The text with its keys after it: "Cart (Ctrl+K)".
QString named(const QString& text, const QString& keys);
QString named(const QString& text, const QKeySequence& keys);

// True while a dialog or a bottom sheet stands over the widget's window: keys meant for the page
// underneath then do nothing.
bool covered(const QWidget* widget);

// A shortcut in target's window that runs action while target is visible and enabled and nothing
// stands over it.
QShortcut* addMainAction(QWidget* target, std::function<void()> action);

} // namespace keyShortcuts
