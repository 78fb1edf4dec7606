// The desk as the crash test runs it: the application's own outbox, journal and wire layer, with
// no window, submitting orders as fast as a busy front desk presses "Complete Order". The test
// kills it with SIGKILL whenever it likes and starts it again.
//
//     crash_desk SERVER_URL DATA_DIR PREFS_FILE FROM TO PAUSE PRESS_MS
//
// Orders FROM..TO-1 are taken from DATA_DIR/order.json (the request fields) with a reference and
// a phone number made from their index. PAUSE "journal" holds each order a moment after it is
// on disk and before it is sent; "answer" holds each answer a moment before it is decided; the
// test kills the process in that moment. An order is pressed every PRESS_MS. Prints, one per line and flushed at once:
//     JOURNALED i     the order is on disk (it must reach the server from now on)
//     ANSWERED i S B  an answer to order i came in (HTTP status S, 0 for none, body B)
//     REFUSED i why   the server refused order i (the test fails on it)
//     DRAINED         every order was submitted and the journal is empty

#include "api/api_client.h"
#include "api/outbox.h"
#include "api/settings.h"
#include "auth/preferences_store.h"
#include "auth/user_state.h"
#include "crash_ref.h"
#include "utils/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fputs("usage: crash_desk SERVER_URL DATA_DIR PREFS_FILE FROM TO PAUSE PRESS_MS\n", stderr);
        return 2;
    }
    const QUrl server(args.at(1));
    const QDir data(args.at(2));
    const int from = args.at(4).toInt();
    const int to = args.at(5).toInt();
    const QString pause = args.at(6);

    QFile templateFile(data.filePath(QStringLiteral("order.json")));
    if (!templateFile.open(QIODevice::ReadOnly))
        return 2;
    const QJsonArray fieldList = QJsonDocument::fromJson(templateFile.readAll()).array();

    AppSettings settings;
    settings.apiBaseUrl = server;
    settings.paymentsBaseUrl = server;
    settings.placesBaseUrl = server;
    settings.requestTimeoutS = 2;
    QNetworkAccessManager network;
    PreferencesStore preferences(args.at(3));
    AppState appState;
    ApiClient api(network, settings);
    const UserState session(preferences);
    const User user = session.getUser().value_or(User());
    api.setToken(session.token());
    Outbox outbox(api, preferences, appState, data.filePath(QStringLiteral("outbox.sqlite")));

    QHash<QString, int> indexOf;
    for (int i = 0; i < to; ++i)
        indexOf.insert(crashOrderRef(i), i);
    QObject::connect(&outbox, &Outbox::journaled, &outbox, [&](const QString& ref) {
        say("JOURNALED " + QByteArray::number(indexOf.value(ref, -1)));
        if (pause == u"journal")
            QThread::msleep(40);
    });
    QObject::connect(&outbox, &Outbox::refused, &outbox, [&](const QueuedOrder& order) {
        say("REFUSED " + QByteArray::number(indexOf.value(order.ref, -1)) + ' ' + order.lastError.toUtf8());
    });
    QObject::connect(&outbox, &Outbox::answerArrived, &outbox,
                     [&](const QString& ref, int status, const QString& body) {
                         say("ANSWERED " + QByteArray::number(indexOf.value(ref, -1)) + ' ' +
                             QByteArray::number(status) + ' ' + body.left(8).toUtf8().replace('\n', ' '));
                         if (pause == u"answer")
                             QThread::msleep(40);
                     });

    int next = from;
    QTimer press;
    press.setInterval(args.at(7).toInt());
    QObject::connect(&press, &QTimer::timeout, &outbox, [&] {
        if (next >= to) {
            press.stop();
            return;
        }
        const int index = next++;
        QueuedOrder order;
        order.ref = crashOrderRef(index);
        order.shop = user.shop.value_or(QString());
        order.userId = user.id.value_or(QString());
        for (const QJsonValue& pair : fieldList) {
            const QString name = pair.toArray().at(0).toString();
            QString value = pair.toArray().at(1).toString();
            if (name == u"ref")
                value = order.ref;
            if (name == u"phone")
                value = QStringLiteral("+2547%1").arg(index, 8, 10, QChar(u'0'));
            order.fields.append({name, value});
        }
        outbox.submit(order, nullptr, [](const Answer&) { return false; });
    });
    press.start();

    // The rest of the application's requests would wake the queue whenever the server is back; here
    // a short beat stands in for them.
    QTimer beat;
    beat.setInterval(150);
    QObject::connect(&beat, &QTimer::timeout, &outbox, [&] {
        if (next >= to && outbox.journal().orders().isEmpty()) {
            say("DRAINED");
            app.quit();
            return;
        }
        outbox.retryDue();
    });
    beat.start();
    return app.exec();
}
