#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace OV2 {

// A window of a parent (a dialog of the main window) that joins its parent at
// its own first show. A widget's first show polishes every widget below it,
// hidden windows included, and a dialog's style sheet takes milliseconds to
// resolve for all its widgets: held apart until then, a dialog that may never
// be opened costs its parent's first show nothing. Given its parent before
// the show goes on, it is polished, styled, placed on its parent and kept
// above it exactly as a dialog made with that parent.
//
// Not for a window that holds a GL or Qt Quick view: Qt marks the parent it
// joins late as composing such views, and the parent's other widgets (the
// canvas) then go black.
//
// Each widget also asks to be polished at the next turn of the event loop
// (a posted polish request, made with the widget): the held window drops its
// own and its widgets' requests, as its show polishes them all.
//
// Until then it is owned by a keeper, a plain child object of the parent made
// in its place: the parent's teardown deletes the window when it would have
// deleted it as a child, shown or not.
template <class Window>
class ParentAtFirstShow : public Window
{
public:
    template <class... Args>
    explicit ParentAtFirstShow(QWidget* parent, Args&&... args)
        : Window(nullptr, std::forward<Args>(args)...), m_heldParent(parent)
    {
        if (parent)
            new Keeper(parent, this);
    }

    // The parent it joins at its first show.
    QWidget* heldParent() const { return m_heldParent; }

    void setVisible(bool visible) override
    {
        if (visible && m_heldParent && !this->parentWidget())
            this->setParent(m_heldParent, this->windowFlags());
        Window::setVisible(visible);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::PolishRequest && m_heldParent && !this->parentWidget()) {
            const QList<QWidget*> widgets = this->template findChildren<QWidget*>();
            for (QWidget* widget : widgets)
                QCoreApplication::removePostedEvents(widget, QEvent::PolishRequest);
            return true;
        }
        return Window::event(event);
    }

private:
    class Keeper : public QObject
    {
    public:
        Keeper(QObject* parent, QWidget* window) : QObject(parent), m_window(window) {}
        ~Keeper() override { delete m_window.data(); }

    private:
        QPointer<QWidget> m_window;
    };

    QPointer<QWidget> m_heldParent;
};

} // namespace OV2
