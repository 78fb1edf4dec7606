/*
 * Tests the cart and the selections of AppState, and the signals that report their changes. Each
 * test builds a fresh state, fills the cart through addToCart() and compares what the getters then
 * say. The table-driven tests carry the change itself as a function in a data column, so one body
 * runs every kind of change under the same checks. Signal spies are attached only after the cart
 * is filled, which keeps the preparation out of the counts.
 */
#include "models/agent.h"
#include "models/client.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/queue_line.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "utils/app_state.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <functional>

using namespace Qt::StringLiterals;

using Operation = std::function<void(AppState&)>;
// Lets a function travel through QTest's data columns, which store their values as meta types.
Q_DECLARE_METATYPE(Operation)

namespace {

// The record is complete before it is shared as const. Tests that compare pointers keep the one
// returned here, as each call makes a new record.
std::shared_ptr<const Service> service(const QString& id, std::optional<QString> amount)
{
    Service record;
    record.id = id;
    record.amount = std::move(amount);
    return std::make_shared<const Service>(std::move(record));
}

// A null entry in amounts stands for a line without an amount.
void fill(AppState& state, const QVariantList& amounts)
{
    for (const QVariant& amount : amounts)
        state.addToCart(service(u"s"_s, amount.isNull() ? std::nullopt : std::optional(amount.toString())));
}

} // namespace

// Being a QObject declared in a .cpp file, the class needs the generated .moc included at the end
// of that file.
class TestCart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs a test with its table by name: a slot ending in _data runs first and supplies
    // the rows.
    void total_data();
    void total();
    void everyChangeNotifiesOnce_data();
    void everyChangeNotifiesOnce();
    void sameServiceTwiceGivesTwoLines();
    void removeTakesTheLineAtItsPosition();
    void receiptSelectionFollowsTheCart();
    void orderFollowsTheCart_data();
    void orderFollowsTheCart();
    void orderedCartKeepsItsCode();
    void selectionIsByIdentity();
};

// A row with readable false expects no total at all; its 0.0 only fills the column and is not
// compared.
void TestCart::total_data()
{
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("total");

    QTest::newRow("1500 and 250.5") << QVariantList{u"1500"_s, u"250.5"_s} << true << 1750.5;
    // An empty cart has a total, zero, which is different from a total that cannot be worked out.
    QTest::newRow("empty") << QVariantList{} << true << 0.0;
    QTest::newRow("same line twice") << QVariantList{u"99.5"_s, u"99.5"_s} << true << 199.0;
    // One unreadable line makes the whole total absent. The readable 1500 is not reported alone,
    // since that would understate the cart.
    QTest::newRow("not a number") << QVariantList{u"1500"_s, u"Ksh. 250"_s} << false << 0.0;
    QTest::newRow("empty text") << QVariantList{u""_s} << false << 0.0;
    QTest::newRow("absent amount") << QVariantList{u"1500"_s, QVariant()} << false << 0.0;
    // Text to number conversion accepts inf and nan, so a successful conversion is not enough: the
    // amount must also be finite.
    QTest::newRow("not finite") << QVariantList{u"inf"_s} << false << 0.0;
    QTest::newRow("nan") << QVariantList{u"1500"_s, u"nan"_s} << false << 0.0;
    QTest::newRow("negative infinity") << QVariantList{u"-inf"_s} << false << 0.0;
    // Both amounts are finite, but 2e308 is beyond the largest double, about 1.8e308, so the sum
    // becomes infinite. The sum needs its own check besides the one on each line.
    QTest::newRow("sum past the largest double") << QVariantList{u"1e308"_s, u"1e308"_s} << false << 0.0;
    QTest::newRow("spaces around") << QVariantList{u" 1500 "_s} << true << 1500.0;
}

void TestCart::total()
{
    QFETCH(QVariantList, amounts);
    QFETCH(bool, readable);
    QFETCH(double, total);
    AppState state;
    fill(state, amounts);
    const std::optional<double> computed = state.cartTotal();
    QCOMPARE(computed.has_value(), readable);
    if (computed)
        QCOMPARE(*computed, total);
}

