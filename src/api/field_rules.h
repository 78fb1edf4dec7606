#pragma once

// Lengths and ranges of the values the company server accepts. The server refuses anything else
// with its refusal code; the forms check them first and say which field is wrong. Lengths are in
// characters, counted after leading and trailing spaces are dropped; a value of spaces only counts
// as empty.
namespace field_rules {

// Names of people: agents, staff users.
inline constexpr int personNameLength = 120;
inline constexpr int companyNameLength = 120;
inline constexpr int storeNameLength = 120;
inline constexpr int serviceNameLength = 100;
// A place as picked from the suggestions.
inline constexpr int locationLength = 200;
inline constexpr int emailLength = 254;

// A service's price in shillings: above 0, at most this.
inline constexpr double maximumPrice = 1'000'000;
// A service's commission, per cent.
inline constexpr double maximumCommission = 100;
// A service's duration: whole hours and minutes, not both 0; up to a working day (braids and
// extensions take more than seven hours).
inline constexpr int maximumHours = 12;
inline constexpr int maximumMinutes = 59;

} // namespace field_rules
