#pragma once

class ApiServer;

// trevanda/android/day_close.php (a store's day: its figures and whether it is closed),
// trevanda/android/close_day.php and trevanda/android/day_closes.php (the closed days of a month).
void addDayCloseRoutes(ApiServer& server);
