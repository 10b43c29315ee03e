#include "app/Help/ov_orvane.h"

#include "app/guidrawingturns.h"
#include "app/globalaccessors.h"
#include "app/settings.h"
#include "src/core/base/ovcheck.h"

#include "app/windowservices.h"
#include "src/core/glmanager.h"
#include "src/core/glworker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>
#include <unordered_set>

// The maker's web domain and support page; the build may override both.
#ifndef ORVANE_ORGANIZATION_DOMAIN
#define ORVANE_ORGANIZATION_DOMAIN "norvik.example"
#endif
#ifndef ORVANE_SUPPORT_URL
#define ORVANE_SUPPORT_URL "https://norvik.example/support"
#endif

namespace OV2 {

QString productName()
{
    return QStringLiteral("Orvane");
}

QString projectFileExtension()
{
    return QStringLiteral(".ov");
}

QString defaultTexturePath()
{
    return QStringLiteral(":/icones/misc/texture3_Orvane_1920x1080.jpg");
}

QString versionString()
{
    return QStringLiteral("2.12.8");
}

QString applicationFolderPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Before the application object exists the kernel still knows the binary.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty())
        return QString();
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

QString formatLink(const QString& target, const QString& text, const QColor& color)
{
    return QStringLiteral("<a href=\"") + target.toHtmlEscaped()
           + QStringLiteral("\"><span style=\"text-decoration: underline; color:") + color.name(QColor::HexRgb)
           + QStringLiteral(";\">") + text + QStringLiteral("</span></a>");
}

QString supportRequestText()
{
    const QColor accent(QStringLiteral("#ffb11b"));
    return QStringLiteral("We apologize for the inconvenience.<br />Please contact the ")
           + formatLink(QStringLiteral(ORVANE_SUPPORT_URL), QStringLiteral("support"), accent)
           + QStringLiteral(" with your ")
           + formatLink(QStringLiteral("orvaneLogFolder"), QStringLiteral("Log folder"), accent)
           + QStringLiteral(" attached and we will work on the issue as soon as possible.");
}

namespace {

// The functions posted to the GUI thread that have not run yet. A call still
// queued when the application is gone never runs: its function is freed by
// discardUndeliveredGuiCalls instead. The lock is a leaf.
std::mutex& pendingCallsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<std::function<void()>*>& pendingCalls()
{
    static auto* calls = new std::unordered_set<std::function<void()>*>;
    return *calls;
}

// The function when it is still pending, now the caller's; null when it was
// discarded (its queued call arrives late).
std::unique_ptr<std::function<void()>> takePendingCall(std::function<void()>* fun)
{
    std::lock_guard<std::mutex> lock(pendingCallsMutex());
    if (pendingCalls().erase(fun) == 0)
        return nullptr;
    return std::unique_ptr<std::function<void()>>(fun);
}

} // namespace

void discardUndeliveredGuiCalls()
{
    std::unordered_set<std::function<void()>*> left;
    {
        std::lock_guard<std::mutex> lock(pendingCallsMutex());
        left.swap(pendingCalls());
    }
    // Freed outside the lock: what they hold may post again.
    for (std::function<void()>* fun : left)
        delete fun;
}

void postToGuiThread(std::function<void()> fun)
{
    OV_Orvane* app = OV_Orvane::instance();
    if (app && app->internalSignalsConnected()) {
        auto* call = new std::function<void()>(std::move(fun));
        {
            std::lock_guard<std::mutex> lock(pendingCallsMutex());
            pendingCalls().insert(call);
        }
        emit app->signalDoFunctionInternal(call);
        return;
    }
    // Before the application's own call is connected (early start-up, a
    // window made without the application) a queued call on the application
    // object does the same: a reply is never dropped.
    QCoreApplication* core = QCoreApplication::instance();
    if (!ov_verify(core != nullptr, OV_CHECK_MSG("app/Help/ov_orvane", "postToGuiThread called without an application")))
        return;
    QMetaObject::invokeMethod(core, std::move(fun), Qt::QueuedConnection);
}

