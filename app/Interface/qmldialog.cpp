/*
 * Hosts QML documents in native widgets: one class loads a document into a QQuickWidget, the other
 * wraps such a view in a frameless dialog that the document sizes and moves. A dialog takes its
 * view through host(), which connects the root's signals, so the document must be loaded before
 * that. Closing the window leads to reject(), because QDialog's close event calls it, and there
 * the closable flag decides.
 */
#include "app/Interface/qmldialog.h"

#include <QDebug>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QVBoxLayout>

// Stays at global scope: Q_INIT_RESOURCE declares an external function and would name the wrong
// one inside a namespace.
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
        // The document's root element is a DialogBase: the root's own type
        // derives from it directly.
        const QMetaObject* base = root->metaObject()->superClass();
        // QML types get generated class names with a suffix, so the name is searched and not
        // compared. The connections below go by signature because signals declared in QML have no
        // C++ member to point to.
        if (base && QByteArray(base->className()).contains("DialogBase")) {
            connect(root, SIGNAL(closeRequested()), this, SLOT(onCloseRequested()));
            connect(root, SIGNAL(mouseMoved(qreal, qreal)), this, SLOT(onMouseMoved(qreal, qreal)));
        }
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
    if (!m_closable)
        return;
    closeDialog();
    emit closed();
}

void QmlDialog::closeDialog()
{
    close();
}

void QmlDialog::onMouseMoved(qreal deltaX, qreal deltaY)
{
    move(pos() + QPoint(int(deltaX), int(deltaY)));
}

void QmlDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Swallowed while not closable: the dialog is neither closed nor
        // rejected.
        if (m_closable)
            closeDialog();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QmlDialog::hideEvent(QHideEvent* event)
{
    emit hidden();
    QDialog::hideEvent(event);
}

// A refused reject leaves the dialog visible, and QDialog then ignores the close event; done()
// does not pass here and still closes it.
void QmlDialog::reject()
{
    if (m_closable)
        QDialog::reject();
}

} // namespace OV2
