#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <optional>

struct Reply;

// Where an answer's body goes as it is written, a piece at a time.
class AnswerSink
{
public:
    virtual ~AnswerSink() = default;
    // Appends to the body; false once nobody reads it any more (the writer then stops).
    virtual bool write(QByteArrayView bytes) = 0;
};

// A body written as the rows are read: nothing when the pieces written make the whole answer,
// else the answer to give instead (the shop has no orders, the database failed). An answer that
// is already under way when a writer gives another is broken off, so that the reader never takes
// a part for the whole.
using BodyWriter = std::function<std::optional<Reply>(AnswerSink&)>;

// One answer: HTTP status, content type and body. The contract's codes travel as bare digits
// without a line break, and an empty list is the body "404".
struct Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    // Empty means "no-store".
    QByteArray cacheControl = {};
    // How long the answer waits before it goes out (a guess at a password, once its account is
    // being guessed at from many places); the connection waits, no thread does.
    int delayMs = 0;
    // Set for an answer written as it is read (the body above is then empty). It runs on the
    // handler's thread, with its database, right after the handler: a small answer goes out with
    // its length, a large one in chunks while it is written, never held whole in memory.
    BodyWriter writer = {};

    static Reply code(int code);
    // A failure of the server itself: status 500 with the body "500".
    static Reply serverError();
    static Reply json(const QJsonObject& object, int status = 200);
    // JSON text already written.
    static Reply jsonText(QByteArray text);
    static Reply list(const QString& key, const QJsonArray& records);
    static Reply text(int status, const QByteArray& body);
    // JSON written by the writer as it goes.
    static Reply streamedJson(BodyWriter writer);
};
