#include "src/core/glmanager.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace OV2 {

namespace {
std::atomic<bool> g_metaTypesRegistered{false};
} // namespace

GLManager::GLManager(QObject* parent) : QObject(parent)
{
    registerMetaTypes();
    m_taskQueue = std::make_unique<TaskQueue>(thread(), [this] { scheduleDrain(); });
}

GLManager::~GLManager()
{
    // Whatever is still queued runs now, on the owner thread.
    try {
        m_taskQueue->process(true);
    } catch (const std::exception& e) {
        qWarning().noquote() << "GLManager: a task threw during shutdown:" << e.what();
    } catch (...) {
        qWarning().noquote() << "GLManager: a task threw during shutdown";
    }
}

void GLManager::registerMetaTypes()
{
    if (g_metaTypesRegistered.load())
        return;
    // Each identifier is declared under its qualified name; registering the
    // same name again only confirms it as a typedef of that id.
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    qRegisterMetaType<MappingID>("OV2::MappingID");
    qRegisterMetaType<MappingGeoObjectID>("OV2::MappingGeoObjectID");
    qRegisterMetaType<GeoObjectID>("OV2::GeoObjectID");
    qRegisterMetaType<RessourceID>("OV2::RessourceID");
    qRegisterMetaType<SceneID>("OV2::SceneID");
    qRegisterMetaType<RenderGroupID>("OV2::RenderGroupID");
    qRegisterMetaType<SceneObjectID>("OV2::SceneObjectID");
    qRegisterMetaType<GLAppearanceID>("OV2::GLAppearanceID");
    qRegisterMetaType<OpaqueMediaID>("OV2::OpaqueMediaID");
    qRegisterMetaType<MediaID>("OV2::MediaID");
    qRegisterMetaType<HandleID>("OV2::HandleID");
    g_metaTypesRegistered.store(true);
}

bool GLManager::metaTypesRegistered()
{
    return g_metaTypesRegistered.load();
}

void GLManager::post(std::function<void()> task, bool wait)
{
    m_taskQueue->post(std::move(task), wait);
}

TaskQueue& GLManager::taskQueue()
{
    return *m_taskQueue;
}

// Called by the queue with its lock held: only posts an event.
void GLManager::scheduleDrain()
{
    if (m_drainPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void GLManager::drain()
{
    m_drainPending.store(false);
    try {
        m_taskQueue->process(false);
    } catch (const std::exception& e) {
        // An exception must not cross the event loop; the tasks behind the
        // failed one stay queued and run in the next drain.
        qWarning().noquote() << "GLManager: a task threw:" << e.what();
    } catch (...) {
        qWarning().noquote() << "GLManager: a task threw";
    }
    // Tasks left by the per-call limit (or behind a throwing task) get no new
    // notify from the queue.
    if (m_taskQueue->pendingCount() > 0)
        scheduleDrain();
}

} // namespace OV2
