#pragma once

// Helpers shared by the UI tests: the application with a saved session over the fake server,
// what the notices show, whether the loading dialog is up.

#include "app_harness.h"
#include "controls/paged_table.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "fake_server.h"
#include "models/service.h"
#include "models/user.h"
#include "scripted_file_chooser.h"
#include "utils/colors.h"
#include "widgets/loading_dialog.h"
#include "widgets/location_field.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>

namespace uitest {

// A service of shop 7's catalogue (an hour, 10% commission) with this id, name and price in shillings.
inline std::shared_ptr<const Service> catalogueService(const QString& id, const QString& name, const QString& amount)
{
    Service model;
    model.id = id;
    model.name = name;
    model.date = QStringLiteral("2024-05-01");
    model.shop = QStringLiteral("7");
    model.hours = QStringLiteral("1");
    model.minutes = QStringLiteral("0");
    model.amount = amount;
    model.image = QString();
    model.isChecked = false;
    model.commision = QStringLiteral("10");
    return std::make_shared<const Service>(model);
}

// The catalogue's haircut (service 1 of shop 7) at this price in shillings.
inline std::shared_ptr<const Service> haircutService(const QString& amount)
{
    return catalogueService(QStringLiteral("1"), QStringLiteral("Haircut"), amount);
}

// The named widget under root; null, with a warning that names what is missing, when there is none.
template <typename T = QWidget> T* child(QWidget* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning() << "no" << name << "in" << (root ? root->objectName() : QStringLiteral("nothing"));
    return found;
}

inline QString toastText(QWidget* screen)
{
    auto* toast = qobject_cast<QLabel*>(Toast::current(screen));
    return toast ? toast->text() : QString();
}

// The colour of the toast's message (its accent; the text is drawn in a readable tint of it) as
// "#AARRGGBB", upper case; empty without a toast.
inline QString toastColour(QWidget* screen)
{
    QWidget* toast = Toast::current(screen);
    const QVariant accent = toast ? toast->property("accent") : QVariant();
    return accent.isValid() ? QColor::fromRgba(accent.toUInt()).name(QColor::HexArgb).toUpper() : QString();
}

// A colour as toastColour gives it.
inline QString argb(Argb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb).toUpper();
}

// The texts of the snackbar showing in the window of screen, joined by spaces.
inline QString snackbarText(QWidget* screen)
{
    QWidget* bar = screen->window()->findChild<QWidget*>(QStringLiteral("snackbar"));
    QStringList texts;
    if (bar)
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
    return texts.join(u' ');
}

// The colour of the snackbar's message (its accent; the text is drawn in a readable tint of it)
// as "#AARRGGBB", upper case; empty without a snackbar.
inline QString snackbarColour(QWidget* screen)
{
    QWidget* bar = screen->window()->findChild<QWidget*>(QStringLiteral("snackbar"));
    const QVariant accent = bar ? bar->property("accent") : QVariant();
    return accent.isValid() ? QColor::fromRgba(accent.toUInt()).name(QColor::HexArgb).toUpper() : QString();
}

// The notice showing in the window of screen: the toast's text, or else the snackbar's; its
// colour likewise (as argb gives it).
inline QString noticeText(QWidget* screen)
{
    const QString toast = toastText(screen);
    return toast.isEmpty() ? snackbarText(screen) : toast;
}

inline QString noticeColour(QWidget* screen)
{
    return toastText(screen).isEmpty() ? snackbarColour(screen) : toastColour(screen);
}

// What a change screen says when the connection broke after its request went out.
inline QString unconfirmedChange(const QString& reason = QStringLiteral("Connection closed"))
{
    return QStringLiteral("No answer came, but the change may have reached the server: check the list before "
                          "trying again. (%1)")
        .arg(reason);
}

inline bool loadingDialogOpen(QWidget* window)
{
    const auto dialogs = window->findChildren<LoadingDialog*>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](LoadingDialog* d) { return d->isVisible(); });
}

// The widget in a widget column's cell of a paged table, by row on the page and source column.
inline QWidget* tableCellWidget(PagedTable* table, int row, int sourceColumn)
{
    return table->view()->indexWidget(table->model()->index(row, sourceColumn + 1));
}

// The text of a cell of a paged table, by row on the page and source column.
inline QString tableCellText(PagedTable* table, int row, int sourceColumn)
{
    return table->model()->index(row, sourceColumn + 1).data().toString();
}

// A scripted answer for data tables: the body with that status, or no answer at all (a dropped
// connection) when status is 0.
inline FakeServer::Reply scriptedReply(const QByteArray& body, int status = 200)
{
    return status == 0 ? FakeServer::Reply::failing(FakeServer::Fault::Reset) : FakeServer::Reply::text(body, status);
}

