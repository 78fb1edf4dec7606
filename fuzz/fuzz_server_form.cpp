// The server's form decoder and field readers. The input is read twice: as a raw form body, and
// as lines taken in pairs (name, value) that the application's own encoder writes as a form.
// Checked: the decoder gives back every name with the last value sent for it; no field reader
// accepts a value that breaks its promise.

#include "api/wire.h"
#include "fields.h"
#include "form.h"
#include "fuzz_check.h"

#include <QHash>
#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

namespace {

void readFields(const std::optional<QString>& value)
{
    if (const auto id = fields::id(value))
        FUZZ_CHECK(*id > 0);
    if (const auto text = fields::text(value, 100))
        FUZZ_CHECK(!text->isEmpty() && text->size() <= 100 && *text == text->trimmed());
    fields::email(value);
    if (const auto phone = fields::phone(value))
        FUZZ_CHECK(phone->size() >= 7 && phone->size() <= 16);
    if (const auto cents = fields::cents(value))
        FUZZ_CHECK(fields::cents(moneyText(*cents)) == *cents);
    if (const auto decimal = fields::decimal(value, -180, 180))
        FUZZ_CHECK(*decimal >= -180 && *decimal <= 180);
    if (const auto whole = fields::whole(value, 0, 59))
        FUZZ_CHECK(*whole >= 0 && *whole <= 59);
    fields::flag(value);
    if (const auto time = fields::clockTime(value))
        FUZZ_CHECK(time->isValid() && fields::clockTime(twelveHourText(*time)) == *time);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const Form raw = Form::parse(input);
    for (const char* name : {"shop", "id", "amount", "phone", "email", "time", "name"})
        readFields(raw.value(QString::fromLatin1(name)));

    const QList<QByteArray> lines = input.split('\n');
    QList<FormField> sent;
    QHash<QString, QString> last;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QString name = QString::fromUtf8(lines[i]);
        const QString value = QString::fromUtf8(lines[i + 1]);
        sent.append({name, value});
        last.insert(name, value);
    }
    const std::optional<QByteArray> body = formBody(sent);
    FUZZ_CHECK(body.has_value());
    const Form decoded = Form::parse(*body);
    // A field with an empty name and an empty value is written as "=", which names nothing.
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        if (it.key().isEmpty() && it.value().isEmpty())
            continue;
        FUZZ_CHECK(decoded.value(it.key()) == it.value());
    }
    return 0;
}
