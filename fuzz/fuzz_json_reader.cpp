// The strict JSON pull reader. The input is one byte n, then n bytes of calls, then the text.
// The whole text is skipped as one value; then the calls, one per byte, drive a second reader.
// Checked: once failed, every call fails and the reader stays failed; a decimal is finite; a
// reader that skipped the whole text reads it again to the same verdict.

#include "fuzz_check.h"
#include "models/json_reader.h"

#include <QByteArrayView>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool call(json::Reader& reader, std::uint8_t op)
{
    QString text;
    qint64 whole = 0;
    double decimal = 0;
    bool flag = false;
    json::Key key;
    switch (op % 11) {
    case 0:
        return reader.beginObject();
    case 1:
        return reader.nextMember(key);
    case 2:
        return reader.beginArray();
    case 3:
        return reader.nextElement();
    case 4:
        return reader.readNull();
    case 5:
        return reader.readString(text);
    case 6:
        return reader.readWhole(whole);
    case 7:
        if (!reader.readDecimal(decimal))
            return false;
        FUZZ_CHECK(std::isfinite(decimal));
        return true;
    case 8:
        return reader.readBool(flag);
    case 9:
        return reader.skipValue();
    default:
        return reader.atEnd();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t calls = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* script = data + 1;
    const QByteArrayView text(reinterpret_cast<const char*>(data + 1 + calls), qsizetype(size - 1 - calls));

    json::Reader whole(text);
    const bool readable = whole.skipValue() && whole.atEnd();
    FUZZ_CHECK(!readable || !whole.failed());
    json::Reader again(text);
    FUZZ_CHECK((again.skipValue() && again.atEnd()) == readable);

    json::Reader reader(text);
    for (std::size_t i = 0; i < calls; ++i) {
        const bool failedBefore = reader.failed();
        const bool succeeded = call(reader, script[i]);
        if (failedBefore)
            FUZZ_CHECK(!succeeded && reader.failed());
    }
    return 0;
}
