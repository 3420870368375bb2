/*
 * Looks up functions in shared libraries that are loaded on the first request for them. resolve()
 * finds the module's record in a process-wide table, searches the candidate directories if it has
 * not done so before, and then asks the loaded library for the symbol. The record keeps failure as
 * well as success, and one mutex covers both the table and the loading.
 */
#include "Platform/Modules.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

#include <mutex>

namespace Platform::Modules {

namespace {

struct Loaded {
    QLibrary* library = nullptr; // never unloaded: see the header
    bool tried = false;
};

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

QHash<QString, Loaded>& loaded()
{
    static QHash<QString, Loaded> modules;
    return modules;
}

QStringList places()
{
    QStringList dirs;
    // Without an application object there is no program path to start from.
    if (QCoreApplication::instance())
        dirs << QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/quillmere"));
#ifdef QUILLMERE_BUILD_MODULE_DIR
    dirs << QStringLiteral(QUILLMERE_BUILD_MODULE_DIR);
#endif
    return dirs;
}

} // namespace

void* resolve(const QString& name, const char* symbol, const QString& purpose)
{
    std::lock_guard lock(guard());
    Loaded& module = loaded()[name];
    if (!module.tried) {
        // Marked before the search, so a module that fails is neither searched for nor logged
        // again.
        module.tried = true;
        QString why;
        for (const QString& dir : places()) {
            auto* library = new QLibrary(dir + QLatin1Char('/') + name);
            if (library->load()) {
                module.library = library;
                break;
            }
            why = library->errorString();
            delete library;
        }
        if (!module.library)
            Log::info(QStringLiteral("Cannot %1 because the module %2 is missing (%3)").arg(purpose, name, why));
    }
    if (!module.library)
        return nullptr;
    void* function = reinterpret_cast<void*>(module.library->resolve(symbol));
    if (!function)
        Log::info(QStringLiteral("Cannot %1 because the module %2 has no %3")
                      .arg(purpose, name, QString::fromLatin1(symbol)));
    return function;
}

} // namespace Platform::Modules
