#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <functional>
#include <optional>

// Follows the HTTP/1.1 requests on one connection as their bytes arrive, to refuse an oversized
// or ambiguous one before anything buffers it: it finds the end of each head (even when the blank
// line that ends it arrives split over two reads), reads the head's Content-Length and skips that
// many body bytes. Pure: it only sees the bytes it is given.
//
// The HTTP layer parses the same bytes after this guard, so the two must agree on where every
// request ends. The framer therefore takes only heads that every parser reads the same way: lines
// end in CR LF, no line is folded onto the one before it, header names are tokens right before
// their colon, and at most one Content-Length of plain digits; anything else is refused with 400
// as soon as the byte that makes it ambiguous arrives, so the HTTP layer never sees a whole
// ambiguous head.
class RequestFramer
{
public:
    struct Refusal
    {
        int status;
        const char* reason;
    };

    static constexpr qsizetype maxHeadBytes = qsizetype{32} * 1024;

    // Asked at the end of every head with the length of the body to come; false refuses the
    // request with 503 (the server holds too many bodies already).
    using Admission = std::function<bool(qint64 bodyBytes)>;

    explicit RequestFramer(qint64 maxBodyBytes, Admission admit = {})
        : m_maxBodyBytes(maxBodyBytes), m_admit(std::move(admit))
    {}

    // Takes the next bytes of the stream. A refusal is given once: 413 (body too large), 431 (head
    // too large), 411 (a chunked or otherwise encoded body), 400 (an ambiguous head or a bad
    // Content-Length) or 503 (not admitted); every later byte is ignored.
    std::optional<Refusal> feed(QByteArrayView bytes);

    bool refused() const { return m_refused; }
    // Body bytes of the current request still to come.
    qint64 bodyLeft() const { return m_bodyLeft; }
    // Bytes of a head that has not ended yet.
    qsizetype pendingHeadBytes() const { return m_head.size(); }
    // Heads read whole so far.
    qint64 headsRead() const { return m_headsRead; }
    // Whether the oldest head read whole and not yet taken spoke HTTP/1.0, which reads no chunked
    // answer and keeps its connection only when it asks to; false when no head is left. The HTTP
    // layer parses the same requests in the same order and takes each one's as it gets it.
    bool takeHttp10();

private:
    std::optional<Refusal> checkNewHeadBytes(qsizetype from);
    std::optional<Refusal> readHead();
    std::optional<Refusal> refuse(int status, const char* reason);

    qint64 m_maxBodyBytes;
    Admission m_admit;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_headsRead = 0;
    // For each head admitted and not yet taken, oldest first: it spoke HTTP/1.0.
    std::deque<bool> m_http10;
    bool m_refused = false;
};
