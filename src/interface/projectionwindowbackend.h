#pragma once

// A projection backend that is a window: the window operations the
// projection window needs, and the hook through which its owner sees every
// event first.

#include "src/interface/projectionbackend.h"

#include <QRect>
#include <Qt>

#include <functional>

class QEvent;
class QScreen;

namespace OV2 {

class ProjectionWindowBase;

class ProjectionWindowBackend : public ProjectionBackend
{
public:
    using EventHook = std::function<bool(QEvent*)>;

    explicit ProjectionWindowBackend(ProjectionWindowBase* owner) : m_owner(owner) {}
    ~ProjectionWindowBackend() override = default;

    // The owner's fullscreen flag.
    bool isOwnerFullscreen() const;
    ProjectionWindowBase* owner() const { return m_owner; }
    void setEventHook(EventHook hook) { m_eventHook = std::move(hook); }

    bool cannotRender() override { return !isExposed(); }

    virtual void showFullScreen() = 0;
    virtual int x() const = 0;
    virtual int y() const = 0;
    virtual QRect geometry() const = 0;
    virtual Qt::WindowStates windowState() const = 0;
    virtual QScreen* screen() const = 0;
    virtual bool isExposed() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The window's own handling of an event (not the hook).
    virtual bool windowEvent(QEvent* event) = 0;
    virtual void setGeometry(QRect geometry) = 0;
    virtual void setScreen(QScreen* screen) = 0;
    virtual void setFlag(Qt::WindowType flag, bool on) = 0;

protected:
    // The event hook when one is set; false otherwise.
    bool runEventHook(QEvent* event) { return m_eventHook ? m_eventHook(event) : false; }

    ProjectionWindowBase* m_owner = nullptr;
    EventHook m_eventHook;
};

} // namespace OV2
