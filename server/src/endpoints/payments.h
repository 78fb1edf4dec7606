#pragma once

class ApiServer;

// pellarund/swallet_codes.php, stopit.php, verify_payment.php, fetch_verified.php and the
// provider's callback pellarund/c2b_confirmation.php.
void addPaymentRoutes(ApiServer& server);
