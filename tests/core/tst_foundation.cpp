/*
 * Checks the pieces the rest of the program builds on: colour words and contrast, amounts written
 * as text, the saved session and token, and where a setting gets its value. The colour and number
 * tests are tables, where a _data slot makes the rows and its partner runs once per row. The
 * session tests open a preferences store on a file in a temporary folder and wrap it in
 * short-lived UserState objects, so what one saves another must find through the shared store. The
 * last test feeds in a command line, an environment and a file it makes itself.
 */
#include "api/settings.h"
#include "auth/preferences_store.h"
#include "auth/token_vault.h"
#include "auth/user_state.h"
#include "models/number_text.h"
#include "models/user.h"
#include "utils/colors.h"
#include "utils/contrast.h"

#include <QCommandLineParser>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

class TestFoundation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourWords_data();
    void colourWords();
    void contrastRatio_data();
    void contrastRatio();
    void readableTint();
    void amountFormat_data();
    void amountFormat();
    void decimalTextKeepsAFraction_data();
    void decimalTextKeepsAFraction();
    void sessionRoundTrip();
    void sessionWithoutNameIsLoggedOut();
    void logOutKeepsDarkAndOtherKeys();
    void tokenStaysInTheFileWithoutAKeyring();
    void preferencesFileIsPrivateAndPersistent();
    void settingsPrecedence();

private:
    static User sampleUser();
};

// The rows pin matching inside a word, in any case, and in a fixed order: "Greenish" gives green,
// "purple red" gives purple and "navy blue" gives blue although it starts with navy. Moving one
// test ahead of another in getColor can change these answers. A word with no match gives opaque
// white.
void TestFoundation::colourWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("red") << "red" << 0xFFF44336u;
    QTest::newRow("RED") << "RED" << 0xFFF44336u;
    QTest::newRow("empty") << "" << 0xFFFFFFFFu;
    QTest::newRow("grey matches nothing") << "grey" << 0xFFFFFFFFu;
    QTest::newRow("navy") << "navy" << 0xFF64B5F6u;
    QTest::newRow("navy blue tests blue first") << "navy blue" << 0xFF2196F3u;
    QTest::newRow("Greenish") << "Greenish" << 0xFF4CAF50u;
    QTest::newRow("purple red") << "purple red" << 0xFF9C27B0u;
    QTest::newRow("pink") << "pink" << 0xFFE91E63u;
    QTest::newRow("cream is translucent") << "cream" << 0xB3FFFFFFu;
    QTest::newRow("Latin-1 capitals fold") << QString::fromUtf8("PLUM\xC3\x89") << 0xFFC2185Bu;
}

void TestFoundation::colourWords()
{
    QFETCH(QString, word);
    QFETCH(quint32, colour);
    QCOMPARE(getColor(word), colour);
}

void TestFoundation::contrastRatio_data()
{
    QTest::addColumn<uint>("a");
    QTest::addColumn<uint>("b");
    QTest::addColumn<double>("ratio");
    // The brighter luminance plus 0.05 is divided by the darker plus 0.05: white on black is 1.05
    // / 0.05 = 21, and a colour on itself is 1, the smallest ratio possible.
    QTest::newRow("black on white") << 0xFF000000u << 0xFFFFFFFFu << 21.0;
    QTest::newRow("same colour") << 0xFF4CAF50u << 0xFF4CAF50u << 1.0;
    QTest::newRow("grey 777 on white, just under AA") << 0xFF777777u << 0xFFFFFFFFu << 4.48;
    QTest::newRow("order does not matter") << 0xFFFFFFFFu << 0xFF767676u << 4.54;
    QTest::newRow("green on the light toast box") << 0xFF4CAF50u << 0xFF323232u << 4.61;
}

void TestFoundation::contrastRatio()
{
    QFETCH(uint, a);
    QFETCH(uint, b);
    QFETCH(double, ratio);
    // The leading :: is needed, as the slot of the same name would otherwise hide the function
    // under test. The expected ratios are rounded to two decimals, hence the tolerance of 0.01.
    QVERIFY2(qAbs(::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(::contrastRatio(a, b))));
}

