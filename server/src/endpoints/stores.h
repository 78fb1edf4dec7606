#pragma once

class ApiServer;

// trevanda/fetch_shops.php, add_shop.php, update_shop.php, delete_store.php.
void addStoreRoutes(ApiServer& server);
