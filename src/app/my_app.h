#pragma once

#include "app/app_context.h"

#include <QWidget>

class AppState;
class ApiClient;
class PageStack;
class PreferencesStore;

// The application root: the one window, its theme and its page stack. The theme follows the
// stored "dark" choice (dark when absent) and is applied again on every change of the shared state.
class MyApp : public QWidget
{
    Q_OBJECT

public:
    MyApp(PreferencesStore& preferences, AppState& appState, ApiClient& api, const AppSettings& settings,
          QWidget* parent = nullptr);
    ~MyApp() override;

    AppContext& context() { return m_context; }
    PageStack& pages() { return *m_pages; }

    // Registers the bundled resources and typefaces; returns false when a typeface is missing.
    static bool loadFonts();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    PageStack* m_pages;
    AppContext m_context;
};
