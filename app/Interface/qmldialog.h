#pragma once

// Native hosts of the program's QML dialogs. A QmlWidgetWithBackend loads a
// QML file whose root declares its backend object and finds that object by
// type among the root's descendants; a QmlDialog is a frameless dialog around
// one such view, whose root (a DialogBase) asks to close with closeRequested.

#include <QDialog>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

#include <functional>


namespace OV2 {

// Loads source (after preLoad, which may set context properties) and keeps
// the first T among the root object's descendants.
class QmlWidgetBase : public QQuickWidget
{
    Q_OBJECT
public:
    QmlWidgetBase(QWidget* parent);
    void load(const QUrl& source, const std::function<void(QQuickWidget&)>& preLoad);
    QQuickItem* root() const { return rootObject(); }
};

template<class T>
class QmlWidgetWithBackend : public QmlWidgetBase
{
public:
    QmlWidgetWithBackend(const QUrl& source, QWidget* parent,
                         const std::function<void(QQuickWidget&)>& preLoad = {})
        : QmlWidgetBase(parent)
    {
        load(source, preLoad);
        if (QQuickItem* r = root())
            m_backend = r->findChild<T*>(QString(), Qt::FindChildrenRecursively);
    }
    T* backend() const { return m_backend.data(); }

private:
    QPointer<T> m_backend;
};

class QmlDialog : public QDialog
{
    Q_OBJECT
public:
    QmlDialog(QWidget* parent);
    // Escape and the view's closeRequested close the dialog only while it
    // is closable.
    void setClosable(bool closable) { m_closable = closable; }
    bool isClosable() const { return m_closable; }
    QQuickWidget* view() const { return m_view; }

    void reject() override;
    // Closes the window; a dialog that must tidy up first does it here.
    virtual void closeDialog();

signals:
    // After a close the document asked for (never after Escape).
    void closed();
    void hidden();

protected:
    // Takes the view in; a root based on DialogBase asks through its
    // closeRequested and mouseMoved signals.
    void host(QmlWidgetBase* view);
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

protected slots:
    void onCloseRequested();

public slots:
    // The title bar dragged by (deltaX, deltaY): each truncated toward zero.
    void onMouseMoved(qreal deltaX, qreal deltaY);

private:
    QmlWidgetBase* m_view = nullptr;
    bool m_closable = true;
};

template<class T>
class QmlDialogWithBackend : public QmlDialog
{
public:
    QmlDialogWithBackend(const QUrl& source, QWidget* parent) : QmlDialog(parent)
    {
        m_widget = new QmlWidgetWithBackend<T>(source, this);
        host(m_widget);
    }
    QmlWidgetWithBackend<T>* widget() const { return m_widget; }
    T* backend() const { return m_widget->backend(); }

private:
    QmlWidgetWithBackend<T>* m_widget = nullptr;
};

} // namespace OV2
