#pragma once

// Pieces of the program's start-up and shutdown that main() uses: the
// process-wide owners of the controllers fabric and the main window, the
// plug-in folder choice, the exit line, the record of start-up steps for
// benchmark mode, and the turning of SIGTERM / SIGINT into a clean quit.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
class QSocketNotifier;

// The main window of the run (null at load); see installMainWindow.
extern std::unique_ptr<MainWindow> mainWindowInstance;

class QWidget;

namespace OV2 {
class ControllersFabric;

// Exit code of a start-up that the graphics check refused.
constexpr int refusedStartExitCode = 3;

// Creates a fabric and installs it in the process-wide slot (deleting the one
// held before). The slot releases what it holds when the process ends.
ControllersFabric* installControllersFabric();
// Installs the main window in its slot (deleting the one held before); its
// mappings compose it once (composeOnceWhenMapped).
void installMainWindow(MainWindow* window);
// Empties the main-window slot and deletes the window.
void deleteMainWindow();
MainWindow* installedMainWindow();

// Folder of the executable without the application object (from
// /proc/self/exe), with a trailing slash; empty when unknown.
QString executableFolderPath();
// The library paths to use: only "<appFolder>/PlugIns" when that folder
// exists (a bundled Qt), else the current ones (a system Qt finds its own
// platform plug-ins there).
QStringList chooseLibraryPaths(const QString& appFolder, const QStringList& current);
// Applies chooseLibraryPaths and writes "Library paths =" to Qt's output.
void setPluginLibraryPath();

// "Exit success ! :)" for 0, else "Exit failure (<code>) ! :(".
QString exitLine(int code);
QString exitLine(const QString& reason);

// Makes the native window of a top-level widget whose OpenGL surface only
// composes its children's pictures (the QOpenGLWidget and QQuickWidget
// frame buffers, its own raster image) without a depth or stencil buffer,
// which a software driver holds at the window's size (8 MiB at 1920x1080).
// The children keep their own formats. Nothing when the window is already
// made.
void createComposingWindow(QWidget& window);

// Benchmark mode: the record "startup" with one sample per start-up step.
void createStartupRecord();
void recordStartupStep(const QString& step);

// Turns SIGTERM and SIGINT into quitRequested() on the GUI thread through a
// self-pipe, so the run can end through the normal close path.
class QuitSignalHandler : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignalHandler(QObject* parent = nullptr);
    ~QuitSignalHandler() override;

    // Catches the signals from now on (also before any application object
    // exists); the handler object then delivers what arrived. false when the
    // pipe cannot be made (the signals keep their default action).
    static bool installSignalHandlers();

    bool isInstalled() const { return m_notifier != nullptr; }
    // A quit was asked for (also before the event loop runs).
    static bool quitRequested();

signals:
    void quitRequestedBySignal(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace OV2
