#pragma once

#include "utils/colors.h"

#include <QString>

class QWidget;

// A one-message notice over the window: centred, 50 above the bottom edge, on the theme's dark box
// marked with the message's colour. Showing a toast first removes any toast still showing there.
namespace Toast {

enum class Length
{
    Short = 1000,
    Long = 2000
};

void show(QWidget* screen, const QString& message, Argb colour = palette::white, Length length = Length::Short);
// The toast showing in the window of screen, or nullptr; for tests and for closing early.
QWidget* current(QWidget* screen);

} // namespace Toast
