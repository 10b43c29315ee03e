#pragma once

// What every scene of groups has: the list of its groups, which it owns,
// front to back (index 0 is drawn in front). The groups go, newest first,
// when the scene does.

#include "app/Groups/abstractgroup.h"

#include <QObject>

#include <memory>
#include <vector>

namespace OV2 {

class AbstractScene
{
public:
    AbstractScene() = default;
    virtual ~AbstractScene();
    AbstractScene(const AbstractScene&) = delete;
    AbstractScene& operator=(const AbstractScene&) = delete;

    const std::vector<std::unique_ptr<AbstractGroup>>& groups() const { return m_groups; }

protected:
    std::vector<std::unique_ptr<AbstractGroup>> m_groups;
};

} // namespace OV2

Q_DECLARE_INTERFACE(OV2::AbstractScene, "org.orvane.AbstractScene")
