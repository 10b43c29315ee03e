#include "app/controllersfabric.h"

#include <typeinfo>

std::unique_ptr<OV2::ControllersFabric> controllersFabricInstance;

namespace OV2 {

ControllersFabric::ControllersFabric()
{
    markAsInitialized();
}

ControllersFabric::~ControllersFabric()
{
    destroyControllers();
}

void ControllersFabric::destroyControllers()
{
    // Each controller leaves the list before it is deleted, so a destructor
    // that takes another controller out of the fabric meets a sound list.
    for (;;) {
        std::unique_ptr<AbstractSingletonController> last;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_controllers.empty())
                return;
            last = std::move(m_controllers.back());
            m_controllers.pop_back();
        }
        last.reset();
    }
}

int ControllersFabric::controllerCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<int>(m_controllers.size());
}

std::unique_ptr<AbstractSingletonController> ControllersFabric::takeOwned(const std::type_info& type)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
        const AbstractSingletonController* controller = it->get();
        if (controller && typeid(*controller) == type) {
            std::unique_ptr<AbstractSingletonController> owned = std::move(*it);
            m_controllers.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void ControllersFabric::waitForInitialization(std::type_index type, std::function<void()> f)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto pending = std::make_shared<std::function<void()>>(std::move(f));
    // The signal is always emitted on the fabric's thread; with the fabric as
    // context the call is direct (its argument type cannot be queued).
    *connection = connect(this, &ControllersFabric::controllerInitialized, this,
                          [connection, pending, type](std::type_index initialized) {
                              if (initialized != type || !*pending)
                                  return;
                              std::function<void()> run = std::move(*pending);
                              *pending = nullptr;
                              QObject::disconnect(*connection);
                              run();
                          });
}

} // namespace OV2