// The first case has a ratio of about 4.61, already above 4.5, so the tint must come back
// unchanged. The last one lays white at alpha 0x80 over black: 255 * 128 / 255 = 128, which is
// 0x80 in each channel.
void TestFoundation::readableTint()
{
    // Readable already: kept as it is.
    QCOMPARE(readableOn(0xFF4CAF50, 0xFF323232, 4.5), 0xFF4CAF50u);
    // Too dark on a dark box: lightened just enough, and still reddish.
    const Argb red = readableOn(0xFFF44336, 0xFF323232, 4.5);
    QVERIFY(::contrastRatio(red, 0xFF323232) >= 4.5);
    // The upper bound catches a tint pushed further than needed, such as straight to white, which
    // would pass the check above.
    QVERIFY(::contrastRatio(red, 0xFF323232) < 5.0);
    QVERIFY(((red >> 16) & 0xFF) > ((red >> 8) & 0xFF));
    // On a light box the tint goes darker.
    const Argb yellow = readableOn(0xFFFFEB3B, 0xFFFFFFFF, 4.5);
    QVERIFY(::contrastRatio(yellow, 0xFFFFFFFF) >= 4.5);
    QVERIFY(((yellow >> 16) & 0xFF) < 0xFF && ((yellow >> 8) & 0xFF) < 0xEB);
    // A translucent colour is laid over the box first.
    QCOMPARE(composite(0x80FFFFFF, 0xFF000000), 0xFF808080u);
}

void TestFoundation::amountFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shown");
    // Each row holds name, text, prefix and expected result. Rounding to cents comes before the
    // choice to show them: 999.996 becomes 1,000.00, so it gains a comma and loses its cents, and
    // -0.001 becomes zero and loses its sign. Joined amounts are written one by one behind a
    // single prefix, and text that is no number passes through unchanged.
    const QList<std::array<const char*, 4>> rows{
        {"whole shillings lose their .0", "1234567.0", "Ksh. ", "Ksh. 1,234,567"},
        {"below a thousand", "999.0", "Ksh. ", "Ksh. 999"},
        {"thousand", "1500", "KES ", "KES 1,500"},
        {"cents written in two digits", "1234.5", "Ksh. ", "Ksh. 1,234.50"},
        {"cents as they are", "1500.25", "KES ", "KES 1,500.25"},
        {"zero cents are none", "2000.00", "Ksh. ", "Ksh. 2,000"},
        {"rounded to the cent", "0.255", "Ksh. ", "Ksh. 0.26"},
        {"rounding carries into the shillings", "999.996", "Ksh. ", "Ksh. 1,000"},
        {"below a cent is nothing", "0.001", "Ksh. ", "Ksh. 0"},
        {"negative", "-1500000.5", "Ksh. ", "Ksh. -1,500,000.50"},
        {"no negative zero", "-0.001", "Ksh. ", "Ksh. 0"},
        {"zero", "0.0", "Ksh. ", "Ksh. 0"},
        {"leading zeros", "007", "KES ", "KES 7"},
        {"joined amounts each written", "1500, 200.5", "KES ", "KES 1,500, 200.50"},
        {"not a number stays as received", "abc", "Ksh. ", "Ksh. abc"},
        {"a point that ends the text", "12.", "Ksh. ", "Ksh. 12."},
    };
    for (const auto& [name, text, prefix, shown] : rows)
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(prefix) << QString::fromUtf8(shown);
}

void TestFoundation::amountFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, shown);
    QCOMPARE(formatAmount(text, prefix), shown);
    // The same from a number.
    bool number = false;
    const double value = text.toDouble(&number);
    // Text with a comma or a trailing point is for the text overload alone. "12." parses as 12,
    // which as a number is written without the point, while the text stays as received.
    if (number && !text.contains(u',') && !text.endsWith(u'.'))
        QCOMPARE(formatAmount(value, prefix), shown);
}

void TestFoundation::decimalTextKeepsAFraction_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1500.0 << "1500.0";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("coordinate") << -1.286389 << "-1.286389";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("sum") << 1750.5 << "1750.5";
}

void TestFoundation::decimalTextKeepsAFraction()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(decimalText(value), text);
}

// Tests below depend on these values: date is present, which lets the round trip show it is not
// stored, and user is an empty string, which lets the reopened file show that empty and absent
// stay apart.
User TestFoundation::sampleUser()
{
    const std::optional<User> user = userFromJson(
        R"({"userdata":{"id":"7","name":"Wanjiru","email":"w@example.com","phone":"+254712345678",
            "location":"Nairobi","date":"2026-01-02","lat":"-1.28","lng":"36.82","type":"SuperAdmin",
            "shop":"3","commission":"10","user":"","isArchived":false}})");
    Q_ASSERT(user);
    return *user;
}

