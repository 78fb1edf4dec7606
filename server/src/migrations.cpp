#include "migrations.h"

// Amounts are whole cents. Times are local "yyyy-MM-dd HH:mm:ss" text, days "yyyy-MM-dd", so that
// text order is time order in both dialects. Flags are 0 or 1.
const QList<QStringList>& schemaMigrations()
{
    static const QList<QStringList> migrations{
        {
            QStringLiteral("CREATE TABLE shops (id {ID}, name TEXT NOT NULL, email TEXT NOT NULL, "
                           "phone TEXT NOT NULL, location TEXT NOT NULL, lat TEXT NOT NULL, lng TEXT NOT NULL, "
                           "created_at TEXT NOT NULL)"),
            // A staff user without password_hash sets one at their first sign-in, shortly after being
            // added, or the operator sets one.
            QStringLiteral("CREATE TABLE users (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "name TEXT NOT NULL, email TEXT NOT NULL UNIQUE, phone TEXT NOT NULL, "
                           "role TEXT NOT NULL, password_hash TEXT, commission TEXT NOT NULL, "
                           "archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX users_shop ON users(shop_id)"),
            QStringLiteral("CREATE TABLE stores (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "name TEXT NOT NULL, location TEXT NOT NULL, lat TEXT NOT NULL, lng TEXT NOT NULL, "
                           "created_at TEXT NOT NULL, UNIQUE (shop_id, name))"),
            QStringLiteral("CREATE TABLE photos (id TEXT PRIMARY KEY, shop_id BIGINT NOT NULL, mime TEXT NOT NULL, "
                           "data {BLOB} NOT NULL, created_at TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE services (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "name TEXT NOT NULL, hours INTEGER NOT NULL, minutes INTEGER NOT NULL, "
                           "amount_cents BIGINT NOT NULL, commission DOUBLE PRECISION NOT NULL, photo_id TEXT, "
                           "created_at TEXT NOT NULL, UNIQUE (shop_id, name))"),
            QStringLiteral("CREATE TABLE agents (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "name TEXT NOT NULL, email TEXT NOT NULL, phone TEXT NOT NULL, location TEXT NOT NULL, "
                           "archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, UNIQUE (shop_id, email))"),
            QStringLiteral("CREATE TABLE agent_services ("
                           "agent_id BIGINT NOT NULL REFERENCES agents(id) ON DELETE CASCADE, "
                           "service_id BIGINT NOT NULL REFERENCES services(id) ON DELETE CASCADE, "
                           "PRIMARY KEY (agent_id, service_id))"),
            QStringLiteral("CREATE TABLE clients (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "phone TEXT NOT NULL, created_at TEXT NOT NULL, UNIQUE (shop_id, phone))"),
            // Lines keep the service's name, price, duration and commission as they were when sold.
            QStringLiteral("CREATE TABLE orders (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "order_no TEXT, client_id BIGINT NOT NULL REFERENCES clients(id), agent_id BIGINT NOT NULL, "
                           "agent_name TEXT NOT NULL, store_name TEXT NOT NULL, arrival TEXT NOT NULL, "
                           "order_day TEXT NOT NULL, created_at TEXT NOT NULL, amount_cents BIGINT NOT NULL, "
                           "pay_mode TEXT NOT NULL, channel TEXT NOT NULL, approved INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX orders_shop_day ON orders(shop_id, order_day)"),
            QStringLiteral("CREATE TABLE order_lines (id {ID}, "
                           "order_id BIGINT NOT NULL REFERENCES orders(id) ON DELETE CASCADE, "
                           "service_id BIGINT NOT NULL, name TEXT NOT NULL, items INTEGER NOT NULL, "
                           "price_cents BIGINT NOT NULL, minutes INTEGER NOT NULL, "
                           "commission DOUBLE PRECISION NOT NULL)"),
            QStringLiteral("CREATE INDEX order_lines_order ON order_lines(order_id)"),
            // The M-Pesa ledger as the provider's confirmations fill it. shop_id is null when the
            // payer's account reference names no shop.
            QStringLiteral("CREATE TABLE payments (id {ID}, trans_id TEXT NOT NULL UNIQUE, trans_type TEXT NOT NULL, "
                           "amount_cents BIGINT NOT NULL, msisdn TEXT NOT NULL, payer_name TEXT NOT NULL, "
                           "paid_at TEXT NOT NULL, short_code TEXT NOT NULL, bill_ref TEXT NOT NULL, "
                           "shop_id BIGINT, used INTEGER NOT NULL DEFAULT 0, confirmed_at TEXT, order_id BIGINT, "
                           "confirmed_by BIGINT, received_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX payments_shop ON payments(shop_id, used)"),
        },
        {
            // The tills and paybills whose payments belong to a shop. A paybill several shops share
            // has one row per shop; its payments name their shop in the account reference.
            QStringLiteral("CREATE TABLE shop_short_codes (short_code TEXT NOT NULL, "
                           "shop_id BIGINT NOT NULL REFERENCES shops(id) ON DELETE CASCADE, "
                           "PRIMARY KEY (short_code, shop_id))"),
            // A redo repeats a service already paid for: it charges nothing.
            QStringLiteral("UPDATE orders SET amount_cents = 0 WHERE pay_mode = 'Redo'"),
            // The orders list reads the shop's orders newest first, the clients list each client's
            // last order: both without sorting.
            QStringLiteral("CREATE INDEX orders_shop_created ON orders(shop_id, created_at, id)"),
            QStringLiteral("CREATE INDEX orders_client ON orders(client_id, created_at, id)"),
        },
        {
            // The reference a desk makes for each order (a UUID), so that an order sent twice is
            // recorded once and a payment reaches the order it was given for. Orders from desks
            // that send none have none.
            QStringLiteral("ALTER TABLE orders ADD COLUMN ref TEXT"),
            QStringLiteral("CREATE UNIQUE INDEX orders_shop_ref ON orders(shop_id, ref)"),
        },
        {
            // Each company numbers its orders from 1. The orders numbered before, by their id
            // across all companies, keep their numbers; a company's next number follows the
            // highest of them.
            QStringLiteral("ALTER TABLE shops ADD COLUMN orders_numbered BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE shops SET orders_numbered = "
                           "COALESCE((SELECT MAX(id) FROM orders WHERE orders.shop_id = shops.id), 0)"),
            QStringLiteral("CREATE UNIQUE INDEX orders_shop_number ON orders(shop_id, order_no)"),
        },
        {
            // Sign-in tokens, kept only as the SHA-256 of the token (hex). A token ends when it is
            // deleted (log-out, password change, archiving) or after a time without use.
            QStringLiteral("CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, "
                           "user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                           "created_at TEXT NOT NULL, last_used_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX sessions_user ON sessions(user_id)"),
        },
        {
            // What each order was paid with. An M-Pesa payment reaches its one order through
            // payments.order_id; what of it went back to the client as change is kept beside it,
            // so that takings count only what the order kept.
            QStringLiteral("ALTER TABLE payments ADD COLUMN change_cents BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("CREATE INDEX payments_order ON payments(order_id)"),
            // Cash taken at the desk for one order: what the client handed over and the change given.
            QStringLiteral("CREATE TABLE cash_payments (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "order_id BIGINT NOT NULL REFERENCES orders(id) ON DELETE CASCADE, "
                           "received_cents BIGINT NOT NULL, change_cents BIGINT NOT NULL, recorded_by BIGINT, "
                           "recorded_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX cash_payments_order ON cash_payments(order_id)"),
            // Authenticated confirmations from the provider that could not be read, kept as they came
            // so that the operator can enter them; the provider never sends them again.
            QStringLiteral("CREATE TABLE unreadable_payments (id {ID}, trans_id TEXT NOT NULL, body TEXT NOT NULL, "
                           "received_at TEXT NOT NULL)"),
        },
        {
            // Orders are dated by the press at the desk, which may come later from its outbox; when
            // the desk's time could not be taken, why.
            QStringLiteral("ALTER TABLE orders ADD COLUMN time_note TEXT"),
        },
        {
            // Payment prompts sent to clients' phones (M-Pesa Express), one row per prompt. A ref has
            // at most one open prompt; its result comes by the provider's callback or by asking.
            QStringLiteral(
                "CREATE TABLE payment_requests (id {ID}, public_id TEXT NOT NULL UNIQUE, "
                "shop_id BIGINT NOT NULL REFERENCES shops(id), ref TEXT NOT NULL, phone TEXT NOT NULL, "
                "paid_to TEXT NOT NULL, amount_cents BIGINT NOT NULL, state TEXT NOT NULL, is_open INTEGER NOT NULL, "
                "result_code INTEGER, reason TEXT NOT NULL, merchant_request_id TEXT, "
                "checkout_request_id TEXT UNIQUE, receipt TEXT, paid_cents BIGINT, paid_phone TEXT, "
                "paid_at TEXT, callback_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
            QStringLiteral("CREATE UNIQUE INDEX payment_requests_one_open ON payment_requests(shop_id, ref) "
                           "WHERE is_open = 1"),
            QStringLiteral("CREATE INDEX payment_requests_ref ON payment_requests(shop_id, ref, id)"),
            // Callbacks for prompts this server does not know, kept for review.
            QStringLiteral("CREATE TABLE stk_unmatched_callbacks (id {ID}, checkout_request_id TEXT NOT NULL, "
                           "body TEXT NOT NULL, received_at TEXT NOT NULL, matched_at TEXT)"),
        },
        {
            // The desk's own key for one handing over of cash (a UUID made per attempt), so that the
            // same cash sent again is recorded once.
            QStringLiteral("ALTER TABLE cash_payments ADD COLUMN attempt_key TEXT"),
            QStringLiteral("CREATE UNIQUE INDEX cash_payments_attempt ON cash_payments(shop_id, attempt_key)"),
        },
        {
            // Who recorded the order, so that a redo is approved by someone else; orders recorded
            // before it have none.
            QStringLiteral("ALTER TABLE orders ADD COLUMN recorded_by BIGINT"),
        },
        {
            // The close of a store's day (an East Africa Time day): who closed it and when, the cash
            // counted, a note, and the figures as they stood then, so that what is recorded later
            // shows as a change after closing (the ids of the orders, cash and codes it counted, as
            // "3,17,42"). One close per store and day; the store's name is
            // kept for a store deleted since.
            QStringLiteral("CREATE TABLE day_closes (id {ID}, shop_id BIGINT NOT NULL REFERENCES shops(id), "
                           "store_id BIGINT NOT NULL, store_name TEXT NOT NULL, day TEXT NOT NULL, "
                           "closed_by BIGINT NOT NULL, closed_at TEXT NOT NULL, counted_cents BIGINT NOT NULL, "
                           "expected_cash_cents BIGINT NOT NULL, mpesa_received_cents BIGINT NOT NULL, "
                           "mpesa_linked_cents BIGINT NOT NULL, unpaid_cents BIGINT NOT NULL, note TEXT NOT NULL, "
                           "order_ids TEXT NOT NULL, cash_ids TEXT NOT NULL, mpesa_ids TEXT NOT NULL, "
                           "UNIQUE (shop_id, store_id, day))"),
        },
        {
            // Orders name their store by its id too, so that a store's days keep their orders when
            // it is renamed; store_name is the name shown, and stays for a store deleted since.
            // Orders whose store had already been renamed or deleted keep no id.
            QStringLiteral("ALTER TABLE orders ADD COLUMN store_id BIGINT"),
            QStringLiteral("UPDATE orders SET store_id = (SELECT s.id FROM stores s "
                           "WHERE s.shop_id = orders.shop_id AND s.name = orders.store_name)"),
            QStringLiteral("CREATE INDEX orders_shop_store ON orders(shop_id, store_id, created_at)"),
        },
        {
            // What the clients list and the sales of a range read instead of the orders, kept with
            // every order recorded (order_summaries.cpp). Each client's last visit, the latest order
            // by (created_at, id): 0 and '' for a client without one, so that the list's order
            // (newest visit first, then those without, newest client first) is this index's.
            QStringLiteral("ALTER TABLE clients ADD COLUMN last_order_id BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE clients ADD COLUMN last_visit_at TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("UPDATE clients SET "
                           "last_order_id = COALESCE((SELECT o.id FROM orders o WHERE o.client_id = clients.id "
                           "ORDER BY o.created_at DESC, o.id DESC LIMIT 1), 0), "
                           "last_visit_at = COALESCE((SELECT MAX(o.created_at) FROM orders o "
                           "WHERE o.client_id = clients.id), '')"),
            QStringLiteral("CREATE INDEX clients_last_visit ON clients(shop_id, last_visit_at, last_order_id, id)"),
            // Per day and agent (under the name the orders carry): the sales, what they charged in
            // cents, and the redos apart.
            QStringLiteral("CREATE TABLE daily_agent_sales (shop_id BIGINT NOT NULL, order_day TEXT NOT NULL, "
                           "agent_id BIGINT NOT NULL, agent_name TEXT NOT NULL, orders BIGINT NOT NULL, "
                           "redo BIGINT NOT NULL, sales_cents BIGINT NOT NULL, "
                           "PRIMARY KEY (shop_id, order_day, agent_id, agent_name))"),
            QStringLiteral("INSERT INTO daily_agent_sales (shop_id, order_day, agent_id, agent_name, orders, redo, "
                           "sales_cents) SELECT shop_id, order_day, agent_id, agent_name, "
                           "SUM(CASE WHEN pay_mode <> 'Redo' THEN 1 ELSE 0 END), "
                           "SUM(CASE WHEN pay_mode = 'Redo' THEN 1 ELSE 0 END), "
                           "SUM(CASE WHEN pay_mode <> 'Redo' THEN amount_cents ELSE 0 END) FROM orders "
                           "GROUP BY shop_id, order_day, agent_id, agent_name"),
            // Per day, agent and commission rate: the prices of the lines sold (a redo owes none), in
            // cents, so that what a day owes is a few rates times whole cents.
            QStringLiteral("CREATE TABLE daily_commissions (shop_id BIGINT NOT NULL, order_day TEXT NOT NULL, "
                           "agent_id BIGINT NOT NULL, commission DOUBLE PRECISION NOT NULL, "
                           "price_cents BIGINT NOT NULL, PRIMARY KEY (shop_id, order_day, agent_id, commission))"),
            QStringLiteral("INSERT INTO daily_commissions (shop_id, order_day, agent_id, commission, price_cents) "
                           "SELECT o.shop_id, o.order_day, o.agent_id, l.commission, SUM(l.price_cents) "
                           "FROM order_lines l JOIN orders o ON o.id = l.order_id WHERE o.pay_mode <> 'Redo' "
                           "GROUP BY o.shop_id, o.order_day, o.agent_id, l.commission"),
        },
    };
    return migrations;
}