// The operations run on a cart of two lines, so positions 0 and 1 exist and 2 is the first one
// outside.
void TestCart::everyChangeNotifiesOnce_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("notifications");
    // Reports of a new dark-mode choice, the only change that restyles.
    QTest::addColumn<int>("restyles");

    QTest::newRow("addToCart") << Operation([](AppState& s) { s.addToCart(service(u"9"_s, u"10"_s)); }) << 1 << 0;
    QTest::newRow("removeFromCart") << Operation([](AppState& s) { s.removeFromCart(0); }) << 1 << 0;
    QTest::newRow("remove outside") << Operation([](AppState& s) { s.removeFromCart(2); }) << 0 << 0;
    // The last line goes first, so that position 0 is still there for the second call. Each
    // removal reports itself, which makes two.
    QTest::newRow("remove every line") << Operation([](AppState& s) {
        s.removeFromCart(1);
        s.removeFromCart(0);
    }) << 2 << 0;
    QTest::newRow("clearCart") << Operation([](AppState& s) { s.clearCart(); }) << 1 << 0;
    QTest::newRow("selectedAgent") << Operation([](AppState& s) {
        s.setSelectedAgent(std::make_shared<const Agent>());
    }) << 1 << 0;
    QTest::newRow("selectedClient") << Operation([](AppState& s) {
        s.setSelectedClient(std::make_shared<const Client>());
    }) << 1 << 0;
    QTest::newRow("selectedOrder") << Operation([](AppState& s) {
        s.setSelectedOrder(std::make_shared<const Order>());
    }) << 1 << 0;
    QTest::newRow("selectedTransaction") << Operation([](AppState& s) {
        s.setSelectedTransaction(std::make_shared<const Payment>());
    }) << 1 << 0;
    QTest::newRow("selectedStore") << Operation([](AppState& s) {
        s.setSelectedStore(std::make_shared<const Store>());
    }) << 1 << 0;
    QTest::newRow("selectedQueueLine") << Operation([](AppState& s) {
        s.setSelectedQueueLine(std::make_shared<const QueueLine>());
    }) << 1 << 0;
    QTest::newRow("selectedStaff") << Operation([](AppState& s) {
        s.setSelectedStaff(std::make_shared<const StaffUser>());
    }) << 1 << 0;
    // No store was selected before, and setting none still notifies: the selection setters are not
    // expected to compare with the old value, unlike setDarkMode() below.
    QTest::newRow("deselect") << Operation([](AppState& s) { s.setSelectedStore(nullptr); }) << 1 << 0;
    // The receipt selection takes records of different types, here a store, where adding to the
    // cart puts a service in it.
    QTest::newRow("receiptSelection") << Operation([](AppState& s) {
        s.setReceiptSelection(std::make_shared<const Store>());
    }) << 1 << 0;
    QTest::newRow("notifyListeners") << Operation([](AppState& s) { s.notifyListeners(); }) << 1 << 0;
    QTest::newRow("toggleDarkMode") << Operation([](AppState& s) { s.toggleDarkMode(); }) << 1 << 1;
    QTest::newRow("toggle twice") << Operation([](AppState& s) {
        s.toggleDarkMode();
        s.toggleDarkMode();
    }) << 2 << 2;
    // The choice is derived from the current one, so the row holds whichever mode a new state
    // starts in.
    QTest::newRow("setDarkMode, other choice")
        << Operation([](AppState& s) { s.setDarkMode(!s.darkMode()); }) << 1 << 1;
    QTest::newRow("setDarkMode, same choice") << Operation([](AppState& s) { s.setDarkMode(s.darkMode()); }) << 0 << 0;
}

