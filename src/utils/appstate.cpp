/*
 * Flips the theme flag before notifying, so listeners read the new value.
 */
#include "utils/appstate.h"

AppState::AppState(QObject* parent)
    : QObject(parent)
{
}

void AppState::toggleDarkMode()
{
    m_darkMode = !m_darkMode;
    notifyListeners();
}
