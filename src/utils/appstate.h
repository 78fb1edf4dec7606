#pragma once

#include <QObject>

// The one application-wide state object: display flags now, the cart and the table selections
// beside them. It lives for the whole run and is never saved. Listeners connect to changed(),
// which is emitted synchronously in the call that made the change.
class AppState : public QObject
{
    Q_OBJECT

public:
    explicit AppState(QObject* parent = nullptr);

    bool darkMode() const { return m_darkMode; }
    // Set by the root on every rebuild, without a change report.
    void setDarkMode(bool dark) { m_darkMode = dark; }
    // The dark-mode switch flips the theme and reports it.
    void toggleDarkMode();

    bool drawerCollapsed() const { return m_drawerCollapsed; }
    // The drawer redraws itself; listeners are not told.
    void setDrawerCollapsed(bool collapsed) { m_drawerCollapsed = collapsed; }

    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    bool m_darkMode = false;
    bool m_drawerCollapsed = false;
};