void postToGraphicsThread(std::function<void()> fun, bool wait)
{
    // Same road as glManager(), but a late post (the window already gone at
    // shutdown) is reported instead of ending the program.
    OV2::WindowServices* window = OV2::WindowServices::existing();
    GLManager* manager = window ? window->glManager() : nullptr;
    if (!ov_verify(manager != nullptr, OV_CHECK_MSG("app/Help/ov_orvane", "No GL manager to post to")))
        return;
    manager->post(std::move(fun), wait);
}

namespace {

// Shared by every copy of one guarded callback. The destroyed handler and
// the callback take the same mutex, so the context cannot finish dying
// between the check and the hand-off.
struct GuardState
{
    std::mutex mutex;
    bool destroyed = false;
    QObject* context = nullptr;
    QMetaObject::Connection connection;

    ~GuardState() { QObject::disconnect(connection); }
};

} // namespace

std::function<void()> makeGuardedCallback(QObject* context, std::function<void()> fun)
{
    auto state = std::make_shared<GuardState>();
    state->context = context;
    if (!context) {
        state->destroyed = true;
    } else {
        std::weak_ptr<GuardState> weak = state;
        state->connection = QObject::connect(context, &QObject::destroyed, [weak] {
            if (auto alive = weak.lock()) {
                std::lock_guard<std::mutex> lock(alive->mutex);
                alive->destroyed = true;
            }
        });
    }

    return [state, fun = std::move(fun)] {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (state->destroyed)
            return;
        QObject* context = state->context;
        if (context->thread() == QThread::currentThread()) {
            // Same thread: nobody else may destroy the context meanwhile.
            lock.unlock();
            fun();
            return;
        }
        // Another thread: run it where the context lives. Qt drops the call
        // if the context is deleted before it is delivered.
        QMetaObject::invokeMethod(context, fun, Qt::QueuedConnection);
    };
}

namespace {

struct CountState
{
    explicit CountState(int count, std::function<void()> fun, bool warn)
        : remaining(count), fun(std::move(fun)), warnOnExtraCalls(warn)
    {
    }
    std::atomic<int> remaining;
    std::atomic<bool> fired{false};
    std::function<void()> fun;
    bool warnOnExtraCalls = true;
};

std::function<void()> makeCounted(std::shared_ptr<CountState> state)
{
    return [state] {
        // Hold our own reference: fun may release the last copy of this callback.
        std::shared_ptr<CountState> self = state;
        if (!self->fired.load()) {
            const int left = self->remaining.fetch_sub(1) - 1;
            if (left > 0)
                return;
            if (!self->fired.exchange(true)) {
                std::function<void()> fun = std::move(self->fun);
                self->fun = nullptr;
                fun();
                return;
            }
        }
        if (self->warnOnExtraCalls)
            qWarning() << "metaCallback triggered more than once!";
    };
}

} // namespace

std::function<void()> metaCallback(int count, const std::function<void()>& fun)
{
    return makeCounted(std::make_shared<CountState>(count, fun, true));
}

std::function<void()> metaCallback(int count, std::function<void()>&& fun, bool warnOnExtraCalls)
{
    return makeCounted(std::make_shared<CountState>(count, std::move(fun), warnOnExtraCalls));
}

void runSequentially(std::deque<SequentialStep> steps, std::function<void()> completion)
{
    if (steps.empty()) {
        completion();
        return;
    }
    SequentialStep step = std::move(steps.front());
    steps.pop_front();
    auto rest = std::make_shared<std::deque<SequentialStep>>(std::move(steps));
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    step([rest, done] { runSequentially(std::move(*rest), *done); });
}

} // namespace OV2

// The font is compiled into a static library, whose resources must be
// registered by hand before they can be read.
static void initFontResource()
{
    Q_INIT_RESOURCE(fonts);
}

