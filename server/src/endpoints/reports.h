#pragma once

class ApiServer;
struct ServerContext;

// trevanda/android/fetch_agent_queue.php, fetch_sales.php, summary.php,
// sales_range.php, android/sales_overview.php,
// trevanda/fetch_clients.php.
void addReportRoutes(ApiServer& server);
