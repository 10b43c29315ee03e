#pragma once

// Native hosts of the program's QML views. A QmlWidget loads one document
// with the program's import paths, on the one engine every view shares while
// any exists (types, compiled documents and singletons are made once), when
// it is built or, for a view hidden until asked for, at its first show; a
// QmlWidgetWithBackend also holds the
// native object the document uses, handed to a root property or found among
// the root's descendants; a QmlDialog is a frameless, translucent dialog
// around one such view, whose root (a DialogBase) draws the whole window and
// asks to close, move or resize it.

#include "src/core/base/memoryaccount.h"

#include <QDialog>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>


namespace OV2 {

class QmlWidget : public QQuickWidget
{
    Q_OBJECT
public:
    // Called once, after the import paths are set and before the document
    // loads: image providers, size policies.
    using BeforeLoad = std::function<void(QmlWidget*)>;
    // When the document is built: with the view, or at its first show (a
    // view hidden until asked for holds no document, no types compiled for
    // it and no memory account before then).
    enum class Load { Now, AtFirstShow };

    QmlWidget(const QString& source, QWidget* parent, const BeforeLoad& beforeLoad, Load load = Load::Now);
    QmlWidget(const QUrl& source, QWidget* parent, const BeforeLoad& beforeLoad, Load load = Load::Now);
    // The document's objects go while the shared engine is still there; the
    // last view takes the engine with it.
    ~QmlWidget() override;
    QQuickItem* root() const { return rootObject(); }
    // Whether the document was built (it may still have failed: errors()).
    bool isLoaded() const { return m_loaded; }

protected:
    // After a document built at the view's first show, before that show
    // draws it: a view that hands the root its objects does it here.
    virtual void documentLoadedAtShow() {}
    // A hidden view keeps no frame buffer and draws no frame: its size goes
    // to the root item only. Its first show makes the context and the frame
    // buffer and draws once (the view's own resize would draw, then its
    // show draw again, and the layout the show's frame does would draw it a
    // second time); a size changed while it was hidden comes with the next
    // show.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Builds the document, once.
    void load();
    // Lets the frame a hidden view has pending go undrawn: its next show
    // draws the document as it is then (called where the view is built and
    // where it is resized while hidden, as a window's first show does).
    void dropFrameWhileHidden();
    // Lets the frame the view has pending go undrawn, shown or not.
    void dropPendingFrame();
    // The heap the view's document was built on and the frame buffer the
    // view draws into, at the view's size.
    void account();
    // Whether the view draws with Qt Quick's software adaptation.
    bool drawsInSoftware() const;

    QUrl m_source;
    BeforeLoad m_beforeLoad;
    // Made with the document: a view with none holds nothing to report.
    std::unique_ptr<MemoryAccount> m_account;
    std::int64_t m_documentBytes = 0;
    bool m_loaded = false;
    bool m_resizeHeld = false;
    bool m_shownOnce = false;
    // While the show draws its frame.
    bool m_drawingShowFrame = false;
};

namespace detail {
// Sets the root's property name to backend; warns when the root has no such
// property.
void setBackendProperty(QmlWidget& widget, const QString& name, const QVariant& backend);
} // namespace detail

template<class T>
class QmlWidgetWithBackend : public QmlWidget
{
public:
    // Property form: backend goes to the root's property propertyName (none
    // when the name is empty); the widget never owns it.
    QmlWidgetWithBackend(const QUrl& source, T* backend, const QString& propertyName, QWidget* parent,
                         const BeforeLoad& beforeLoad)
        : QmlWidget(source, parent, [beforeLoad](QmlWidget* widget) {
              if (beforeLoad)
                  beforeLoad(widget);
          }),
          m_backend(backend), m_backendPropertyName(propertyName)
    {
        if (!propertyName.isEmpty())
            detail::setBackendProperty(*this, propertyName, QVariant::fromValue(backend));
    }

    // Search form: the document creates its backend; the first T among the
    // root's descendants is kept.
    QmlWidgetWithBackend(const QUrl& source, QWidget* parent, const BeforeLoad& beforeLoad = [](QmlWidget*) {})
        : QmlWidget(source, parent, beforeLoad)
    {
        if (QQuickItem* r = root())
            m_backend = r->findChild<T*>(QString(), Qt::FindChildrenRecursively);
    }

    T* backend() const { return m_backend.data(); }
    QString backendPropertyName() const { return m_backendPropertyName; }

private:
    QPointer<T> m_backend;
    QString m_backendPropertyName;
};

class QmlDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds its own view on source.
    QmlDialog(const QUrl& source, QWidget* parent);
    // Hosts a view the caller built (one with a backend or a hook); the
    // dialog takes it as its child.
    QmlDialog(QmlWidget* widget, QWidget* parent);

    QmlWidget* qmlWidget() const { return m_view; }
    QQuickWidget* view() const { return m_view; }

    // Escape and the view's closeRequested close the dialog only while it
    // is closable.
    void setClosable(bool closable) { m_closable = closable; }
    bool isClosable() const { return m_closable; }
    // Each show moves the dialog to the centre of its screen.
    void setCenteredOnShow(bool centered) { m_centeredOnShow = centered; }

    void reject() override;
    // Closes the window; a dialog that must tidy up first does it here.
    virtual void closeDialog();

signals:
    // After a close the document asked for (never after Escape).
    void closed();
    void hidden();

protected:
    // A dialog built before its view: the view comes with host.
    explicit QmlDialog(QWidget* parent);
    // Takes the view in; a root based on DialogBase is listened to through
    // its closeRequested, mouseMoved and resizeRequested signals.
    void host(QmlWidget* view);
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Keys typed into the view while no item of the document has the focus
    // are the dialog's: the view would take them and do nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void onCloseRequested();

private slots:
    // The title bar dragged by (deltaX, deltaY): each truncated toward zero.
    void onMouseMoved(qreal deltaX, qreal deltaY);
    // The document's expand button: the new size keeps the dialog's centre,
    // never above or left of its screen. Before the first show the size
    // waits and is applied at every show.
    void onResizeRequested(int width, int height);

private:
    void resizeKeepingCentre(const QSize& size);
    void fitToRoot();

    QmlWidget* m_view = nullptr;
    bool m_closable = true;
    bool m_centeredOnShow = false;
    bool m_shownOnce = false;
    QSize m_pendingSize;
};

template<class T>
class QmlDialogWithBackend : public QmlDialog
{
public:
    // The search form of the view: the document declares its T.
    QmlDialogWithBackend(const QUrl& source, QWidget* parent)
        : QmlDialog(new QmlWidgetWithBackend<T>(source, nullptr), parent)
    {
    }
    QmlDialogWithBackend(QmlWidgetWithBackend<T>* widget, QWidget* parent) : QmlDialog(widget, parent) {}

    QmlWidgetWithBackend<T>* widget() const { return static_cast<QmlWidgetWithBackend<T>*>(qmlWidget()); }
    T* backend() const { return widget()->backend(); }
};

} // namespace OV2
