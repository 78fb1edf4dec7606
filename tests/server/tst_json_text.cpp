// The JSON text the large answers write by hand must be the bytes QJsonDocument writes for the
// same values, so that the application reads them exactly as it reads every other answer.

#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class JsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << u""_s;
        QTest::newRow("plain") << u"Amani Kilimani 09:05 AM"_s;
        QTest::newRow("quote and backslash") << u"say \"hi\" C:\\dir"_s;
        QTest::newRow("named controls") << u"a\bb\fc\nd\re\tf"_s;
        QTest::newRow("other controls") << QString(QChar(0)) + QChar(0x1f) + QChar(0x7f);
        QTest::newRow("slash and html") << u"</script> & 'x'"_s;
        QTest::newRow("two-byte") << u"Caf\u00e9 \u00b5"_s;
        QTest::newRow("three-byte") << u"\u540d\u524d \u20ac \ufeff"_s;
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"nails \U0001F485");
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + u"x"_s;
        QTest::newRow("lone low surrogate") << u"x"_s + QChar(0xdc85);
    }

    void strings()
    {
        QFETCH(QString, text);
        QByteArray written = "[";
        json_text::appendString(written, text);
        written += ']';
        QCOMPARE(written, QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));

        // The same text given as UTF-8, where it has a UTF-8 form.
        const QByteArray utf8 = text.toUtf8();
        if (QString::fromUtf8(utf8) != text)
            return;
        QByteArray fromUtf8 = "[";
        json_text::appendUtf8String(fromUtf8, utf8.constData(), utf8.size());
        fromUtf8 += ']';
        QCOMPARE(fromUtf8, written);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        for (const double value : {0.0, 160.0, 180.0, 0.1, 12.5, 1234.5678, 1e-7, 99999999.99, -3.25})
            QTest::addRow("%g", value) << value;
    }

    void numbers()
    {
        QFETCH(double, value);
        QByteArray written = "[";
        json_text::appendNumber(written, value);
        written += ',';
        json_text::appendNumber(written, qint64(value * 100));
        written += ']';
        QCOMPARE(written, QJsonDocument(QJsonArray{value, qint64(value * 100)}).toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(JsonText)
#include "tst_json_text.moc"
