// The module behind PhoneRules: Google's libphonenumber. The program loads it on first use (see
// utils/phone_rules.cpp), so neither the library nor protobuf, abseil and ICU, which it needs,
// are loaded with the program.
#include "utils/phone_rules.h"

#include <phonenumbers/phonenumberutil.h>
#include <set>
#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// Digits are read as dialled in the region, so "0712345678" in "KE" gives country code 254 and
// national number 712345678. On a parse error nothing is returned, so callers don't see a
// half-filled number.
std::optional<PhoneNumber> parsed(const QString& region, const QString& digits)
{
    PhoneNumber number;
    if (PhoneNumberUtil::GetInstance()->Parse(digits.toStdString(), region.toStdString(), &number) !=
        PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return number;
}

// Holds no data of its own; the calls go to the library's singleton, so one const object can serve
// all callers.
class LibPhoneNumberRules final : public PhoneRules
{
public:
    QList<Region> regions() const override
    {
        const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
        // The set is ordered, so the regions come out sorted by code.
        std::set<std::string> codes;
        util->GetSupportedRegions(&codes);
        QList<Region> list;
        list.reserve(qsizetype(codes.size()));
        for (const std::string& code : codes)
            list.append({QString::fromStdString(code), util->GetCountryCodeForRegion(code)});
        return list;
    }

    std::optional<Number> parse(const QString& region, const QString& digits) const override
    {
        const std::optional<PhoneNumber> number = parsed(region, digits);
        if (!number)
            return std::nullopt;
        std::string significant;
        // The library stores the national number as an integer; asking for it as text keeps
        // leading zeros that belong to it, as in Italian numbers.
        PhoneNumberUtil::GetInstance()->GetNationalSignificantNumber(*number, &significant);
        return Number{int(number->country_code()), QString::fromStdString(significant)};
    }

    bool isValidForRegion(const QString& region, const QString& digits) const override
    {
        const std::optional<PhoneNumber> number = parsed(region, digits);
        // Parsing alone accepts numbers that are not in use; this also checks the number against
        // the region's own patterns.
        return number && PhoneNumberUtil::GetInstance()->IsValidNumberForRegion(*number, region.toStdString());
    }
};

} // namespace

// C linkage keeps the symbol's name plain, so it can be looked up in the loaded module, and
// default visibility exports it.
extern "C" __attribute__((visibility("default"))) const PhoneRules* tallowick_phone_rules(int interfaceVersion)
{
    static const LibPhoneNumberRules rules;
    // A caller built for another interface version gets null instead of an object whose virtual
    // functions may not match. The object is static, so the caller must not delete it.
    return interfaceVersion == PhoneRules::interfaceVersion ? &rules : nullptr;
}