// The application over a fresh fake server with a saved session of the given role, its home page
// shown.
struct Session
{
    explicit Session(const QString& type = QStringLiteral("SuperAdmin"), const QString& shop = QStringLiteral("7"),
                     int requestTimeoutS = 5)
        : harness(server.baseUrl())
    {
        harness.settings.requestTimeoutS = requestTimeoutS;
        harness.saveSession(QStringLiteral("Amina"), type, shop);
        user.id = QStringLiteral("42");
        user.name = QStringLiteral("Amina");
        user.type = type;
        user.shop = shop;
        user.user = QString();
        harness.start();
        (void)QTest::qWaitFor([this] { return harness.topName() == u"homePage"; }, 2000);
    }

    template <typename P> P* open(P* page)
    {
        harness.app->pages().push(page);
        return page;
    }

    AppContext& context() { return harness.app->context(); }
    QWidget* window() { return harness.app.get(); }

    FakeServer server;
    AppHarness harness;
    User user;
};

// Handles the events already posted, the deletions asked for included: what a handler decided
// without waiting for anything has then happened.
inline void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether a request the application sent to the path waits for its answer.
inline bool requestUnderWay(AppHarness& harness, const QString& path)
{
    return ::requestUnderWay(harness.network, path);
}

// Whether the application sent no request to the path beyond the seen ones. Once the events already
// posted have been handled, a request it sent is either on the server's list or still under way: no
// waiting is needed to tell that none went.
inline bool sentNothingMore(FakeServer& server, AppHarness& harness, const QString& path, qsizetype seen = 0)
{
    drainEvents();
    return !requestUnderWay(harness, path) && server.requestsTo(path).size() == seen;
}

inline bool sentNothingMore(Session& session, const QString& path, qsizetype seen = 0)
{
    return sentNothingMore(session.server, session.harness, path, seen);
}

// Paths of the Places web API, as the fake server records them.
inline const QString autocompletePath = QStringLiteral("maps/api/place/autocomplete/json");
inline const QString detailsPath = QStringLiteral("maps/api/place/details/json");

struct PlaceText
{
    QByteArray mainText;
    QByteArray secondaryText;
    QByteArray placeId;
};

// An autocomplete answer with one prediction per place, in order.
inline QByteArray placePredictions(const QList<PlaceText>& places)
{
    QByteArrayList predictions;
    for (const PlaceText& place : places)
        predictions << R"({"description":")" + place.mainText + ", " + place.secondaryText + R"(","place_id":")" +
                           place.placeId + R"(","structured_formatting":{"main_text":")" + place.mainText +
                           R"(","secondary_text":")" + place.secondaryText + R"("}})";
    return R"({"predictions":[)" + predictions.join(',') + R"(],"status":"OK"})";
}

// A details answer locating the place at lat, lng (as JSON numbers).
inline QByteArray placeDetails(const QByteArray& lat, const QByteArray& lng)
{
    return R"({"result":{"geometry":{"location":{"lat":)" + lat + R"(,"lng":)" + lng + R"(}}},"status":"OK"})";
}

// Clicks the suggestion at row of the field's panel, as a user picks it.
inline void clickSuggestion(LocationField* field, int row)
{
    QListWidget* panel = field->suggestionPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(row < panel->count());
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(panel->item(row)).center());
}

// Types text into the location field and picks the first suggestion the fake server gives for it,
// then waits for the details answer.
inline void pickPlace(FakeServer& server, LocationField* field, const QString& text, const PlaceText& place,
                      const QByteArray& lat, const QByteArray& lng)
{
    server.script(autocompletePath, FakeServer::Reply::json(placePredictions({place})));
    server.script(detailsPath, FakeServer::Reply::json(placeDetails(lat, lng)));
    const int details = int(server.requestsTo(detailsPath).size());
    QTest::keyClicks(field->field()->lineEdit(), text);
    QTRY_VERIFY_WITH_TIMEOUT(field->suggestionPanel()->isVisible() && field->suggestions().size() == 1 &&
                                 field->suggestions().first().mainText == QString::fromUtf8(place.mainText),
                             3000);
    clickSuggestion(field, 0);
    QVERIFY(server.waitForRequest(detailsPath, 3000, details + 1));
    QTRY_VERIFY_WITH_TIMEOUT(field->hasCoordinates(), 3000);
}

// Waits until every request sent to the path has had its answer handled; false when one is still
// waiting after the time given.
inline bool answered(AppHarness& harness, const QString& path, int timeoutMs = 3000)
{
    const bool done = QTest::qWaitFor([&] { return !requestUnderWay(harness, path); }, timeoutMs);
    drainEvents();
    return done;
}

// Waits for the request and for its answer to be handled.
inline void settle(FakeServer& server, AppHarness& harness, const QString& path, int count = 1)
{
    QVERIFY(server.waitForRequest(path, 3000, count));
    QVERIFY(answered(harness, path));
}

inline void settle(Session& session, const QString& path, int count = 1)
{
    settle(session.server, session.harness, path, count);
}

} // namespace uitest