// Runs one operation and checks three things: how often each signal came, in which order the two
// signals came, and what a listener could read while it was being called.
void TestCart::everyChangeNotifiesOnce()
{
    QFETCH(Operation, operation);
    QFETCH(int, notifications);
    QFETCH(int, restyles);
    AppState state;
    fill(state, {u"1500"_s, u"250.5"_s});
    QSignalSpy spy(&state, &AppState::changed);
    QSignalSpy restyleSpy(&state, &AppState::darkModeChanged);
    // A new choice is reported before the general change that comes with it.
    QList<qsizetype> changesBeforeRestyle;
    QObject::connect(&state, &AppState::darkModeChanged, &state, [&] { changesBeforeRestyle.append(spy.count()); });
    // Listeners run inside the changing call and already see its result.
    qsizetype cartSeen = -1;
    // Compared as plain addresses: the question is which object is selected, not what it contains.
    const void* storeSeen = nullptr;
    const void* receiptSeen = nullptr;
    QObject::connect(&state, &AppState::changed, &state, [&] {
        cartSeen = state.cart().size();
        storeSeen = state.selectedStore().get();
        receiptSeen = state.receiptSelection().get();
    });

    operation(state);
    QCOMPARE(spy.count(), notifications);
    QCOMPARE(restyleSpy.count(), restyles);
    // Toggling twice must record 0 and then 1: no general change before the first restyle, one
    // before the second. With the signals the other way round the list would be 1 and 2.
    for (qsizetype i = 0; i < changesBeforeRestyle.size(); ++i)
        QCOMPARE(changesBeforeRestyle.at(i), i);
    // Without a notification the listener never ran and its variables still hold their starting
    // values, so there is nothing to compare.
    if (notifications > 0) {
        QCOMPARE(cartSeen, state.cart().size());
        QCOMPARE(storeSeen, static_cast<const void*>(state.selectedStore().get()));
        QCOMPARE(receiptSeen, state.receiptSelection().get());
    }
}

// The cart neither merges equal lines nor counts quantities: the same pointer added twice stands
// at positions 0 and 1, and is charged twice, 1500 + 1500.
void TestCart::sameServiceTwiceGivesTwoLines()
{
    AppState state;
    const auto cut = service(u"1"_s, u"1500"_s);
    state.addToCart(cut);
    state.addToCart(cut);
    QCOMPARE(state.cart().size(), 2);
    QCOMPARE(state.cart().at(0).get(), cut.get());
    QCOMPARE(state.cart().at(1).get(), cut.get());
    QCOMPARE(state.cartTotal().value(), 3000.0);
}

// The amounts 1, 2 and 4 give a different sum for every choice of lines, so the total shows which
// line went: 5 remains without the middle one, where losing the first would leave 6 and the last
// 3.
void TestCart::removeTakesTheLineAtItsPosition()
{
    AppState state;
    const auto a = service(u"a"_s, u"1"_s);
    const auto b = service(u"b"_s, u"2"_s);
    const auto c = service(u"c"_s, u"4"_s);
    state.addToCart(a);
    state.addToCart(b);
    state.addToCart(c);
    state.removeFromCart(1);
    QCOMPARE(state.cart().size(), 2);
    QCOMPARE(state.cart().at(0).get(), a.get());
    QCOMPARE(state.cart().at(1).get(), c.get());
    QCOMPARE(state.cartTotal().value(), 5.0);
}

// The line added last becomes the receipt selection, and an emptied cart has none, whether it was
// emptied line by line or at once.
void TestCart::receiptSelectionFollowsTheCart()
{
    AppState state;
    QVERIFY(!state.receiptSelection());
    const auto first = service(u"1"_s, u"10"_s);
    const auto second = service(u"2"_s, u"20"_s);

    state.addToCart(first);
    QCOMPARE(state.receiptSelection().get(), static_cast<const void*>(first.get()));
    state.addToCart(second);
    QCOMPARE(state.receiptSelection().get(), static_cast<const void*>(second.get()));

    state.removeFromCart(1);
    // Only that something is still selected is checked here, not which line.
    QVERIFY(state.receiptSelection());
    state.removeFromCart(0);
    QVERIFY(!state.receiptSelection());

    state.addToCart(first);
    state.addToCart(second);
    state.clearCart();
    QVERIFY(!state.receiptSelection());
    QVERIFY(state.cart().isEmpty());
}

// The order's reference belongs to the cart as it stands: it stays while it stays, and goes with
// any change of it. The confirmed code stays with the cart through changes, and goes, reported
// as dropped so that it is released, only when the cart is emptied.
void TestCart::orderFollowsTheCart_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("sameOrder");
    QTest::addColumn<bool>("codeKept");
    QTest::newRow("nothing") << Operation([](AppState&) {}) << true << true;
    // A selection notifies listeners too, but leaves the lines alone, so neither the reference nor
    // the code may change with it.
    QTest::newRow("a selection") << Operation([](AppState& s) { s.setSelectedAgent(nullptr); }) << true << true;
    QTest::newRow("remove outside") << Operation([](AppState& s) { s.removeFromCart(5); }) << true << true;
    QTest::newRow("addToCart") << Operation([](AppState& s) { s.addToCart(service(u"9"_s, u"10"_s)); }) << false
                               << true;
    QTest::newRow("removeFromCart") << Operation([](AppState& s) { s.removeFromCart(0); }) << false << true;
    // The code outlives the first removal and is dropped when the second one leaves the cart
    // empty, so exactly one drop is expected, as with clearCart().
    QTest::newRow("removing every line") << Operation([](AppState& s) {
        s.removeFromCart(1);
        s.removeFromCart(0);
    }) << false << false;
    QTest::newRow("clearCart") << Operation([](AppState& s) { s.clearCart(); }) << false << false;
}

