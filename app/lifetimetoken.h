#pragma once

// A token that expires when the object holding it is destroyed: what may
// outlive the object (an undo step, a queued completion) keeps the weak
// pointer and checks it before it reaches the object again.

#include <memory>

namespace OV2 {

class LifetimeToken
{
public:
    // Expires when the holder is destroyed.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

protected:
    LifetimeToken() = default;
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;
    ~LifetimeToken() = default;

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

} // namespace OV2
