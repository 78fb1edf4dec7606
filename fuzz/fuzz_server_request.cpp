// The server's request framer, which refuses oversized requests before the HTTP layer buffers
// them. The first input byte picks how the rest, a byte stream on one connection, is cut into
// reads. Checked: the cut changes nothing (the same refusal, or none, and the same state after),
// and a request whose body passed was within the cap.

#include "fuzz_check.h"
#include "request_framer.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr qint64 maxBody = 4096;

struct Outcome
{
    int status = 0;
    qint64 bodyLeft = 0;
    qsizetype pendingHead = 0;

    bool operator==(const Outcome&) const = default;
};

Outcome frame(QByteArrayView stream, std::uint8_t cut)
{
    RequestFramer framer(maxBody);
    Outcome outcome;
    quint32 state = cut;
    qsizetype position = 0;
    while (position < stream.size()) {
        // cut 0 feeds the whole stream at once; any other gives pieces of 1 to 64 bytes.
        state = state * 1103515245u + 12345u;
        const qsizetype piece = cut == 0 ? stream.size() : qsizetype(1 + (state >> 16) % 64);
        const QByteArrayView bytes = stream.sliced(position, std::min(piece, stream.size() - position));
        position += bytes.size();
        if (const auto refusal = framer.feed(bytes)) {
            FUZZ_CHECK(outcome.status == 0);
            outcome.status = refusal->status;
        }
        FUZZ_CHECK(framer.bodyLeft() <= maxBody);
        FUZZ_CHECK(framer.pendingHeadBytes() <= RequestFramer::maxHeadBytes);
    }
    FUZZ_CHECK(framer.refused() == (outcome.status != 0));
    if (!framer.refused()) {
        outcome.bodyLeft = framer.bodyLeft();
        outcome.pendingHead = framer.pendingHeadBytes();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Outcome whole = frame(stream, 0);
    FUZZ_CHECK(frame(stream, data[0] == 0 ? 1 : data[0]) == whole);
    return 0;
}
