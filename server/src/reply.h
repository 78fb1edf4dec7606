#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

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

    static Reply code(int code);
    // A failure of the server itself: status 500 with the body "500".
    static Reply serverError();
    static Reply json(const QJsonObject& object, int status = 200);
    // JSON text already written.
    static Reply jsonText(QByteArray text);
    static Reply list(const QString& key, const QJsonArray& records);
    static Reply text(int status, const QByteArray& body);
};
