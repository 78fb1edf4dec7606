#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Follows the HTTP/1.1 requests on one connection as their bytes arrive, to refuse an oversized
// one before anything buffers it: it finds the end of each head (even when the blank line that
// ends it arrives split over two reads), reads the head's Content-Length and skips that many
// body bytes. Pure: it only sees the bytes it is given.
class RequestFramer
{
public:
    struct Refusal
    {
        int status;
        const char* reason;
    };

    static constexpr qsizetype maxHeadBytes = qsizetype{32} * 1024;

    explicit RequestFramer(qint64 maxBodyBytes) : m_maxBodyBytes(maxBodyBytes) {}

    // Takes the next bytes of the stream. A refusal is given once: 413 (body too large), 431 (head
    // too large), 411 (a chunked or otherwise encoded body) or 400 (a bad Content-Length); every
    // later byte is ignored.
    std::optional<Refusal> feed(QByteArrayView bytes);

    bool refused() const { return m_refused; }
    // Body bytes of the current request still to come.
    qint64 bodyLeft() const { return m_bodyLeft; }
    // Bytes of a head that has not ended yet.
    qsizetype pendingHeadBytes() const { return m_head.size(); }

private:
    std::optional<Refusal> readHead();
    std::optional<Refusal> refuse(int status, const char* reason);

    qint64 m_maxBodyBytes;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    bool m_refused = false;
};
