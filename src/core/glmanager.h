#pragma once

// Facade through which the rest of the program reaches the render
// side. For now it owns the task queue and runs it on the thread that created
// the manager (the GUI thread); the render thread takes the queue over later.

#include "src/core/ids.h"
#include "src/core/taskqueue.h"

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<void()>)

namespace OV2 {

class GLManager : public QObject
{
    Q_OBJECT

public:
    explicit GLManager(QObject* parent = nullptr);
    ~GLManager() override;

    // Registers the identifier types and the plain callable as Qt metatypes,
    // once per process. Called by the constructor as well.
    static void registerMetaTypes();
    static bool metaTypesRegistered();

    // Runs the task on the render side: at once on the owner thread,
    // otherwise queued; with wait the caller blocks until it has run.
    void post(std::function<void()> task, bool wait);

    TaskQueue& taskQueue();

private:
    void scheduleDrain();
    void drain();

    std::unique_ptr<TaskQueue> m_taskQueue;
    std::atomic<bool> m_drainPending{false};
};

} // namespace OV2
