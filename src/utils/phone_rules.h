#pragma once

#include <QList>
#include <QString>
#include <optional>

// The numbering rules of the world's telephone numbers: regions, their dial codes, reading typed
// digits as a number and telling a valid one. They live in a module (tallowick_phone) loaded on
// first use, because the number library behind them, with the libraries it needs, is large and
// most sessions never touch a phone field.
class PhoneRules
{
public:
    // Raised whenever this interface changes; a module built against another one is refused.
    static constexpr int interfaceVersion = 1;

    struct Region
    {
        QString code; // ISO 3166 two-letter code, "KE"
        int dialCode = 0;
    };

    struct Number
    {
        int countryCode = 0;
        QString nationalSignificant; // Kenya's "0712345678" gives "712345678"
    };

    virtual ~PhoneRules() = default;

    // Every region the rules know.
    virtual QList<Region> regions() const = 0;
    // The digits typed in the region read as a number; nothing while they do not parse.
    virtual std::optional<Number> parse(const QString& region, const QString& digits) const = 0;
    virtual bool isValidForRegion(const QString& region, const QString& digits) const = 0;

    // The rules, loading the module on the first call; null when it cannot be loaded (said once
    // as a warning in the "tallowick.phone" category).
    static const PhoneRules* instance();
    // Where the module is looked for, first match wins: the folder named by
    // TALLOWICK_PHONE_MODULE_DIR when set, the executable's own folder (a build tree), then the
    // installed library folder relative to the executable.
    static QStringList moduleCandidates();
};

// The module's one exported function, by this name: its rules when built against the same
// interface version, else null.
using PhoneRulesEntry = const PhoneRules* (*)(int interfaceVersion);
inline constexpr char phoneRulesEntryName[] = "tallowick_phone_rules";
