/*
 * Checks how place suggestions and place coordinates are read from the JSON of a places service.
 * Both parsers return an optional, and the tables separate an answer that is readable but empty or
 * incomplete from one that cannot be read. The "readable" column says which is expected, and the
 * values are compared only where it is true.
 */
#include "models/place.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseLocationList_data();
    void parseLocationList();
    void placeCoordinates_data();
    void placeCoordinates();
};

void TestPlaces::parseLocationList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QList<Place>>("places");

    // The members are given in the order main text, secondary text, place id.
    const Place kilimani{u"Kilimani"_s, u"Nairobi, Kenya"_s, u"p1"_s};
    const Place kilifi{u"Kilifi"_s, u"Kilifi County, Kenya"_s, u"p2"_s};
    // The first prediction carries a "description" and the second does not; the result is the same
    // kind of entry, because the texts come from "structured_formatting".
    QTest::newRow("two, in answer order")
        << QByteArray(R"({"predictions":[)"
                      R"({"description":"Kilimani, Nairobi","place_id":"p1","structured_formatting":)"
                      R"({"main_text":"Kilimani","secondary_text":"Nairobi, Kenya"}},)"
                      R"({"place_id":"p2","structured_formatting":)"
                      R"({"main_text":"Kilifi","secondary_text":"Kilifi County, Kenya"}}],"status":"OK"})")
        << true << QList<Place>{kilimani, kilifi};
    // An empty list is a valid answer with no places, unlike the rows below where the list itself
    // is missing or of the wrong type.
    QTest::newRow("no predictions") << QByteArray(R"({"predictions":[],"status":"ZERO_RESULTS"})") << true
                                    << QList<Place>{};
    QTest::newRow("texts missing show as absent")
        << QByteArray(R"({"predictions":[{"place_id":"p3","structured_formatting":{"main_text":"Kisumu"}}]})") << true
        << QList<Place>{{u"Kisumu"_s, std::nullopt, u"p3"_s}};
    // A prediction with nothing but an id is kept, with both texts absent, and not dropped.
    QTest::newRow("no structured formatting") << QByteArray(R"({"predictions":[{"place_id":"p4"}]})") << true
                                              << QList<Place>{{std::nullopt, std::nullopt, u"p4"_s}};
    // A text of the wrong type makes the whole answer unreadable, whereas a missing text is only
    // shown as absent.
    QTest::newRow("main text not a string")
        << QByteArray(R"({"predictions":[{"structured_formatting":{"main_text":5}}]})") << false << QList<Place>{};
    QTest::newRow("no predictions key") << QByteArray(R"({"status":"REQUEST_DENIED"})") << false << QList<Place>{};
    QTest::newRow("predictions not a list") << QByteArray(R"({"predictions":{}})") << false << QList<Place>{};
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false << QList<Place>{};
}

void TestPlaces::parseLocationList()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QList<Place>, places);
    const std::optional<QList<Place>> read = Place::parseLocationList(body);
    QCOMPARE(read.has_value(), readable);
    // A row that expects no value leaves its places empty as filler, and reading the optional then
    // would be undefined.
    if (readable)
        QCOMPARE(*read, places);
}

void TestPlaces::placeCoordinates_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    QTest::newRow("numbers") << QByteArray(R"({"result":{"geometry":{"location":{"lat":-1.2906,"lng":36.7829}}}})")
                             << true << -1.2906 << 36.7829;
    // Coordinates sent as strings are converted and give the same kind of result as numbers.
    QTest::newRow("numeric strings") << QByteArray(
                                            R"({"result":{"geometry":{"location":{"lat":"-0.0917","lng":"34.768"}}}})")
                                     << true << -0.0917 << 34.768;
    // The zeros in this and the other unreadable rows only fill the columns. 0, 0 is a real
    // position, so failure has to show as no value and not as zeros.
    QTest::newRow("no result") << QByteArray(R"({"status":"NOT_FOUND"})") << false << 0.0 << 0.0;
    // One coordinate without the other is not enough; the result is both or nothing.
    QTest::newRow("lng missing") << QByteArray(R"({"result":{"geometry":{"location":{"lat":1.5}}}})") << false << 0.0
                                 << 0.0;
    QTest::newRow("lat not a number") << QByteArray(R"({"result":{"geometry":{"location":{"lat":"north","lng":1}}}})")
                                      << false << 0.0 << 0.0;
    QTest::newRow("not JSON") << QByteArray("500") << false << 0.0 << 0.0;
}

void TestPlaces::placeCoordinates()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    // The :: picks the free function, which the slot of the same name would otherwise hide.
    const std::optional<Coordinates> read = ::placeCoordinates(body);
    QCOMPARE(read.has_value(), readable);
    // The parentheses around Coordinates{...} below keep the comma inside the braces from
    // splitting the macro's arguments.
    if (readable)
        QCOMPARE(*read, (Coordinates{latitude, longitude}));
}

QTEST_GUILESS_MAIN(TestPlaces)
#include "tst_places.moc"
