#pragma once

// Creates, owns and finally destroys the singleton controllers, and runs
// code once a given controller reports its initialisation.

#include "src/core/base/singletoncontroller.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace OV2 {

class ControllersFabric : public SingletonController<ControllersFabric>
{
    Q_OBJECT
public:
    ControllersFabric();
    ~ControllersFabric() override;

    // Builds a T and keeps it. T's constructor may create further
    // controllers; they stand in the list before T, so they outlive it.
    template<class T, class... Args>
    T* create(Args&&... args)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto controller = std::make_unique<T>(std::forward<Args>(args)...);
        T* created = controller.get();
        m_controllers.push_back(std::move(controller));
        const std::type_index type(typeid(T));
        if (created->isInitialized())
            emit controllerInitialized(type);
        else
            connect(created, &AbstractSingletonController::initialized, this,
                    [this, type] { emit controllerInitialized(type); });
        return created;
    }

    // Runs f at once when a T exists and is initialised, else once when T
    // reports its initialisation; that later run is on the fabric's thread.
    template<class T>
    void callWhenInitialized(std::function<void()> f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (SingletonController<T>::exists() && SingletonController<T>::instance()->isInitialized()) {
            f();
            return;
        }
        waitForInitialization(std::type_index(typeid(T)), std::move(f));
    }

    // Hands a controller over before shutdown (for callers that must delete
    // it at a moment of their own); null when the fabric does not own a T.
    template<class T>
    std::unique_ptr<T> take()
    {
        std::unique_ptr<AbstractSingletonController> owned = takeOwned(typeid(T));
        return std::unique_ptr<T>(static_cast<T*>(owned.release()));
    }

    // Deletes the T now; false when the fabric does not own one.
    template<class T>
    bool destroy()
    {
        return take<T>() != nullptr;
    }

    // Deletes the controllers still owned, last created first.
    void destroyControllers();

    int controllerCount() const;

signals:
    void controllerInitialized(std::type_index controllerTypeIndex);

private:
    void waitForInitialization(std::type_index type, std::function<void()> f);
    std::unique_ptr<AbstractSingletonController> takeOwned(const std::type_info& type);

    std::vector<std::unique_ptr<AbstractSingletonController>> m_controllers;
    mutable std::recursive_mutex m_mutex;
};

} // namespace OV2

// The application's fabric, created by the start-up routine; deleted at exit
// when still held. Controllers reach the fabric through its instance().
extern std::unique_ptr<OV2::ControllersFabric> controllersFabricInstance;
