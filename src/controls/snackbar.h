#pragma once

#include "utils/colors.h"

#include <QString>
#include <QStringView>
#include <functional>

class QWidget;

// A bar at the bottom of the window of screen, clear of the floating cart button, with the
// message in the colour its word names and an "OK" action that closes it; it goes by itself after
// four seconds.
void showSnackbar(QWidget* screen, const QString& message, QStringView colourWord);
// The same in the given colour.
void showSnackbar(QWidget* screen, const QString& message, Argb colour);

// A bar whose action is "UNDO" in place of "OK", shown for six seconds. Pressing it runs undone;
// ended runs when the bar goes without it: its time is out, or another bar took its place. Neither
// runs when the window closes first, so what ended would do must leave nothing lost undone.
void showUndoSnackbar(QWidget* screen, const QString& message, Argb colour, std::function<void()> undone,
                      std::function<void()> ended = {});
