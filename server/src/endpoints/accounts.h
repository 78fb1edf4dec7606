#pragma once

class ApiServer;

// trevanda/login.php, create_shop.php, update_pass.php, add_staff.php, fetch_staffs.php,
// update_user.php, and the bundled server's own logout.php.
void addAccountRoutes(ApiServer& server);
