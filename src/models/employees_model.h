#pragma once

#include "models/line_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

namespace employees_model {
struct JobTag;
using Job = ServiceLine<JobTag>;
} // namespace employees_model

// An agent: the employee who performs services.
struct EmployeesLIst
{
    std::optional<QString> id;
    std::optional<qint64> n;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> date;
    std::optional<QString> shop;
    std::optional<bool> archived;
    // The services the agent performs.
    QList<employees_model::Job> jobs;

    static std::optional<EmployeesLIst> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<EmployeesLIst> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const EmployeesLIst&) const = default;
};
