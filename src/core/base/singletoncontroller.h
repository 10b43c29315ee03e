#pragma once

// Base of every controller that exists once in the program.

#include "src/core/base/ovcheck.h"

#include <QObject>

#include <type_traits>

namespace OV2 {

class AbstractSingletonController : public QObject
{
    Q_OBJECT
public:
    AbstractSingletonController();
    ~AbstractSingletonController() override;

    // The first call sets the initialised state and emits initialized; later
    // calls only warn.
    void markAsInitialized();
    bool isInitialized() const { return m_initialized; }

signals:
    void initialized();

private:
    bool m_initialized = false;
};

template<class T>
class SingletonController : public AbstractSingletonController
{
public:
    SingletonController()
    {
        ov_assert(s_instance == nullptr,
                  OV_CHECK_MSG("src/core/base/singletoncontroller", QStringLiteral("Controller has already been created")));
        // T is still being built here: keep the base, instance() converts.
        s_instance = this;
    }

    ~SingletonController() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    static T* instance()
    {
        static_assert(std::is_base_of<SingletonController<T>, T>::value, "T must derive from SingletonController<T>");
        ov_assert(s_instance != nullptr,
                  OV_CHECK_MSG("src/core/base/singletoncontroller", QStringLiteral("Controller has not been created yet")));
        return static_cast<T*>(s_instance);
    }

    // Whether a T exists now; never fails.
    static bool exists() { return s_instance != nullptr; }

private:
    static inline AbstractSingletonController* s_instance = nullptr;
};

} // namespace OV2
