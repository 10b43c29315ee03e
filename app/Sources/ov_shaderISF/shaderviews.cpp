/*
 * Gives QML a set of calls that take plain QObject pointers, cast them to the backend they need
 * and forward to it. A null or foreign object fails the cast, and the call then returns an empty
 * string or does nothing. pickColor alone leaves work behind when it returns: it opens an edit
 * that the picker's callbacks feed and later close.
 */
#include "app/Sources/ov_shaderISF/shaderviews.h"

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/Interface/ov_widgets/colorpickeropener.h"

#include <QPointer>

namespace OV2 {

ShaderViews::ShaderViews(QObject* parent)
    : QObject(parent)
{}

QString ShaderViews::errorMessageOf(QObject* shader) const
{
    const auto* backend = qobject_cast<ShaderBackend*>(shader);
    return backend ? backend->errorMessage() : QString();
}

QString ShaderViews::labelOf(QObject* uniform) const
{
    const auto* backend = qobject_cast<UniformBackend*>(uniform);
    return backend ? backend->label() : QString();
}

void ShaderViews::beginEdit(QObject* uniform) const
{
    if (auto* backend = qobject_cast<UniformBackend*>(uniform))
        backend->beginEdit();
}

void ShaderViews::endEdit(QObject* uniform) const
{
    if (auto* backend = qobject_cast<UniformBackend*>(uniform))
        backend->endEdit();
}

void ShaderViews::pickColor(QObject* uniform, const QRectF& anchor) const
{
    auto* backend = qobject_cast<UniformBackend*>(uniform);
    if (!backend)
        return;
    // The picker's callbacks can run after the input is deleted, so they hold a guarded pointer
    // that turns null with it.
    QPointer<UniformBackend> input(backend);
    backend->beginEdit();
    const bool opened = openColorPicker(
        backend->color(), anchor.toAlignedRect(), backend,
        [input](const QColor& color) {
            if (input)
                input->setColor(color);
        },
        [input] {
            if (input)
                input->endEdit();
        });
    // Without a picker no closing callback comes, so the edit is closed here; left open, it would
    // make the next beginEdit a no-op.
    if (!opened)
        backend->endEdit();
}

void ShaderViews::switchShaderUndoably(QObject* list, QObject* shader, bool activated) const
{
    auto* shaders = qobject_cast<PostshaderListBackend*>(list);
    const auto* backend = qobject_cast<PostshaderBackend*>(shader);
    // A failed cast gives -1, which the test below turns away like any negative index from the
    // list.
    const int index = shaders && backend ? shaders->indexOf(backend->id()) : -1;
    if (index >= 0)
        shaders->switchShaderUndoably(index, activated);
}

void ShaderViews::switchAllShadersUndoably(QObject* list, bool activate) const
{
    if (auto* shaders = qobject_cast<PostshaderListBackend*>(list))
        shaders->switchAllShadersUndoably(activate);
}

} // namespace OV2
