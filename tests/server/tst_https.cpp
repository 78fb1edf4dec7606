// The server speaking HTTPS with a certificate made for the test, and the application signing in
// to it: with the certificate's authority trusted, and with another one, which names the server.

#include "api/certificate_trust.h"
#include "app_harness.h"
#include "controls/network_image.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "end_to_end_support.h"
#include "server_fixture.h"
#include "server_options.h"
#include "tallowick_server.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QProcess>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;
using namespace endtoend;

namespace {

// Runs openssl in dir; false (with its output in the log) when it fails.
bool openssl(const QTemporaryDir& dir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // openssl reports its errors on stderr; merging the channels lets the single readAll() below
    // put them in the warning.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"openssl"_s, arguments);
    // waitForFinished() returns false both when the program cannot be started and when it still
    // runs after 30 seconds, so the exit code is looked at only for a process that ended.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning().noquote() << "openssl" << arguments.join(u' ') << "failed:" << process.readAll();
        return false;
    }
    return true;
}

// A certificate authority, and a certificate it signs for 127.0.0.1 with an EC key.
bool makeAuthority(const QTemporaryDir& dir, const QString& name)
{
    // -x509 makes the certificate self-signed, and -nodes leaves the key without a passphrase, so
    // openssl never stops to ask for one. The files land in dir as name.key and name.pem, where
    // makeServerCertificate() looks for them.
    return openssl(dir, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                         u"-nodes"_s, u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"2"_s,
                         u"-subj"_s, u"/CN="_s + name});
}

// Needs makeAuthority() to have run for the same authority in the same dir. It works in two steps,
// a key with a signing request and then the authority's signature on that request; the second is
// skipped when the first fails.
bool makeServerCertificate(const QTemporaryDir& dir, const QString& authority)
{
    // Clients match the address they connect to against subjectAltName, so the IP has to be listed
    // there. The extensions are handed over at signing because x509 -req does not take them from
    // the request by default.
    QFile extensions(dir.filePath(u"server.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n") < 0)
        return false;
    // QFile buffers its writes; closing puts the text on disk before the openssl process reads it.
    extensions.close();
    return openssl(dir, {u"req"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
                         u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s, u"/CN=127.0.0.1"_s}) &&
           openssl(dir, {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, authority + u".pem"_s, u"-CAkey"_s,
                         authority + u".key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s,
                         u"-extfile"_s, u"server.ext"_s});
}

} // namespace

