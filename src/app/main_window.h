#pragma once

#include "widgets/app_context.h"

#include <QWidget>
#include <memory>
#include <optional>

class AppState;
class ApiClient;
class Outbox;
class PageNavigator;
class PageStack;
class PreferencesStore;

// The application root: the one window, its theme and its page stack. The theme starts from the
// stored "dark" choice (dark when absent) and is applied again only when the choice changes.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    MainWindow(PreferencesStore& preferences, AppState& appState, ApiClient& api, const AppSettings& settings,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& context() { return m_context; }
    PageStack& pages() { return *m_pages; }

    // Registers the bundled resources and typefaces; returns false when a typeface is missing.
    static bool loadFonts();

protected:
    // Says "first frame painted" once, in the "tallowick.start" category (debug, off unless the
    // logging rules turn it on), when the window's first frame is drawn: what bench/cold_start.py
    // waits for.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Palette and font of the current choice; nothing when they are already applied.
    void applyTheme();
    // What the first frame does not need, done once it is drawn (or a second after the window is
    // built, when it is not drawn): the outbox starts and the window takes its icon.
    void afterFirstFrame();

    PageStack* m_pages;
    // Builds the pages with the context below, of which it is part.
    std::unique_ptr<PageNavigator> m_navigator;
    std::unique_ptr<Outbox> m_outbox;
    AppContext m_context;
    std::optional<bool> m_appliedDark;
    bool m_framePainted = false;
    bool m_afterFirstFrame = false;
};
