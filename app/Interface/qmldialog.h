#pragma once

// Hosts of the QML dialogs: a frameless QDialog around one QML root of type
// DialogBase (ui_qml/Components/DialogBase.qml), which may be closed only
// while it is closable (Escape, the title bar's close button and the root's
// closeRequested signal are refused otherwise), and the QML widget that finds
// the backend object its QML file declares.

#include <QDialog>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

#include <functional>

namespace OV2 {

// Makes the shared QML components reachable ("qrc:/ui_qml/Components/").
void initQmlDialogResources();

class QmlWidget : public QQuickWidget
{
    Q_OBJECT
public:
    // preload runs before the source is loaded (context properties).
    QmlWidget(const QUrl& source, QWidget* parent, const std::function<void(QQuickWidget*)>& preload = {});
    ~QmlWidget() override;
    // The first descendant of the root object with that object name.
    QObject* findObject(const QString& name) const;
};

template<class T>
class QmlWidgetWithBackend : public QmlWidget
{
public:
    QmlWidgetWithBackend(const QUrl& source, QWidget* parent, const std::function<void(QQuickWidget*)>& preload = {})
        : QmlWidget(source, parent, preload)
    {
        if (QObject* root = rootObject()) {
            m_backend = qobject_cast<T*>(root);
            if (!m_backend)
                m_backend = root->findChild<T*>(QString(), Qt::FindChildrenRecursively);
        }
    }
    T* backend() const { return m_backend; }

private:
    T* m_backend = nullptr;
};

class QmlDialog : public QDialog
{
    Q_OBJECT
public:
    // Takes the hosted widget (it becomes the dialog's child).
    QmlDialog(QmlWidget* hosted, QWidget* parent);
    QmlDialog(const QUrl& source, QWidget* parent);
    ~QmlDialog() override;

    QmlWidget* qmlWidget() const { return m_widget; }
    QObject* rootObject() const;
    void setClosable(bool closable);
    bool isClosable() const { return m_closable; }

public slots:
    // The root's closeRequested: closes while closable.
    void onCloseRequested();
    // Escape: closes while closable.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void host(QmlWidget* widget);

    QmlWidget* m_widget = nullptr;
    bool m_closable = true;
    bool m_closing = false;
};

template<class T>
class QmlDialogWithBackend : public QmlDialog
{
public:
    QmlDialogWithBackend(const QUrl& source, QWidget* parent)
        : QmlDialog(new QmlWidgetWithBackend<T>(source, nullptr), parent)
    {
    }
    T* backend() const
    {
        auto* widget = dynamic_cast<QmlWidgetWithBackend<T>*>(qmlWidget());
        return widget ? widget->backend() : nullptr;
    }
};

} // namespace OV2