class TestHttps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the application's settings and caches in Qt's test locations, apart from those of
        // the user running the suite.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_certificates.isValid());
        // Both authorities must exist before the server starts, but only company-ca signs
        // server.pem; other-ca is there to be trusted in vain.
        QVERIFY(makeAuthority(m_certificates, u"company-ca"_s));
        QVERIFY(makeAuthority(m_certificates, u"other-ca"_s));
        QVERIFY(makeServerCertificate(m_certificates, u"company-ca"_s));
        m_fixture = std::make_unique<ServerFixture>(
            [this](ServerOptions& options) {
                options.seedDemo = true;
                options.tlsCertFile = m_certificates.filePath(u"server.pem"_s);
                options.tlsKeyFile = m_certificates.filePath(u"server.key"_s);
                // One second is short enough for silentConnectionIsClosed() to see the close
                // within its own limit of five.
                options.connections.tlsHandshakeTimeoutMs = 1000;
            },
            true);
        m_fixture->server->context().clock = {};
        // Saved before any test calls trustCertificateAuthorities(), so cleanup() has an untouched
        // configuration to return to.
        m_systemTrust = QSslConfiguration::defaultConfiguration();
    }

    // Runs after each test and each data row. The default configuration belongs to the whole
    // process, so without this the authority trusted in signsInOverHttps() could still be trusted
    // in the tests that expect a refusal.
    void cleanup() { QSslConfiguration::setDefaultConfiguration(m_systemTrust); }

    // Signed in over HTTPS, the catalogue and its photos come over it too.
    void signsInOverHttps()
    {
        const QUrl base = m_fixture->server->baseUrl();
        QCOMPARE(base.scheme(), u"https"_s);
        // std::nullopt means no error. The authority is added before the harness exists, so the
        // application's first connection already finds it.
        QCOMPARE(trustCertificateAuthorities(m_certificates.filePath(u"company-ca.pem"_s)), std::nullopt);

        AppHarness harness(base);
        QVERIFY(startSignedIn(harness));
        auto* catalogue = harness.top()->findChild<CataloguePage*>();
        QVERIFY(catalogue);
        QTRY_COMPARE(catalogue->showing(), CataloguePage::Showing::Grid);
        QTRY_VERIFY(!catalogue->findChildren<CatalogueCard*>().isEmpty());
        NetworkImage* photo = catalogue->findChildren<CatalogueCard*>().constFirst()->photo();
        // The photo's address is absolute, so its scheme is checked separately from that of the
        // base URL: the page could arrive over HTTPS and still point to http addresses.
        QVERIFY(photo->address().startsWith(u"https://127.0.0.1:"_s));
        QTRY_COMPARE_WITH_TIMEOUT(photo->state(), NetworkImage::State::Loaded, 10000);
    }

    // A server whose certificate no trusted authority signed gets nothing: the sign-in screen
    // keeps what was typed and names the server that could not be verified.
    void untrustedCertificateNamesTheServer_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::newRow("the system's authorities only") << QString();
        // A real authority made the same way as the right one, which shows that adding just any
        // authority is not enough.
        QTest::newRow("another company's authority") << u"other-ca.pem"_s;
    }

    void untrustedCertificateNamesTheServer()
    {
        QFETCH(QString, trusted);
        if (!trusted.isEmpty())
            QCOMPARE(trustCertificateAuthorities(m_certificates.filePath(trusted)), std::nullopt);
        const QUrl base = m_fixture->server->baseUrl();
        AppHarness harness(base);
        harness.start();
        // True here does not mean the server let the user in: the checks below still expect the
        // login page on top.
        QVERIFY(signIn(harness));
        QWidget* login = harness.top();
        const QString server = u"127.0.0.1:"_s + QString::number(base.port());
        // The words after the colon are Qt's own text for the certificate error, so a Qt that
        // words it differently fails this comparison.
        QTRY_COMPARE(snackbarText(harness.window()),
                     u"The server "_s + server +
                         u" could not be verified, so nothing was sent to it: The issuer certificate of a locally "
                         "looked up certificate could not be found"_s);
        QCOMPARE(harness.topName(), u"loginPage"_s);
        QCOMPARE(login->findChild<QLineEdit*>(u"loginEmailField"_s)->text(), ownerEmail);
        QCOMPARE(login->findChild<QLineEdit*>(u"loginPasswordField"_s)->text(), ownerPassword);
    }

    // The HTTPS port speaks nothing else: a plain request gets no answer.
    void plainHttpGetsNoAnswer()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        // A new socket starts out unconnected, so without this check the wait for UnconnectedState
        // below could pass before any connection was made.
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /photos/1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        // The server may send a TLS alert before it closes, so the test rules out an HTTP answer
        // and not every byte.
        QVERIFY(!socket.readAll().startsWith("HTTP/"));
    }

    // Only suites with forward secrecy and an AEAD are offered: a client that knows nothing else
    // gets a connection, one that knows only CBC gets none.
    void onlyForwardSecretAeadSuites_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<bool>("connects");
        // The server's key is EC, so all rows use ECDSA suites; an RSA suite would fail whatever
        // the server offers.
        QTest::newRow("ECDHE with AES-GCM") << u"ECDHE-ECDSA-AES128-GCM-SHA256"_s << true;
        QTest::newRow("ECDHE with ChaCha20") << u"ECDHE-ECDSA-CHACHA20-POLY1305"_s << true;
        // The CBC rows use ECDHE as well, so the missing AEAD is what sets them apart from the
        // rows that connect.
        QTest::newRow("ECDHE with CBC") << u"ECDHE-ECDSA-AES128-SHA"_s << false;
        QTest::newRow("ECDHE with CBC and SHA-384") << u"ECDHE-ECDSA-AES256-SHA384"_s << false;
    }

    void onlyForwardSecretAeadSuites()
    {
        QFETCH(QString, cipher);
        QFETCH(bool, connects);
        const QSslCipher offered(cipher, QSsl::TlsV1_2);
        if (offered.isNull())
            QSKIP("this TLS library does not know the suite");
        QSslSocket socket;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // TLS 1.3 has its own suites, so the version is pinned to make the one suite under test
        // decide the outcome.
        configuration.setProtocol(QSsl::TlsV1_2);
        configuration.setCiphers({offered});
        // The company authority is not trusted in this test; verifying the certificate would fail
        // the rows that should connect.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.setSslConfiguration(configuration);
        socket.connectToHostEncrypted(u"127.0.0.1"_s, m_fixture->server->port());
        // error() reads UnknownSocketError until something goes wrong, so any other value ends the
        // wait, as do a finished handshake and a closed connection.
        ServerFixture::wait([&] {
            return socket.isEncrypted() || socket.state() == QAbstractSocket::UnconnectedState ||
                   socket.error() != QAbstractSocket::UnknownSocketError;
        });
        QCOMPARE(socket.isEncrypted(), connects);
    }

    // A connection that never starts its handshake is closed when the handshake's time is up.
    void silentConnectionIsClosed()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    }

    // The options come in pairs, and files that hold no certificate or key stop the start.
    void tlsOptionsGoTogether_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("certificate without key") << QStringList{u"--tls-cert"_s, u"server.pem"_s};
        QTest::newRow("key without certificate") << QStringList{u"--tls-key"_s, u"server.key"_s};
    }

    void tlsOptionsGoTogether()
    {
        QFETCH(QStringList, arguments);
        // The list begins with the program's name, as argv does. The error comes from parsing
        // alone, without a server being created.
        const ParsedCommandLine parsed = parseCommandLine(QStringList{u"tallowick-server"_s} + arguments);
        QCOMPARE(parsed.error, u"--tls-cert and --tls-key go together"_s);
    }

    void unreadableTlsFilesStopTheStart_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        // Each row gets as far as the error it names: here the file exists but holds only a key,
        // while the next two give a good certificate so that the key is what fails.
        QTest::newRow("no certificate in the file")
            << u"server.key"_s << u"server.key"_s << u"no PEM certificate could be read from %1/server.key"_s;
        QTest::newRow("missing key file") << u"server.pem"_s << u"absent.key"_s
                                          << u"cannot read the key file %1/absent.key: No such file or directory"_s;
        QTest::newRow("a certificate for a key")
            << u"server.pem"_s << u"server.pem"_s
            << u"no unencrypted PEM private key (RSA or EC) could be read from %1/server.pem"_s;
    }

    void unreadableTlsFilesStopTheStart()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, key);
        QFETCH(QString, error);
        // A directory of its own keeps this database apart from the one of the running fixture.
        QTemporaryDir data;
        ServerOptions options;
        options.database = data.filePath(u"server.sqlite"_s);
        options.port = 0;
        options.tlsCertFile = m_certificates.filePath(certificate);
        options.tlsKeyFile = m_certificates.filePath(key);
        QString reason;
        QVERIFY(!TallowickServer::create(options, reason));
        // The directory is random, so %1 in the expected text is filled in here.
        QCOMPARE(reason, error.arg(m_certificates.path()));
    }

private:
    // Declared before m_fixture, and so destroyed after it: the certificate files outlast the
    // server that was given their paths.
    QTemporaryDir m_certificates;
    std::unique_ptr<ServerFixture> m_fixture;
    QSslConfiguration m_systemTrust;
};

// The application's widgets need a GUI application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TestHttps)
#include "tst_https.moc"
