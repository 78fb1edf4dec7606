#pragma once

#include "api/settings.h"

class AppState;
class ApiClient;
class ImageChooser;
class PageStack;
class PreferencesStore;

// What every screen may reach: created once at start-up and handed to pages through their
// constructors. Nothing here is owned by a page.
struct AppContext
{
    AppState& appState;
    PreferencesStore& preferences;
    ApiClient& api;
    PageStack& pages;
    AppSettings settings;
    // The file dialog the photo forms open; null for the platform's own. Tests put theirs here.
    ImageChooser* imageChooser = nullptr;
};