void TestCart::orderFollowsTheCart()
{
    QFETCH(Operation, operation);
    QFETCH(bool, sameOrder);
    QFETCH(bool, codeKept);
    AppState state;
    fill(state, {u"100"_s, u"200"_s});
    // The reference has to be read before the operation, to have something to compare with
    // afterwards.
    const QString ref = state.orderRef();
    // A text that is no UUID parses to the null UUID, so it would not come back unchanged. The
    // round trip also settles the form: lower case and without braces.
    QCOMPARE(QUuid::fromString(ref).toString(QUuid::WithoutBraces), ref);
    // Asking again must not make a new reference while the cart stays the same.
    QCOMPARE(state.orderRef(), ref);
    QSignalSpy changed(&state, &AppState::changed);
    QSignalSpy dropped(&state, &AppState::confirmedCodeDropped);
    state.setConfirmedCode(u"QWE123RTY9"_s);
    QCOMPARE(changed.size(), 1);

    operation(state);
    QCOMPARE(state.orderRef() == ref, sameOrder);
    QCOMPARE(state.confirmedCode(), codeKept ? std::optional<QString>(u"QWE123RTY9"_s) : std::nullopt);
    QCOMPARE(dropped.size(), codeKept ? 0 : 1);
    // The first argument of the signal is the code, so that a listener knows which one to release.
    if (!codeKept)
        QCOMPARE(dropped.first().first().toString(), u"QWE123RTY9"_s);
}

// A cart emptied because its order was recorded takes its code with the order: nothing is dropped.
void TestCart::orderedCartKeepsItsCode()
{
    AppState state;
    fill(state, {u"100"_s});
    QSignalSpy dropped(&state, &AppState::confirmedCodeDropped);
    // The amount confirmed with the code is in cents: 10000 for the cart's 100.
    state.setConfirmedCode(u"QWE123RTY9"_s, 10000);
    QCOMPARE(state.confirmedCodeCents(), 10000);
    // Unlike clearCart(), which reports the code as dropped, this call lets the cart and the code
    // go silently.
    state.clearOrderedCart();
    QVERIFY(state.cart().isEmpty());
    QVERIFY(!state.confirmedCode());
    QCOMPARE(dropped.size(), 0);
    // A code replaced by another is dropped.
    fill(state, {u"100"_s});
    state.setConfirmedCode(u"QWE123RTY8"_s);
    state.setConfirmedCode(u"QWE123RTY7"_s);
    // The spy was still at zero after the recorded order, so this one drop comes from the
    // replacement, and it names the older code.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().toString(), u"QWE123RTY8"_s);
}

// Two records with equal contents are still two selections. State keeps the very pointer it was
// given, so a reloaded copy is equal by value but is not the selected one.
void TestCart::selectionIsByIdentity()
{
    AppState state;
    Store record;
    record.id = u"1"_s;
    record.name = u"Westlands"_s;
    const auto loaded = std::make_shared<const Store>(record);
    const auto reloaded = std::make_shared<const Store>(record);

    state.setSelectedStore(loaded);
    QVERIFY(*reloaded == *state.selectedStore());
    QCOMPARE(state.selectedStore().get(), loaded.get());
    QVERIFY(state.selectedStore() != reloaded);

    const auto agent = std::make_shared<const Agent>();
    state.setSelectedAgent(agent);
    QCOMPARE(state.selectedAgent().get(), agent.get());
    // Selecting an agent leaves the selected store as it was.
    QCOMPARE(state.selectedStore().get(), loaded.get());
}

QTEST_GUILESS_MAIN(TestCart)
#include "tst_cart.moc"
