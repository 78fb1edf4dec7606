#pragma once

// Password lengths the company server accepts, in characters. The server enforces them; forms
// check them first so that the user learns why a password is refused.
namespace password_rules {
inline constexpr int minimumLength = 6;
inline constexpr int maximumLength = 1024;
} // namespace password_rules
