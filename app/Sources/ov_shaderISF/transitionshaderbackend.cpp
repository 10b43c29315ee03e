#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"

#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/sequencesettings.h"

#include <QPointer>

namespace OV2 {

// The render side feeds these: the outgoing and incoming images and whether
// there is an outgoing one, also under the names of transitions written
// with the ISF format's own (whose progress it sets every frame).
const QStringList TransitionShaderBackend::excludedInputs = {
    QStringLiteral("transitionBeginImage"), QStringLiteral("transitionEndImage"), QStringLiteral("hasBeginTexture"),
    QStringLiteral("startImage"), QStringLiteral("endImage"), QStringLiteral("progress")};

QString transitionCommandPrefix(const SequenceBackend* sequence)
{
    if (!sequence)
        return QString();
    const SequencesGrid* grid = sequence->sequencesGrid();
    return QStringLiteral("Sequencer / %1 / %2 / Transition")
        .arg(grid ? grid->name() : QStringLiteral("UNKNOWN"), sequence->name());
}

namespace {

ShaderBackend::Locator locatorFor(SceneID id)
{
    return [id]() -> ShaderBackend* {
        ShaderBackend* found = nullptr;
        if (SequenceManager::exists())
            SequenceManager::instance()->applyOnSequence(id, [&found](SequenceBackend& s) {
                found = s.settings()->transition();
            });
        return found;
    };
}

ShaderBackend::CommandPrefix prefixFor(SequenceBackend* sequence)
{
    const QPointer<SequenceBackend> guarded(sequence);
    return [guarded] { return transitionCommandPrefix(guarded.data()); };
}

ShaderBackend::ActionRegistrar registrarFor(SequenceBackend* sequence)
{
    const QPointer<SequenceBackend> guarded(sequence);
    return [guarded](AssignableAction* action) {
        if (!action || !guarded)
            return;
        auto rename = [action] { emit action->nameChanged(action->name()); };
        QObject::connect(guarded, &SequenceBackend::nameChanged, action, rename);
        if (SequencesGrid* grid = guarded->sequencesGrid())
            QObject::connect(grid, &SequencesGrid::nameChanged, action, rename);
    };
}

} // namespace

TransitionShaderBackend::TransitionShaderBackend(SequenceBackend* sequence, GLShaderEffectId effect)
    : ShaderBackend(locatorFor(sequence ? sequence->id() : SceneID()), effect, prefixFor(sequence),
                    registrarFor(sequence), excludedInputs, sequence)
{
}

} // namespace OV2
