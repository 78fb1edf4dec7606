// The phone field when the phone-number module cannot be loaded: the digits go as typed, nothing
// is marked invalid, and the reason is logged once.
#include "controls/phone_input.h"
#include "utils/phone_rules.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestPhoneFallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void digitsGoAsTyped_data();
    void digitsGoAsTyped();
    void fieldTakesDigitsAsTyped();

private:
    QTemporaryDir m_folder;
};

void TestPhoneFallback::initTestCase()
{
    // A broken module where the tests' build points, and none beside the test executable.
    QVERIFY(m_folder.isValid());
    QFile broken(m_folder.filePath(QFileInfo(PhoneRules::moduleCandidates().constFirst()).fileName()));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared library");
    broken.close();
    qputenv("TALLOWICK_PHONE_MODULE_DIR", QFile::encodeName(m_folder.path()));
    QCOMPARE(PhoneRules::moduleCandidates().constFirst(), broken.fileName());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^phone numbers are taken as typed; .*") +
                                                          QRegularExpression::escape(broken.fileName())));
    QCOMPARE(PhoneRules::instance(), nullptr);
    // Said once: later uses are quiet.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("phone")));
    QCOMPARE(PhoneRules::instance(), nullptr);
}

void TestPhoneFallback::digitsGoAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("national") << "0712345678";
    QTest::newRow("partial") << "71";
    QTest::newRow("empty") << "";
}

void TestPhoneFallback::digitsGoAsTyped()
{
    QFETCH(QString, typed);
    QCOMPARE(PhoneInput::international(QStringLiteral("KE"), typed), typed);
    QVERIFY(PhoneInput::isValidNumber(QStringLiteral("KE"), typed));
    QVERIFY(PhoneInput::countries().isEmpty());
}

void TestPhoneFallback::fieldTakesDigitsAsTyped()
{
    QWidget window;
    auto* input =
        new PhoneInput(QStringLiteral("Phone Number"), QStringLiteral("712345678"), QStringLiteral("KE"), &window);
    window.show();
    QSignalSpy reports(input, &PhoneInput::changed);
    QTest::keyClicks(input->lineEdit(), QStringLiteral("0712a"));
    QCOMPARE(reports.size(), 4);
    QCOMPARE(reports.last().first().toString(), QStringLiteral("0712"));
    QCOMPARE(input->number(), QStringLiteral("0712"));
    QVERIFY(!input->findChild<QLabel*>(QStringLiteral("phoneError"))->isVisibleTo(&window));
    // No dial code is known, so the button shows none.
    QCOMPARE(input->countryButton()->text(), QString());
}

QTEST_MAIN(TestPhoneFallback)
#include "tst_phone_fallback.moc"
