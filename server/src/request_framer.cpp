#include "request_framer.h"

#include <QList>
#include <algorithm>

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Optional white space around a field value: spaces and tabs only.
QByteArrayView trimmedValue(QByteArrayView value)
{
    while (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t'))
        value = value.sliced(1);
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
        value.chop(1);
    return value;
}

} // namespace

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
        const qsizetype taken = std::min(bytes.size() - position, room);
        m_head.append(bytes.sliced(position, taken));
        const qsizetype end = m_head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
        const qsizetype checkedEnd = end < 0 ? m_head.size() : end + 4;
        // Only the bytes up to the end of this head belong to it; the rest starts what follows.
        m_head.truncate(checkedEnd);
        if (std::optional<Refusal> refusal = checkNewHeadBytes(before))
            return refusal;
        if (end < 0) {
            if (m_head.size() > maxHeadBytes)
                return refuse(431, "Request Header Fields Too Large");
            position += taken;
            continue;
        }
        position += checkedEnd - before;
        if (m_head.size() > maxHeadBytes)
            return refuse(431, "Request Header Fields Too Large");
        if (std::optional<Refusal> refusal = readHead())
            return refusal;
    }
    return std::nullopt;
}

// Looks at each byte of the head from `from` on as it arrives: a line feed without its carriage
// return, a carriage return without its line feed, a control character, or white space at the
// start of a line (a folded line, or white space before the request line) ends the request.
std::optional<RequestFramer::Refusal> RequestFramer::checkNewHeadBytes(qsizetype from)
{
    for (qsizetype i = from; i < m_head.size(); ++i) {
        const char c = m_head.at(i);
        const char previous = i > 0 ? m_head.at(i - 1) : '\n';
        if (previous == '\r' && c != '\n')
            return refuse(400, "Bad Request");
        if (c == '\n' && previous != '\r')
            return refuse(400, "Bad Request");
        const bool lineStart = i == 0 || previous == '\n';
        if (lineStart && (c == ' ' || c == '\t'))
            return refuse(400, "Bad Request");
        // Empty lines before the request line are refused too: a head starts with its method.
        if (i == 0 && c == '\r')
            return refuse(400, "Bad Request");
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7f)
            return refuse(400, "Bad Request");
    }
    return std::nullopt;
}

std::optional<RequestFramer::Refusal> RequestFramer::readHead()
{
    qint64 length = 0;
    bool lengthSeen = false;
    // Without its closing blank line, every line of the head ends in CR LF (checked as it came).
    const QList<QByteArray> lines = m_head.chopped(4).split('\n');
    m_head.clear();
    ++m_headsRead;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = QByteArrayView(lines[i]).chopped(i + 1 < lines.size() ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return refuse(400, "Bad Request");
        const QByteArrayView name = line.first(colon);
        if (!std::all_of(name.begin(), name.end(), isTokenChar))
            return refuse(400, "Bad Request");
        const QByteArrayView value = trimmedValue(line.sliced(colon + 1));
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
            return refuse(411, "Length Required");
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            // One length of plain digits; anything else leaves readers to disagree.
            if (lengthSeen || value.isEmpty() || value.size() > 15 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return refuse(400, "Bad Request");
            length = value.toLongLong();
            lengthSeen = true;
        }
    }
    if (length > m_maxBodyBytes)
        return refuse(413, "Payload Too Large");
    if (m_admit && !m_admit(length))
        return refuse(503, "Service Unavailable");
    m_bodyLeft = length;
    // The request line ends in its version; the line's carriage return is gone unless the head
    // has more lines.
    QByteArrayView requestLine(lines.front());
    if (requestLine.endsWith('\r'))
        requestLine.chop(1);
    const QByteArrayView version = requestLine.sliced(requestLine.lastIndexOf(' ') + 1);
    m_http10.push_back(version == "HTTP/1.0");
    return std::nullopt;
}

bool RequestFramer::takeHttp10()
{
    if (m_http10.empty())
        return false;
    const bool http10 = m_http10.front();
    m_http10.pop_front();
    return http10;
}

std::optional<RequestFramer::Refusal> RequestFramer::refuse(int status, const char* reason)
{
    m_refused = true;
    return Refusal{status, reason};
}