void TestFoundation::sessionRoundTrip()
{
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.ini")));
    QVERIFY(!UserState(store).getUser());

    const User user = sampleUser();
    UserState(store).saveUser(user);
    QCOMPARE(store.text(QStringLiteral("com")), std::optional<QString>(QStringLiteral("10")));
    QVERIFY(!store.contains(QStringLiteral("commission")));
    QVERIFY(!store.contains(QStringLiteral("date")));

    // Read at once by another instance, without waiting for the disk.
    const std::optional<User> restored = UserState(store).getUser();
    QVERIFY(restored);
    User expected = user;
    // The date is not among the stored keys, so a restored user has none and the copy has to drop
    // it before the two can be equal.
    expected.date.reset();
    QCOMPARE(*restored, expected);
    QCOMPARE(restored->displayName(), QStringLiteral("Wanjiru"));
}

// The name decides whether there is a session. Without one the other fields are still written, as
// the shop key shows, yet getUser gives nothing back.
void TestFoundation::sessionWithoutNameIsLoggedOut()
{
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.ini")));
    User user = sampleUser();
    user.name.reset();
    UserState(store).saveUser(user);
    QVERIFY(!store.contains(QStringLiteral("name")));
    QVERIFY(store.contains(QStringLiteral("shop")));
    QVERIFY(!UserState(store).getUser());
}

void TestFoundation::logOutKeepsDarkAndOtherKeys()
{
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.ini")));
    // Storing false lets the check at the end tell a kept value from a missing key, which is an
    // empty optional.
    store.setFlag(QStringLiteral("dark"), false);
    store.setText(QStringLiteral("other"), QStringLiteral("kept"));
    UserState(store).saveUser(sampleUser());
    UserState(store).logOut();
    QVERIFY(!UserState(store).getUser());
    for (const char* key :
         {"id", "name", "email", "phone", "location", "lat", "lng", "shop", "type", "com", "user", "isArchived"})
        QVERIFY2(!store.contains(QString::fromLatin1(key)), key);
    QCOMPARE(store.flag(QStringLiteral("dark")), std::optional<bool>(false));
    QCOMPARE(store.text(QStringLiteral("other")), std::optional<QString>(QStringLiteral("kept")));
}

// Where no keyring answers (here: no session bus at all), the token stays in the owner-only
// preferences file and is read back from it; logging out removes it.
void TestFoundation::tokenStaysInTheFileWithoutAKeyring()
{
    const QByteArray noKeyring = qgetenv("TALLOWICK_NO_KEYRING");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("TALLOWICK_NO_KEYRING");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tallowick-test-bus");
    // A failing QVERIFY or QCOMPARE returns from the function at once, so the environment is put
    // back by a guard. It is declared before the folder and the store and therefore runs after
    // both are destroyed.
    const auto restore = qScopeGuard([&] {
        qputenv("TALLOWICK_NO_KEYRING", noKeyring);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    });
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.ini")));
    std::optional<bool> inKeyring;
    token_vault::save(store, QStringLiteral("secret-token"), [&inKeyring](bool taken) { inKeyring = taken; });
    // The answer may come later through the event loop, which this macro keeps running for up to
    // 30 seconds; reading the optional is only valid after it.
    QTRY_VERIFY_WITH_TIMEOUT(inKeyring.has_value(), 30000);
    QCOMPARE(*inKeyring, false);
    QVERIFY(!token_vault::inKeyring(store));
    QCOMPARE(store.text(QStringLiteral("token")), std::optional<QString>(QStringLiteral("secret-token")));
    QCOMPARE(token_vault::load(store), QStringLiteral("secret-token"));
    UserState(store).logOut();
    QVERIFY(!store.contains(QStringLiteral("token")));
    QCOMPARE(token_vault::load(store), QString());
}

