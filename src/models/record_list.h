#pragma once

#include "models/json_reader.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <memory>
#include <optional>

// Reads a list answer: the body "404" (exactly, nothing around it) means an empty list; any other
// body must be a JSON object whose value under key is an array of objects, each readable as T.
// The first element that does not read makes the whole answer unusable: no partial list.
//
// A paged answer may also carry "total", a whole number: how many records the whole list holds.
// It is stored in total when asked for; absent, total is left empty.
template <typename T>
std::optional<QList<std::shared_ptr<const T>>> readRecordList(const QByteArray& body, QStringView key,
                                                              std::optional<qint64>* total = nullptr)
{
    using List = QList<std::shared_ptr<const T>>;
    if (body == "404")
        return List();
    json::Reader reader(body);
    if (!reader.beginObject())
        return std::nullopt;
    std::optional<List> records;
    json::Key member;
    while (reader.nextMember(member)) {
        if (total && member == u"total") {
            qint64 count = 0;
            if (!reader.readWhole(count) || count < 0)
                return std::nullopt;
            *total = count;
            continue;
        }
        if (!(member == key)) {
            reader.skipValue();
            continue;
        }
        // A repeated key replaces the earlier value, as in a parsed document.
        List list;
        if (!reader.beginArray())
            return std::nullopt;
        while (reader.nextElement()) {
            std::optional<T> record = T::fromJson(reader);
            if (!record)
                return std::nullopt;
            list.append(std::make_shared<const T>(std::move(*record)));
        }
        records = std::move(list);
    }
    if (!reader.atEnd())
        return std::nullopt;
    return records;
}
