#pragma once

// The C++ plugins of the QML modules the program's views import, loaded on a
// thread of their own from the start of the process: the views' first
// document then finds each library mapped, relocated and its plugin data
// read, instead of the engine's loader doing it while the window's
// constructor waits for it. The engine still registers the types itself, as
// without the preload.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace OV2 {

// A module a document imports: its URI and the version asked for ("2.15",
// "2", or empty when the import names none).
struct QmlModuleImport
{
    QString uri;
    QString version;
};

// The modules the program's documents import that may bring a C++ plugin.
const std::vector<QmlModuleImport>& programQmlModules();

// The folders the program adds to the views' engine's import paths.
QStringList programImportPaths();

// Where the views' engine looks for modules with a plugin, in its order:
// the program's folders, the application's folder, QML2_IMPORT_PATH and
// Qt's own QML folder (the resource paths hold no plugin and are left out).
QStringList qmlPluginSearchPaths();

// The plugin libraries of `modules` and of the modules they use (their
// qmldir's `depends` and `import` lines, the imports of the documents the
// module ships beside its qmldir), each module found as the engine finds
// it: the first of `importPaths` holding its qmldir, the most exact version
// first. Each file is named once, in the order found; a module not found
// brings nothing.
QStringList qmlPluginFiles(const QStringList& importPaths, const std::vector<QmlModuleImport>& modules);

// Starts loading the plugins of the program's modules on a thread of its
// own; the first engine waits for the end (waitForQmlPluginPreload) before
// it loads a document. The returned object ends the thread when destroyed
// (it waits for the loads under way) and keeps the libraries loaded until
// then. One preload runs at a time: a second start while one is owned
// returns nullptr.
class QmlPluginPreload
{
public:
    ~QmlPluginPreload();
    QmlPluginPreload(const QmlPluginPreload&) = delete;
    QmlPluginPreload& operator=(const QmlPluginPreload&) = delete;

    // The plugin files loaded, once the preload is over (waits for it).
    QStringList loadedFiles();

    struct State;

private:
    explicit QmlPluginPreload(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
    friend std::unique_ptr<QmlPluginPreload> startQmlPluginPreload();
};

std::unique_ptr<QmlPluginPreload> startQmlPluginPreload();

// Returns once the running preload, if any, is over: an engine made
// meanwhile would else load the same libraries beside it.
void waitForQmlPluginPreload();

} // namespace OV2
