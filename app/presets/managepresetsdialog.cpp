/*
 * Runs the one dialog that manages user presets, with a QML view as its face. A static guarded
 * pointer finds or makes the dialog, then show fills the view's root properties and ties the list
 * to the kind's backend, so each presetsChanged signal rebuilds it. Closing in any way passes
 * through done, which cuts that tie and deletes the dialog from the event loop.
 */
#include "app/presets/managepresetsdialog.h"

#include "app/Actions/undoredostack.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/globalaccessors.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/shaderpreset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QQuickItem>
#include <QTimer>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and cannot be
// used inside one.
static void initEffectsResources()
{
    Q_INIT_RESOURCE(effectspanel);
}

namespace OV2 {

namespace {

QPointer<ManagePresetsDialog>& dialogPointer()
{
    // Turns null by itself when the dialog is destroyed, for instance along with its parent
    // window.
    static QPointer<ManagePresetsDialog> dialog;
    return dialog;
}

} // namespace

ManagePresetsDialog::ManagePresetsDialog(QWidget* parent) : QmlDialog(parent)
{
    initEffectsResources();
    m_widget = new QmlWidget(QUrl(QStringLiteral("qrc:/ui_qml/Effects/ManagePresetsDialog.qml")), this,
                             [](QmlWidget*) {});
    host(m_widget);
}

ManagePresetsDialog::~ManagePresetsDialog()
{
    disconnect(m_presetsChanged);
}

ManagePresetsDialog* ManagePresetsDialog::instance()
{
    if (!dialogPointer()) {
        auto* dialog = new ManagePresetsDialog(mainWindowWidget());
        dialog->setModal(true);
        if (UndoRedoStack::exists())
            dialog->installEventFilter(UndoRedoStack::instance());
        dialogPointer() = dialog;
    }
    return dialogPointer().data();
}

ManagePresetsDialog* ManagePresetsDialog::existing()
{
    return dialogPointer().data();
}

QString ManagePresetsDialog::typeName(PresetType type, PresetTarget* target)
{
    // A target that is no shader target, null included, gives "Shader"; a shader target whose
    // shader cannot be found gives an empty name.
    if (type == PresetType::ShaderPreset) {
        auto shaderTarget = qobject_cast<ShaderPresetTarget*>(target);
        if (!shaderTarget)
            return QStringLiteral("Shader");
        ShaderBackend* shader = shaderTarget->findShader();
        return shader ? shader->name() : QString();
    }
    return presetKindDialogName(int(type));
}

void ManagePresetsDialog::setRootProperty(const char* name, const QVariant& value)
{
    QQuickItem* root = m_widget ? m_widget->root() : nullptr;
    // The property must be declared in the QML root: setProperty on an unknown name would quietly
    // create a dynamic property that the view never reads.
    if (!root || root->metaObject()->indexOfProperty(name) < 0) {
        qWarning().noquote() << QStringLiteral("Property not found : %1").arg(QLatin1String(name));
        return;
    }
    root->setProperty(name, value);
}

void ManagePresetsDialog::show(PresetType type, PresetTarget* target)
{
    setRootProperty("presetType", int(type));
    PresetsBackend* backend = PresetsManager::exists() ? PresetsManager::instance()->backend(type) : nullptr;
    // The target may be destroyed while the dialog is open. The refresh then sees null and hands
    // the view an empty list instead of following a dangling pointer.
    QPointer<PresetTarget> kept(target);
    auto refresh = [this, backend, kept] {
        setRootProperty("presets", backend && kept ? backend->compatibleAndNonBuiltInPresets(*kept) : QVariantList());
    };
    refresh();
    setRootProperty("presetTypeStr", typeName(type, target));
    // A dialog shown again still holds the connection of its last kind and target; left in place,
    // it would overwrite the list with the wrong presets.
    disconnect(m_presetsChanged);
    if (backend)
        m_presetsChanged = connect(backend, &PresetsBackend::presetsChanged, this, refresh);
    open();
}

void ManagePresetsDialog::openFor(PresetType type, PresetTarget* target)
{
    instance()->show(type, target);
}

void ManagePresetsDialog::requestRenaming(PresetType type, PresetTarget* target, PresetID id)
{
    ManagePresetsDialog* dialog = instance();
    // Comes first so that the view already has the kind and list in which the id is to be found.
    dialog->show(type, target);
    if (QQuickItem* root = dialog->m_widget ? dialog->m_widget->root() : nullptr)
        QMetaObject::invokeMethod(root, "presetRenamingRequested", Q_ARG(QVariant, QVariant::fromValue(id)));
}

void ManagePresetsDialog::closeEvent(QCloseEvent* event)
{
    QmlDialog::closeEvent(event);
}

void ManagePresetsDialog::done(int result)
{
    // Every way of closing ends here (the view's close request and the close
    // event reject, Escape too): the dialog goes, the next use makes a new one.
    disconnect(m_presetsChanged);
    QmlDialog::done(result);
    QPointer<ManagePresetsDialog> self(this);
    // Deletion waits for the event loop because callers further up the stack may still be using
    // the dialog. The context is qApp, so the call outlives the dialog; if the dialog has gone by
    // then, self is null and delete does nothing.
    QTimer::singleShot(0, qApp, [self] {
        if (dialogPointer() == self)
            dialogPointer() = nullptr;
        delete self.data();
    });
}

} // namespace OV2
