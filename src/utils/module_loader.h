#pragma once

#include <QString>
#include <QStringList>

// Parts of the program kept in modules of their own (shared libraries it does not link) and
// loaded on first use, so that a start pays only for what the first screen needs: the phone-number
// rules (tallowick_phone), the charts (tallowick_charts) and printing (tallowick_print). Each module
// exports one function, resolved by name.
namespace modules {

// Where a module file is looked for, first match wins: the folder named by the environment
// variable when it is set (TALLOWICK_MODULE_DIR; the phone's module has TALLOWICK_PHONE_MODULE_DIR
// of its own), the executable's own folder (a build tree), then the installed library folder
// relative to the executable.
QStringList candidates(const QString& fileName, const char* folderVariable = "TALLOWICK_MODULE_DIR");

// The module's exported function of that name, from the first candidate that has it; null with
// the reasons in `problems` when none does. A loaded module stays loaded for the program's life.
QFunctionPointer resolve(const QStringList& candidates, const char* entryName, QStringList& problems);

} // namespace modules
