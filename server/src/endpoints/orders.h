#pragma once

class ApiServer;
struct ServerContext;

// trevanda/complete_order.php, trevanda/android/fetch_orders_desktop.php, trevanda/update_redo.php,
// trevanda/order_by_ref.php.
void addOrderRoutes(ApiServer& server);
