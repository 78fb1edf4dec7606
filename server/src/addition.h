#pragma once

#include <QtGlobal>

// What adding a record came to, and the new record's id when it was created.
struct Addition
{
    enum class Outcome
    {
        Created,
        // A record with the same name, e-mail address or phone number exists.
        Duplicate,
        // The record names something that is not the shop's (an agent's service).
        Refused,
        Failed
    };

    Outcome outcome = Outcome::Failed;
    qint64 id = 0;

    bool created() const { return outcome == Outcome::Created; }
};
