#pragma once

#include "api/settings.h"

class AppState;
class ApiClient;
class FileChooser;
class Outbox;
class Navigator;
class PageStack;
class PrinterChooser;
class PreferencesStore;

// What every screen may reach: created once at start-up (app/main_window.h) and handed to pages
// through their constructors. Nothing here is owned by a page. A page leads to another through
// the navigator (widgets/navigator.h), never by building it.
struct AppContext
{
    AppState& appState;
    PreferencesStore& preferences;
    ApiClient& api;
    PageStack& pages;
    Navigator& navigator;
    // The desk's orders on their way to the server (api/outbox.h).
    Outbox& outbox;
    AppSettings settings;
    // The file dialog the photo forms open; null for the platform's own. Tests put theirs here.
    FileChooser* fileChooser = nullptr;
    // The print dialog of receipts; null for the platform's own. Tests put theirs here.
    PrinterChooser* printerChooser = nullptr;
};
