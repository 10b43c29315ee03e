#include "app/Interface/qmldialog.h"

#include "app/qmlregistration.h"

#include <QCloseEvent>
#include <QColor>
#include <QDebug>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVBoxLayout>

static void initQmlDialogResourcesOnce()
{
    Q_INIT_RESOURCE(qmlcomponents);
}

namespace OV2 {

void initQmlDialogResources()
{
    static const bool done = (initQmlDialogResourcesOnce(), true);
    (void)done;
}

QmlWidget::QmlWidget(const QUrl& source, QWidget* parent, const std::function<void(QQuickWidget*)>& preload)
    : QQuickWidget(parent)
{
    initQmlDialogResources();
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    // The dialog frame's colour behind its rounded corners.
    setClearColor(QColor(QStringLiteral("#2c2c2c")));
    if (preload)
        preload(this);
    setSource(source);
    if (!errors().isEmpty())
        qWarning() << "QML view" << source.toString() << ":" << errors();
}

QmlWidget::~QmlWidget() = default;

QObject* QmlWidget::findObject(const QString& name) const
{
    QObject* root = rootObject();
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject*>(name, Qt::FindChildrenRecursively);
}

QmlDialog::QmlDialog(QmlWidget* hosted, QWidget* parent) : QDialog(parent)
{
    host(hosted);
}

QmlDialog::QmlDialog(const QUrl& source, QWidget* parent) : QDialog(parent)
{
    host(new QmlWidget(source, nullptr));
}

QmlDialog::~QmlDialog() = default;

void QmlDialog::host(QmlWidget* widget)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_widget = widget;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    if (QQuickItem* root = widget->rootObject()) {
        setFixedSize(int(root->width()), int(root->height()));
        setWindowTitle(root->property("title").toString());
        if (root->metaObject()->indexOfSignal("closeRequested()") >= 0)
            connect(root, SIGNAL(closeRequested()), this, SLOT(onCloseRequested()));
    }
}

QObject* QmlDialog::rootObject() const
{
    return m_widget ? m_widget->rootObject() : nullptr;
}

void QmlDialog::setClosable(bool closable)
{
    m_closable = closable;
    if (QObject* root = rootObject())
        root->setProperty("closable", closable);
}

void QmlDialog::onCloseRequested()
{
    if (m_closable)
        close();
}

void QmlDialog::reject()
{
    // Escape.
    if (m_closable)
        QDialog::reject();
}

void QmlDialog::closeEvent(QCloseEvent* event)
{
    if (!m_closable) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace OV2