void TestFoundation::preferencesFileIsPrivateAndPersistent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/prefs.ini"));
    {
        PreferencesStore store(path);
        UserState(store).saveUser(sampleUser());
        store.setFlag(QStringLiteral("dark"), true);
        // Saved values are readable before they reach the disk, so the file's permissions can be
        // checked only after a flush.
        store.flush();
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                             QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
    PreferencesStore reopened(path);
    QCOMPARE(reopened.flag(QStringLiteral("dark")), std::optional<bool>(true));
    QCOMPARE(reopened.flag(QStringLiteral("isArchived")), std::optional<bool>(false));
    const std::optional<User> user = UserState(reopened).getUser();
    QVERIFY(user);
    QCOMPARE(user->shop, std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(user->user, std::optional<QString>(QString()));
}

void TestFoundation::settingsPrecedence()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("tallowick.conf"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("api_base_url=http://file.example/api\n"
                   "payments_base_url=http://file.example/pay/\n"
                   "mpesa_till_number=111\n"
                   "places_api_key=from-file\n"
                   "max_answer_mb=8\n"
                   "receipt_footer=Karibu tena\n"
                   "receipt_paper=58mm\n"
                   "ca_file=/etc/tallowick/file-ca.pem\n");
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALLOWICK_PAYMENTS_BASE_URL"), QStringLiteral("http://env.example/pay/"));
    environment.insert(QStringLiteral("TALLOWICK_MPESA_TILL_NUMBER"), QStringLiteral("222"));
    environment.insert(QStringLiteral("TALLOWICK_RECEIPT_PAPER"), QStringLiteral("A4"));
    environment.insert(QStringLiteral("TALLOWICK_CA_FILE"), QStringLiteral("/etc/tallowick/env-ca.pem"));

    QCommandLineParser parser;
    addSettingsOptions(parser);
    // parse reports an error by returning false, where process would end the whole test program.
    // The first entry is the program name and is not read as an option.
    QVERIFY(parser.parse({QStringLiteral("tallowick"), QStringLiteral("--config"), config,
                          QStringLiteral("--mpesa-till-number"), QStringLiteral("333")}));
    const AppSettings settings = resolveSettings(parser, environment);
    // The file gives this address without a final slash and it gains one. By URL rules a relative
    // path resolved against ".../api" replaces api, while against ".../api/" it is added below it.
    QCOMPARE(settings.apiBaseUrl, QUrl(QStringLiteral("http://file.example/api/")));
    QCOMPARE(settings.paymentsBaseUrl, QUrl(QStringLiteral("http://env.example/pay/")));
    QCOMPARE(settings.mpesaTillNumber, QStringLiteral("333"));
    QCOMPARE(settings.placesApiKey, QStringLiteral("from-file"));
    QCOMPARE(settings.placesBaseUrl, QUrl(QStringLiteral("https://maps.googleapis.com/")));
    QCOMPARE(settings.requestTimeoutS, 30);
    // The setting counts MiB and the field bytes, so 8 becomes 8 * 1024 * 1024 = 8388608.
    QCOMPARE(settings.maxAnswerBytes, 8 * 1024 * 1024);
    QCOMPARE(settings.receiptFooter, QStringLiteral("Karibu tena"));
    QCOMPARE(settings.receiptPaper, ReceiptPaper::A4);
    QCOMPARE(settings.caFile, QStringLiteral("/etc/tallowick/env-ca.pem"));

    QCommandLineParser bare;
    addSettingsOptions(bare);
    // The named file does not exist, which is no error: the defaults below apply.
    QVERIFY(
        bare.parse({QStringLiteral("tallowick"), QStringLiteral("--config"), dir.filePath(QStringLiteral("none"))}));
    const AppSettings defaults = resolveSettings(bare, QProcessEnvironment());
    QCOMPARE(defaults.apiBaseUrl, QUrl(QStringLiteral("http://127.0.0.1:8585/")));
    QVERIFY(defaults.placesApiKey.isEmpty());
    QCOMPARE(defaults.maxAnswerBytes, 64 * 1024 * 1024);
    QCOMPARE(defaults.receiptFooter, QStringLiteral("Thank you"));
    QCOMPARE(defaults.receiptPaper, ReceiptPaper::Roll80mm);
    QVERIFY(defaults.caFile.isEmpty());

    // A paper the receipts are not laid out for keeps the roll.
    QProcessEnvironment letter;
    letter.insert(QStringLiteral("TALLOWICK_RECEIPT_PAPER"), QStringLiteral("letter"));
    QCOMPARE(resolveSettings(bare, letter).receiptPaper, ReceiptPaper::Roll80mm);

    // A limit that is no positive number of MiB keeps the default.
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("lots")}) {
        QProcessEnvironment limited;
        limited.insert(QStringLiteral("TALLOWICK_MAX_ANSWER_MB"), bad);
        QCOMPARE(resolveSettings(bare, limited).maxAnswerBytes, 64 * 1024 * 1024);
    }
}

// Supplies main with a QCoreApplication, which is enough for the event loop the token test waits
// on. The moc file is included after it because the class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