OV_Orvane::OV_Orvane(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Norvik"));
    setOrganizationDomain(QStringLiteral(ORVANE_ORGANIZATION_DOMAIN));
    setApplicationName(OV2::productName());
    setApplicationVersion(OV2::versionString());
    initFontResource();
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/police/roboto.ttf")) < 0)
        qWarning().noquote() << "Could not load the application font :/police/roboto.ttf";
    m_settings = std::make_unique<OV2::Settings>();
    OV2::installCurrentSettings(m_settings.get());
}

OV_Orvane::~OV_Orvane()
{
    qDebug() << "~OV_Orvane()";
    OV2::installCurrentSettings(nullptr);
    m_settings.reset();
}

OV_Orvane* OV_Orvane::instance()
{
    return qobject_cast<OV_Orvane*>(QCoreApplication::instance());
}

OV2::Settings& OV_Orvane::settings()
{
    return *m_settings;
}

void OV_Orvane::connectInternalSignals()
{
    if (m_internalSignalsConnected)
        return;
    const Qt::ConnectionType callType = m_settings->singleThreaded() ? Qt::QueuedConnection : Qt::AutoConnection;
    connect(this, &OV_Orvane::signalDoFunctionInternal, this, &OV_Orvane::doFunction, callType);
    // Blocking queued from other threads; shown at once on the GUI thread,
    // where a blocking queued call would wait for itself.
    connect(
        this, &OV_Orvane::signalShowWarning, this,
        [this](const QString& title, const QString& message) {
            if (QThread::currentThread() == thread())
                showWarning(title, message);
            else
                QMetaObject::invokeMethod(
                    this, [this, title, message] { showWarning(title, message); }, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
    m_internalSignalsConnected = true;
}

void OV_Orvane::doFunction(std::function<void()>* fun)
{
    if (!ov_verify(fun != nullptr, OV_CHECK_MSG("app/Help/ov_orvane", "GUI-thread call without a function")))
        return;
    // The slot owns the holder, also when the function throws; a call whose
    // function was discarded meanwhile does nothing.
    const std::unique_ptr<std::function<void()>> holder = OV2::takePendingCall(fun);
    if (holder)
        (*holder)();
}

void OV_Orvane::showWarning(const QString& title, const QString& message)
{
    // The known window, not WindowServices::instance(): a warning may come
    // before the main window exists.
    QMessageBox::warning(m_mainWindow ? m_mainWindow->widget() : nullptr, title, message, QMessageBox::Ok, QMessageBox::NoButton);
}

bool OV_Orvane::notify(QObject* receiver, QEvent* event)
{
    try {
        switch (OV2::guiDrawingTurn(receiver, event)) {
        case OV2::GuiDrawingTurn::Later:
            return true;
        case OV2::GuiDrawingTurn::DeliverDrawing: {
            const OV2::GLWorker::GuiDrawing drawing;
            return QApplication::notify(receiver, event);
        }
        case OV2::GuiDrawingTurn::Deliver:
            break;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        ov_verify(false, OV_CHECK_MSG("app/Help/ov_orvane",
                                      "Exception raised : " + QString::fromLocal8Bit(exception.what())));
        return false;
    }
}

bool OV_Orvane::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);

    // An empty request must not wipe one that is still waiting.
    const QString file = static_cast<QFileOpenEvent*>(event)->file();
    if (file.isEmpty())
        return QApplication::event(event);
    m_pendingOpenFile = file;

    m_fileOpenRequested = true;
    if (!m_mainWindow)
        return true; // opened by setMainWindow
    openPendingFile();
    return true;
}

void OV_Orvane::setMainWindow(OV2::WindowServices* window)
{
    m_mainWindow = window;
    if (m_mainWindow && !m_pendingOpenFile.isEmpty())
        openPendingFile();
}

void OV_Orvane::openPendingFile()
{
    const QString path = m_pendingOpenFile;
    m_pendingOpenFile.clear();
    m_mainWindow->closeHomePage();
    // Unsaved work is not dropped without the operator's word.
    m_mainWindow->openProjectFile(path);
}
