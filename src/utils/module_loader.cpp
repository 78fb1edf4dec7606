/*
 * Finds shared libraries at run time: candidates() lists the paths in order of preference, and
 * resolve() opens them in turn until one has the wanted function, gathering the reasons for
 * failures.
 */
#include "utils/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace modules {

QStringList candidates(const QString& fileName, const char* folderVariable)
{
    QStringList folders;
    if (const QString chosen = qEnvironmentVariable(folderVariable); !chosen.isEmpty())
        folders.append(chosen);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    folders.append(executableFolder);
    folders.append(QDir::cleanPath(executableFolder + u'/' + QStringLiteral(TALLOWICK_MODULE_INSTALL_DIR)));
    // The variable may name the executable's own folder; the first mention stays, so the order of
    // preference holds.
    folders.removeDuplicates();
    QStringList paths;
    for (const QString& folder : folders)
        paths.append(QDir(folder).filePath(fileName));
    return paths;
}

QFunctionPointer resolve(const QStringList& candidates, const char* entryName, QStringList& problems)
{
    for (const QString& path : candidates) {
        // An absent file is passed over silently, so the list of problems speaks of files that
        // were there but failed.
        if (!QFileInfo::exists(path))
            continue;
        // Left loaded once resolved (a QLibrary going away does not unload it): what the module
        // hands out lives as long as the program.
        QLibrary library(path);
        if (const QFunctionPointer entry = library.resolve(entryName))
            return entry;
        // Read before unload(), which could replace the text with an error of its own.
        problems.append(library.errorString());
        library.unload();
    }
    // This tests the caller's list, so the message depends on that list being empty at the start.
    if (problems.isEmpty())
        problems.append(QStringLiteral("no module in %1").arg(candidates.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace modules
