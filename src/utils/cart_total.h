#pragma once

#include <QList>
#include <memory>
#include <optional>

struct Service;

// A cart line's amount text read as a decimal; absent when the text is absent, does not read as a
// number, or reads as "nan" or an infinity.
std::optional<double> lineAmount(const Service& line);
// The sum of the lines' amounts; 0 for no lines. Absent when a line has no amount (lineAmount) or
// the sum is too large for a double. AppState::cartTotal and the order's total are this.
std::optional<double> cartTotal(const QList<std::shared_ptr<const Service>>& cart);
