/*
 * Keeps one shader's values as a preset, files it under a folder named after the shader, and
 * applies such values to a running shader backend. The preset side handles reading, writing and
 * folder names; the target side sends presets, random values and defaults through applyBlueprint,
 * which adds an undo step when asked and when an undo stack exists. The backend is looked up anew
 * for each operation instead of being held across them. The menu link at the end makes the targets
 * and opens the menu on them.
 */
#include "app/presets/shaderpreset.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/presets/presetsmenuopener.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "src/core/base/calledonce.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QDir>
#include <QRegularExpression>

namespace OV2 {

namespace {

// The last folder name: "presets/Blur" gives "Blur". Empty parts are kept, so a path ending in a
// separator gives an empty name.
QString lastPart(const QString& baseDir)
{
    const QStringList parts = baseDir.split(ShaderPreset::pathSeparatorRegularExpression(), Qt::KeepEmptyParts);
    return parts.isEmpty() ? QString() : parts.back();
}

// Lets callers leave done empty; calling an empty std::function would throw.
void call(const std::function<void()>& done)
{
    if (done)
        done();
}

} // namespace

ShaderPreset::ShaderPreset(std::shared_ptr<ShaderBlueprint> blueprint) : m_blueprint(std::move(blueprint)) {}

void ShaderPreset::readBody(QXmlGet& xml)
{
    m_blueprint = ShaderBlueprint::readXml(xml);
}

void ShaderPreset::writeBody(QXmlStreamWriter& xml) const
{
    if (m_blueprint)
        m_blueprint->writeXml(xml);
}

QString ShaderPreset::shaderName() const
{
    return m_blueprint ? shaderNameOfPath(m_blueprint->path) : QString();
}

// A clash needs everything at once: this preset lies in no sub-folder, its name equals the
// candidate without regard to case, and the other is a preset of the same shader. "Glow" and
// "glow" clash for one shader but not for two.
bool ShaderPreset::canCoexistWith(const Preset* other, const QString& candidate) const
{
    auto shader = dynamic_cast<const ShaderPreset*>(other);
    const bool clash = subdirs().isEmpty() && name().compare(candidate, Qt::CaseInsensitive) == 0 && shader
                       && shader->shaderName() == shaderName();
    return !clash;
}

// For shader Blur, the base "presets" with sub-folders Blur, Soft becomes "presets/Blur" with Soft
// alone.
void ShaderPreset::adjustLocation(QString& baseDir, QStringList& subdirs) const
{
    const QString shader = shaderName();
    if (shader.isEmpty())
        return;
    // A base that already ends in the shader's folder is left alone, so adjusting it again does
    // not nest Blur in Blur.
    if (lastPart(baseDir) != shader)
        baseDir += QLatin1Char('/') + shader;
    if (!subdirs.isEmpty() && subdirs.front() == shader)
        subdirs.removeFirst();
}

void ShaderPreset::removeEmptySubdirs(const QString& baseDir, QStringList subdirs) const
{
    // The sub-folders go first, as the shader's folder can only be empty after them.
    Preset::removeEmptySubdirs(baseDir, subdirs);
    const QString shader = shaderName();
    // Only a folder bearing the shader's name may go; this keeps the presets folder itself from
    // being removed.
    if (shader.isEmpty() || lastPart(baseDir) != shader)
        return;
    // Hidden and system files count as content, so a folder holding one stays.
    QDir dir(baseDir);
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(baseDir);
}

// Gives the blueprint away and refills the preset, so that it can be applied again: from its file
// if it has one, otherwise with a copy that the receiver's changes do not reach.
std::shared_ptr<ShaderBlueprint> ShaderPreset::takeBlueprint()
{
    std::shared_ptr<ShaderBlueprint> taken = std::move(m_blueprint);
    m_blueprint.reset();
    if (!filePath().isEmpty())
        reloadFromFile();
    // The path is tested again instead of using else, so the copy also serves if the reload leaves
    // the preset without a path.
    if (filePath().isEmpty() && taken)
        m_blueprint = std::make_shared<ShaderBlueprint>(*taken);
    return taken;
}

ShaderPresetTarget::ShaderPresetTarget(ShaderBackend* shader) : m_shader(shader) {}

ShaderBackend* ShaderPresetTarget::findShader() const
{
    if (!m_shader)
        return nullptr;
    // The locator may name another backend that now stands for the shader; the original is the
    // fallback while it still exists.
    ShaderBackend* located = m_shader->locate();
    return located ? located : m_shader.data();
}

std::shared_ptr<ShaderBlueprint> ShaderPresetTarget::captureBlueprint() const
{
    ShaderBackend* shader = findShader();
    return shader ? shader->blueprint() : nullptr;
}

bool ShaderPresetTarget::isCompatibleWithPreset(const Preset& preset) const
{
    auto shaderPreset = dynamic_cast<const ShaderPreset*>(&preset);
    ShaderBackend* shader = findShader();
    return shaderPreset && shader && shaderPreset->shaderName() == shader->name();
}

void ShaderPresetTarget::saveCurrentState()
{
    m_savedState = captureBlueprint();
}

void ShaderPresetTarget::restoreSavedState(Done done)
{
    ShaderBackend* shader = findShader();
    if (!m_savedState || !shader) {
        call(done);
        return;
    }
    shader->applyBlueprint(*m_savedState, [done] { call(done); });
}

void ShaderPresetTarget::applyPreset(Preset* preset, bool undoable, Done done)
{
    auto shaderPreset = dynamic_cast<ShaderPreset*>(preset);
    std::shared_ptr<ShaderBlueprint> blueprint = shaderPreset ? shaderPreset->takeBlueprint() : nullptr;
    applyBlueprint(std::move(blueprint), undoable, std::move(done));
}

void ShaderPresetTarget::randomize(bool undoable, Done done)
{
    ShaderBackend* shader = findShader();
    // Without a shader the blueprint is null, and applyBlueprint then only calls done.
    applyBlueprint(shader ? shader->randomBlueprint() : nullptr, undoable, std::move(done));
}

void ShaderPresetTarget::resetToDefaults(bool undoable, Done done)
{
    ShaderBackend* shader = findShader();
    applyBlueprint(shader ? shader->initialBlueprint() : nullptr, undoable, std::move(done));
}

void ShaderPresetTarget::applyBlueprint(std::shared_ptr<ShaderBlueprint> blueprint, bool undoable, Done done)
{
    // Every path ends in done, so a menu waiting for it never hangs.
    ShaderBackend* shader = findShader();
    if (!blueprint || !shader) {
        call(done);
        return;
    }
    if (!undoable || !UndoRedoStack::exists()) {
        shader->applyBlueprint(*blueprint, [done] { call(done); });
        return;
    }
    // Read before the push, as the values to undo to. Unlike m_savedState it is fresh for each
    // application: after A and then B, undoing B returns to A.
    const std::shared_ptr<ShaderBlueprint> before = shader->blueprint();
    const Done finish = calledOnce(std::move(done));
    // The undo stack can keep the action longer than the target lives, so the action must not hold
    // a plain pointer.
    QPointer<ShaderPresetTarget> self(this);
    // Builds one direction of the step. The shader is looked up when the step runs, not when it is
    // pushed, so a backend replaced in between is still found.
    auto applyTo = [self](std::shared_ptr<ShaderBlueprint> values, Done after) {
        return [self, values, after](const UndoRedoAction::Completion& stepDone) {
            ShaderBackend* found = self ? self->findShader() : nullptr;
            // A step with nothing to act on still reports completion, so whoever waits for
            // stepDone is not left waiting.
            if (!found || !values) {
                call(after);
                stepDone();
                return;
            }
            found->applyBlueprint(*values, [after, stepDone] {
                call(after);
                stepDone();
            });
        };
    };
    // Nothing has been applied up to here; the redo function does it. Undo gets an empty callback
    // because done belongs to the redo.
    UndoRedoStack::instance()->pushAction(
        std::make_unique<UndoRedoLambdaAction>(applyTo(blueprint, finish), applyTo(before, {})));
}

ShaderPresetsMenuLink::ShaderPresetsMenuLink()
{
    install(this);
}

ShaderPresetsMenuLink::~ShaderPresetsMenuLink()
{
    // Only the link still installed clears the slot: if B was installed after A, destroying A
    // leaves B in place.
    if (installed() == this)
        install(nullptr);
}

std::unique_ptr<QObject> ShaderPresetsMenuLink::makeTarget(ShaderBackend* shader)
{
    return std::make_unique<ShaderPresetTarget>(shader);
}

void ShaderPresetsMenuLink::openMenu(const QPoint& globalPoint, QObject* target)
{
    // A target of another class becomes null in the cast.
    openPresetsMenu(globalPoint, PresetType::ShaderPreset, qobject_cast<ShaderPresetTarget*>(target));
}

} // namespace OV2
