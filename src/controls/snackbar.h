#pragma once

#include "utils/colors.h"

#include <QString>
#include <QStringView>

class QWidget;

// A bar at the bottom of the window of screen with the message in the colour its word names and
// an "OK" action that closes it; it goes by itself after four seconds.
void showSnackbar(QWidget* screen, const QString& message, QStringView colourWord);
// The same in the given colour.
void showSnackbar(QWidget* screen, const QString& message, Argb colour);
