/*
 * Gets the phone number rules from their module through the modules functions and keeps the result
 * for the whole run, so callers share one object or one null.
 */
#include "utils/phone_rules.h"

#include "utils/module_loader.h"

#include <QLoggingCategory>

// From the info level up: the "loaded" debug message stays hidden unless logging rules turn it on,
// while the warning shows.
Q_LOGGING_CATEGORY(lcPhone, "tallowick.phone", QtInfoMsg)

namespace {

const PhoneRules* load()
{
    QStringList problems;
    const QStringList candidates = PhoneRules::moduleCandidates();
    // The cast is unchecked: the exported function must have exactly the PhoneRulesEntry
    // signature.
    const auto entry = reinterpret_cast<PhoneRulesEntry>(modules::resolve(candidates, phoneRulesEntryName, problems));
    if (const PhoneRules* rules = entry ? entry(PhoneRules::interfaceVersion) : nullptr) {
        qCDebug(lcPhone) << "phone number rules loaded";
        return rules;
    }
    // The function was found but gave null; when it was not found, resolve() has already written
    // the reasons.
    if (entry)
        problems.append(QStringLiteral("the module was built for another version"));
    qCWarning(lcPhone).noquote() << "phone numbers are taken as typed; the phone number rules did not load:"
                                 << problems.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

const PhoneRules* PhoneRules::instance()
{
    // Initialised once, even with several threads calling; a failure is kept too, so null is final
    // and the warning is not repeated.
    static const PhoneRules* const rules = load();
    return rules;
}

QStringList PhoneRules::moduleCandidates()
{
    return modules::candidates(QStringLiteral(TALLOWICK_PHONE_MODULE_FILE), "TALLOWICK_PHONE_MODULE_DIR");
}
