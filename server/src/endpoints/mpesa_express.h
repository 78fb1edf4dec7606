#pragma once

class ApiServer;

// Payment prompts on the client's phone: pellarund/request_payment.php and
// payment_request_status.php for the desk, and the provider's pellarund/stk_callback.php.
void addMpesaExpressRoutes(ApiServer& server);
