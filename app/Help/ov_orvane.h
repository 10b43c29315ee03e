#pragma once

// The application object and the small shared functions around it.

#include <QApplication>
#include <QString>
#include <QColor>

#include <deque>
#include <functional>
#include <memory>

namespace OV2 {
class Settings;
class WindowServices;

QString productName();          // "Orvane"
QString projectFileExtension(); // ".ov"
QString defaultTexturePath();
QString versionString();        // "2.12.8"

// Folder of the running executable, with a trailing slash; empty when unknown.
QString applicationFolderPath();

QString formatLink(const QString& target, const QString& text, const QColor& color);
QString supportRequestText();

// Runs fun on the GUI thread (see OV_Orvane::signalDoFunctionInternal).
void postToGuiThread(std::function<void()> fun);
// Frees the functions posted with postToGuiThread that never ran (their
// calls still queued when the application ended); a late call of one of
// them then does nothing. main calls it once the application is gone.
void discardUndeliveredGuiCalls();
// Runs fun on the render thread through the GL manager's task queue.
void postToGraphicsThread(std::function<void()> fun, bool wait = false);

// A callback that does nothing once context is destroyed. Called on the
// context's thread it runs at once; from another thread it is queued to the
// context's thread, so it never runs on an object that is being destroyed.
std::function<void()> makeGuardedCallback(QObject* context, std::function<void()> fun);
// A callback that runs fun once, on the count-th call (the first call when
// count <= 0); later calls never run it again and are logged.
std::function<void()> metaCallback(int count, const std::function<void()>& fun);
std::function<void()> metaCallback(int count, std::function<void()>&& fun, bool warnOnExtraCalls);
// Runs asynchronous steps one after another, then completion.
using SequentialStep = std::function<void(std::function<void()>)>;
void runSequentially(std::deque<SequentialStep> steps, std::function<void()> completion);
} // namespace OV2

class OV_Orvane : public QApplication
{
    Q_OBJECT
public:
    OV_Orvane(int& argc, char** argv);
    ~OV_Orvane() override;

    static OV_Orvane* instance();

    OV2::Settings& settings();
    void connectInternalSignals();
    // The main window's services; a file asked to open before the window
    // is handed over opens then.
    void setMainWindow(OV2::WindowServices* window);
    OV2::WindowServices* mainWindow() const { return m_mainWindow; }
    bool fileOpenRequested() const { return m_fileOpenRequested; }
    QString pendingOpenFile() const { return m_pendingOpenFile; }
    bool internalSignalsConnected() const { return m_internalSignalsConnected; }

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    void signalDoFunctionInternal(std::function<void()>* fun);
    void signalShowWarning(const QString& title, const QString& message);

protected:
    bool event(QEvent* event) override;

private slots:
    // Runs and frees a function queued for the GUI thread. Static: a call
    // still queued when the main window's teardown runs the event loop
    // inside the application object's destructor is delivered after this
    // object's own destructor has run.
    static void doFunction(std::function<void()>* fun);
    void showWarning(const QString& title, const QString& message);

private:
    void openPendingFile();

    QString m_pendingOpenFile;
    OV2::WindowServices* m_mainWindow = nullptr;
    std::unique_ptr<OV2::Settings> m_settings;
    bool m_fileOpenRequested = false;
    bool m_internalSignalsConnected = false;
};
