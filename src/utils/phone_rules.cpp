#include "utils/phone_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPhone, "tallowick.phone", QtInfoMsg)

namespace {

const PhoneRules* load()
{
    QStringList problems;
    for (const QString& path : PhoneRules::moduleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // Left loaded once its rules are taken (a QLibrary going away does not unload it): they
        // live as long as the program.
        QLibrary library(path);
        const auto entry = reinterpret_cast<PhoneRulesEntry>(library.resolve(phoneRulesEntryName));
        if (const PhoneRules* rules = entry ? entry(PhoneRules::interfaceVersion) : nullptr) {
            qCDebug(lcPhone) << "phone number rules from" << path;
            return rules;
        }
        problems.append(entry ? QStringLiteral("%1: built for another version").arg(path) : library.errorString());
        library.unload();
    }
    if (problems.isEmpty())
        problems.append(
            QStringLiteral("no module in %1").arg(PhoneRules::moduleCandidates().join(QStringLiteral(", "))));
    qCWarning(lcPhone).noquote() << "phone numbers are taken as typed; the phone number rules did not load:"
                                 << problems.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

const PhoneRules* PhoneRules::instance()
{
    static const PhoneRules* const rules = load();
    return rules;
}

QStringList PhoneRules::moduleCandidates()
{
    const QString file = QStringLiteral(TALLOWICK_PHONE_MODULE_FILE);
    QStringList folders;
    if (const QString chosen = qEnvironmentVariable("TALLOWICK_PHONE_MODULE_DIR"); !chosen.isEmpty())
        folders.append(chosen);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    folders.append(executableFolder);
    folders.append(QDir::cleanPath(executableFolder + u'/' + QStringLiteral(TALLOWICK_PHONE_MODULE_INSTALL_DIR)));
    QStringList paths;
    for (const QString& folder : folders)
        paths.append(QDir(folder).filePath(file));
    return paths;
}
