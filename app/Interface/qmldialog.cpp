#include "app/Interface/qmldialog.h"

#include <QDebug>
#include <QQmlEngine>
#include <QVBoxLayout>

static void initQmlComponentResources()
{
    Q_INIT_RESOURCE(qmlcomponents);
}

namespace OV2 {

QmlWidgetBase::QmlWidgetBase(QWidget* parent) : QQuickWidget(parent)
{
    initQmlComponentResources();
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    setClearColor(QColor(QStringLiteral("#2c2c2c")));
}

void QmlWidgetBase::load(const QUrl& source, const std::function<void(QQuickWidget&)>& preLoad)
{
    if (preLoad)
        preLoad(*this);
    setSource(source);
    if (!errors().isEmpty())
        qWarning() << "QML view" << source.toString() << errors();
}

QmlDialog::QmlDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void QmlDialog::host(QmlWidgetBase* view)
{
    m_view = view;
    layout()->addWidget(view);
    if (QQuickItem* root = view->root()) {
        if (root->metaObject()->indexOfSignal("closeRequested()") >= 0)
            connect(root, SIGNAL(closeRequested()), this, SLOT(onCloseRequested()));
        // The window follows the root's size: a document may change it
        // with its content.
        const auto fit = [this, root] {
            m_view->setFixedSize(qRound(root->width()), qRound(root->height()));
            layout()->activate();
            adjustSize();
        };
        connect(root, &QQuickItem::widthChanged, this, fit);
        connect(root, &QQuickItem::heightChanged, this, fit);
        fit();
    }
}

void QmlDialog::onCloseRequested()
{
    if (m_closable)
        close();
}

void QmlDialog::reject()
{
    if (m_closable)
        QDialog::reject();
}

} // namespace OV2
