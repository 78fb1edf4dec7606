#pragma once

class ApiServer;

// trevanda/fetch_services.php, search_service.php, delete_service.php, create_services.php,
// update_services.php, update.php.
void addServiceRoutes(ApiServer& server);
