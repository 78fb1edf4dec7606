/*
 * Walks a connection's bytes as alternating heads and bodies, so several requests in one read are
 * followed too. feed collects a head in m_head, readHead turns it into the number of body bytes to
 * skip, and refuse sets the flag that makes feed ignore the rest.
 */
#include "request_framer.h"

#include <QList>
#include <algorithm>

std::optional<RequestFramer::Refusal> RequestFramer::feed(QByteArrayView bytes)
{
    if (m_refused)
        return std::nullopt;
    qsizetype position = 0;
    while (position < bytes.size()) {
        if (m_bodyLeft > 0) {
            const qint64 take = std::min<qint64>(m_bodyLeft, bytes.size() - position);
            m_bodyLeft -= take;
            position += take;
            continue;
        }
        // One byte past the largest head is enough to know that it is too large.
        const qsizetype before = m_head.size();
        const qsizetype room = maxHeadBytes + 1 - before;
        m_head.append(bytes.sliced(position, std::min(bytes.size() - position, room)));
        // The search starts three bytes back because the terminator may straddle two reads: with
        // 100 bytes held it starts at 97.
        const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        if (end < 0) {
            if (m_head.size() > maxHeadBytes)
                return refuse(431, "Request Header Fields Too Large");
            position = bytes.size();
            continue;
        }
        const qsizetype headEnd = end + 4;
        // Only this read's share of the head is consumed; what follows is body or the next
        // request.
        position += headEnd - before;
        m_head.truncate(headEnd);
        // The one extra byte may have completed the terminator, so the limit is checked again.
        if (m_head.size() > maxHeadBytes)
            return refuse(431, "Request Header Fields Too Large");
        if (std::optional<Refusal> refusal = readHead())
            return refusal;
    }
    return std::nullopt;
}

std::optional<RequestFramer::Refusal> RequestFramer::readHead()
{
    qint64 length = 0;
    bool lengthSeen = false;
    const QList<QByteArray> lines = m_head.split('\n');
    m_head.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower() != "identity")
            return refuse(411, "Length Required");
        if (name == "content-length") {
            bool ok = false;
            const qint64 parsed = value.toLongLong(&ok);
            // A repeated Content-Length is accepted only if it has the same value.
            if (!ok || parsed < 0 || (lengthSeen && parsed != length))
                return refuse(400, "Bad Request");
            length = parsed;
            lengthSeen = true;
        }
    }
    if (length > m_maxBodyBytes)
        return refuse(413, "Payload Too Large");
    m_bodyLeft = length;
    return std::nullopt;
}

std::optional<RequestFramer::Refusal> RequestFramer::refuse(int status, const char* reason)
{
    m_refused = true;
    return Refusal{status, reason};
}
