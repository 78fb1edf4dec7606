#pragma once

class ApiServer;

// trevanda/fetch_employees.php, search_employees.php, add_employee.php, update_user_service.php,
// update_archive.php.
void addAgentRoutes(ApiServer& server);
