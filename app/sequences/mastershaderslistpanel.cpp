/*
 * Shows the master shaders' QML document in a view that fills the panel, and hands it the list and
 * the sequence manager as context properties.
 */
#include "app/sequences/mastershaderslistpanel.h"

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/qml/qmldialog.h"
#include "app/sequences/sequencemanager.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QtDebug>

// Stands outside the namespace because Q_INIT_RESOURCE declares the initializer it calls; inside
// OV2 that name would not match the generated function.
static void initMasterShadersResources()
{
    Q_INIT_RESOURCE(mastershaderslist);
}

namespace OV2 {

MasterShadersListPanel::MasterShadersListPanel(PostshaderListBackend* list, SequenceManager* sequences,
                                               QWidget* parent)
    : QWidget(parent)
{
    // The resources are registered before the view is made, since the document is loaded from
    // them.
    initMasterShadersResources();
    initShaderQmlResources();
    setObjectName(QStringLiteral("masterShadersPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Explicit C++ ownership keeps the QML engine from ever deleting objects that the panel only
    // borrows.
    if (list)
        QQmlEngine::setObjectOwnership(list, QQmlEngine::CppOwnership);
    if (sequences)
        QQmlEngine::setObjectOwnership(sequences, QQmlEngine::CppOwnership);
    // The document reads the master list and the sequence manager from its
    // context, set before it loads.
    m_view = new QmlWidget(QString::fromLatin1(source), this, [list, sequences](QmlWidget* view) {
        QQmlContext* context = view->rootContext();
        context->setContextProperty(QStringLiteral("masterShadersListBackend"), list);
        context->setContextProperty(QStringLiteral("sequenceManagerInstance"), sequences);
    });
    layout->addWidget(m_view);
    setMinimumSize(240, 160);
}

MasterShadersListPanel::~MasterShadersListPanel() = default;

} // namespace OV2
