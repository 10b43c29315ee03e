#include "app/sequences/mastershaderslistpanel.h"

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/sequences/sequencemanager.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QtDebug>

static void initMasterShadersResources()
{
    Q_INIT_RESOURCE(mastershaderslist);
}

namespace OV2 {

MasterShadersListPanel::MasterShadersListPanel(PostshaderListBackend* list, SequenceManager* sequences,
                                               QWidget* parent)
    : QWidget(parent)
{
    initMasterShadersResources();
    initShaderQmlResources();
    setObjectName(QStringLiteral("masterShadersPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QQuickWidget(this);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    if (list)
        QQmlEngine::setObjectOwnership(list, QQmlEngine::CppOwnership);
    if (sequences)
        QQmlEngine::setObjectOwnership(sequences, QQmlEngine::CppOwnership);
    QQmlContext* context = m_view->rootContext();
    context->setContextProperty(QStringLiteral("masterShadersListBackend"), list);
    context->setContextProperty(QStringLiteral("sequenceManagerInstance"), sequences);
    m_view->setSource(QUrl(QString::fromLatin1(source)));
    if (!m_view->errors().isEmpty())
        qWarning() << "Master shaders panel:" << m_view->errors();
    layout->addWidget(m_view);
    setMinimumSize(240, 160);
}

MasterShadersListPanel::~MasterShadersListPanel() = default;

} // namespace OV2
