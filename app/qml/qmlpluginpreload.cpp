/*
 * Works out which plugin libraries a set of QML modules needs and loads them ahead of use on a
 * worker thread. Starting from the program's module list, the search walks qmldir files and
 * neighbouring documents across the import paths and yields library files in load order. The
 * worker loads these and publishes the results into a shared State under its mutex, then wakes the
 * waiters. A global weak pointer, with a mutex of its own, lets a start detect a running preload
 * and lets waiters find it. The application object must exist before a preload starts, since the
 * paths derive from it.
 */
#include "app/qml/qmlpluginpreload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace OV2 {

const std::vector<QmlModuleImport>& programQmlModules()
{
    // The Qt modules of the documents under ui_qml (tests/app/qml checks that
    // every import found there is listed). The program's own module,
    // com.norvik.orvane, is registered in C++ and has no plugin.
    static const std::vector<QmlModuleImport> modules = {
        {QStringLiteral("QtQml"), QStringLiteral("2.15")},
        {QStringLiteral("QtQuick"), QStringLiteral("2.15")},
        {QStringLiteral("QtQuick.Controls"), QStringLiteral("2.15")},
        {QStringLiteral("QtQuick.Layouts"), QStringLiteral("1.15")},
    };
    return modules;
}

QStringList programImportPaths()
{
    return {QStringLiteral("qrc:/ui_qml"), QCoreApplication::applicationDirPath() + QStringLiteral("/qml")};
}

QStringList qmlPluginSearchPaths()
{
    QStringList paths;
    // The engine puts the paths added last first.
    const QStringList added = programImportPaths();
    // Walking backwards reproduces the engine's order. With the two paths above, the qrc one is
    // dropped and only the application's qml folder remains.
    for (auto it = added.crbegin(); it != added.crend(); ++it)
        if (!it->startsWith(QLatin1String("qrc:")) && !it->startsWith(QLatin1Char(':')))
            paths << *it;
    paths << QCoreApplication::applicationDirPath();
    const QString fromEnvironment = qEnvironmentVariable("QML2_IMPORT_PATH");
    for (const QString& path : fromEnvironment.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        paths << path;
    paths << QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
    // Keeps the first occurrence of each path, so a folder named twice retains its higher
    // priority.
    paths.removeDuplicates();
    return paths;
}

namespace {

// The folders that may hold the module's qmldir, in the engine's order: for
// each degree of version (major and minor, major alone, none), each import
// path, the version on the last part of the URI, then on each earlier part.
QStringList qmldirFolders(const QStringList& importPaths, const QmlModuleImport& module)
{
    const QStringList parts = module.uri.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList numbers = module.version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Version suffixes, most exact first: "2.15" gives ".2.15", ".2" and "", while "2" gives ".2"
    // and "", and an empty version gives only "".
    QStringList versions;
    if (numbers.size() >= 2)
        versions << QLatin1Char('.') + numbers[0] + QLatin1Char('.') + numbers[1];
    if (!numbers.isEmpty())
        versions << QLatin1Char('.') + numbers[0];
    versions << QString();
    QStringList folders;
    for (const QString& version : versions) {
        for (const QString& path : importPaths) {
            const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
            folders << base + parts.join(QLatin1Char('/')) + version;
            if (version.isEmpty())
                continue;
            // For QtQuick.Controls 2.15 the line above gave QtQuick/Controls.2.15 and this loop
            // adds QtQuick.2.15/Controls. A URI of one part starts at -1 and adds nothing.
            for (int index = parts.size() - 2; index >= 0; --index)
                folders << base + parts.mid(0, index + 1).join(QLatin1Char('/')) + version + QLatin1Char('/')
                               + parts.mid(index + 1).join(QLatin1Char('/'));
        }
    }
    return folders;
}

QmlModuleImport importOf(const QStringList& words, int from)
{
    // value() yields an empty string past the end, so a line without a version gives an empty
    // version instead of an out-of-range access.
    return {words.value(from), words.value(from + 1)};
}

// The plugin files a qmldir names and the modules it uses.
void readQmldir(const QString& folder, QStringList& plugins, std::vector<QmlModuleImport>& used)
{
    QFile file(folder + QStringLiteral("/qmldir"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Dropping the prefix lets "optional plugin x" be read like "plugin x". A blank line has
        // no words and falls through both branches below.
        if (words.value(0) == QLatin1String("optional"))
            words.removeFirst();
        const QString keyword = words.value(0);
        if (keyword == QLatin1String("plugin") && words.size() >= 2) {
            // A third word is the plugin's folder, absolute or relative to the qmldir. Without it,
            // "plugin foo" in /q/Bar means /q/Bar/libfoo.so.
            const QString where = words.size() >= 3 ? (QDir::isAbsolutePath(words[2]) ? words[2] : folder + QLatin1Char('/') + words[2])
                                                    : folder;
            // The cleaned path makes two spellings of one file, such as a/../b and b, compare
            // equal when the caller drops duplicates.
            const QString library = QDir::cleanPath(where + QStringLiteral("/lib") + words[1] + QStringLiteral(".so"));
            if (QFileInfo(library).isFile())
                plugins << library;
        } else if ((keyword == QLatin1String("depends") || keyword == QLatin1String("import")) && words.size() >= 2) {
            used.push_back(importOf(words, 1));
        }
    }
}

// The modules the documents beside a qmldir import.
void readDocumentImports(const QString& folder, std::vector<QmlModuleImport>& used)
{
    // "import QtQuick.Controls 2.15 as C" captures the URI and "2.15"; without a version the
    // second capture is empty. Imports of quoted folders or scripts don't match, as the URI must
    // begin with a letter or underscore.
    static const QRegularExpression importLine(QStringLiteral("^\\s*import\\s+([A-Za-z_][\\w.]*)(?:\\s+(\\d+(?:\\.\\d+)?))?"),
                                               QRegularExpression::MultilineOption);
    const QStringList documents = QDir(folder).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    for (const QString& name : documents) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = importLine.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            used.push_back({found.captured(1), found.captured(2)});
        }
    }
}

} // namespace

QStringList qmlPluginFiles(const QStringList& importPaths, const std::vector<QmlModuleImport>& modules)
{
    QStringList files;
    QSet<QString> seenModules;
    // Used as a stack popped from the back, hence reversed: the first module asked for is handled
    // first.
    std::vector<QmlModuleImport> pending(modules.rbegin(), modules.rend());
    while (!pending.empty()) {
        const QmlModuleImport module = pending.back();
        pending.pop_back();
        // Modules are told apart by URI alone, so the first version met wins. This also ends the
        // walk when modules import each other.
        if (module.uri.isEmpty() || seenModules.contains(module.uri))
            continue;
        seenModules.insert(module.uri);
        for (const QString& folder : qmldirFolders(importPaths, module)) {
            if (!QFileInfo(folder + QStringLiteral("/qmldir")).isFile())
                continue;
            QStringList plugins;
            std::vector<QmlModuleImport> used;
            readQmldir(folder, plugins, used);
            readDocumentImports(folder, used);
            for (const QString& plugin : plugins)
                if (!files.contains(plugin))
                    files << plugin;
            // Depth first, in the order named.
            pending.insert(pending.end(), used.rbegin(), used.rend());
            // The first folder with a qmldir settles the module, even if it named no plugin.
            break;
        }
    }
    return files;
}

struct QmlPluginPreload::State
{
    // Guards done, loaded and loaders, which the worker writes and other threads read.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QStringList loaded;
    // Kept until the preload is destroyed: each holds its library's entry,
    // which the engine's own loader of the same file then shares.
    std::vector<std::unique_ptr<QPluginLoader>> loaders;
    std::thread thread;

    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a preload that finished before the wait began, as well as spurious
        // wake-ups.
        finished.wait(lock, [this] { return done; });
    }
};

namespace {

std::mutex runningMutex;
// Weak, so that this global doesn't keep a preload alive; read and written only under
// runningMutex.
std::weak_ptr<QmlPluginPreload::State> running;

} // namespace

QmlPluginPreload::QmlPluginPreload(std::shared_ptr<State> state) : m_state(std::move(state)) {}

QmlPluginPreload::~QmlPluginPreload()
{
    // The worker uses the state through a raw pointer, so it must end before the state can go.
    // Joining before taking runningMutex keeps other threads from blocking on that mutex during
    // the loads.
    if (m_state->thread.joinable())
        m_state->thread.join();
    std::lock_guard<std::mutex> lock(runningMutex);
    // A waiter may still hold the state, which would keep the pointer from expiring and make the
    // next start return nullptr.
    running.reset();
}

QStringList QmlPluginPreload::loadedFiles()
{
    m_state->wait();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->loaded;
}

std::unique_ptr<QmlPluginPreload> startQmlPluginPreload()
{
    // Held until the return, so another start or a wait never meets a state whose thread is not
    // yet set.
    std::lock_guard<std::mutex> lock(runningMutex);
    if (!running.expired())
        return nullptr;
    auto state = std::make_shared<QmlPluginPreload::State>();
    running = state;
    // The paths are read here: the application object is of this thread.
    const QStringList paths = qmlPluginSearchPaths();
    QmlPluginPreload::State* work = state.get();
    state->thread = std::thread([work, paths] {
        // Filled without the lock and moved into the state at the end, so the mutex is never held
        // during a load.
        std::vector<std::unique_ptr<QPluginLoader>> loaders;
        QStringList loaded;
        for (const QString& file : qmlPluginFiles(paths, programQmlModules())) {
            auto loader = std::make_unique<QPluginLoader>(file);
            // A library that fails to load is skipped, and loadedFiles() leaves it out.
            if (!loader->load())
                continue;
            // Destroyed on the thread that owns the preload, once this one is gone.
            if (QCoreApplication* app = QCoreApplication::instance())
                loader->moveToThread(app->thread());
            loaded << file;
            loaders.push_back(std::move(loader));
        }
        std::lock_guard<std::mutex> lock(work->mutex);
        work->loaded = std::move(loaded);
        work->loaders = std::move(loaders);
        work->done = true;
        work->finished.notify_all();
    });
    // The constructor is private, which std::make_unique could not reach; this friend function
    // can.
    return std::unique_ptr<QmlPluginPreload>(new QmlPluginPreload(std::move(state)));
}

void waitForQmlPluginPreload()
{
    std::shared_ptr<QmlPluginPreload::State> state;
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        // The lock covers only this copy. The shared pointer then keeps the state alive through
        // the wait, even if the preload is destroyed meanwhile.
        state = running.lock();
    }
    if (state)
        state->wait();
}

} // namespace OV2
