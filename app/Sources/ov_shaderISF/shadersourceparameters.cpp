/*
 * Shows the inputs of one source's shader as rows and carries their edits back to that source.
 * showSource finds the source's backend and owner, then rebuild gathers the inputs and a set of
 * callbacks into one setup for the widget. A reload of the shader runs rebuild again. The
 * callbacks hold weak pointers and look inputs up by name at each call, so they survive the loss
 * of the source, its backend or a single input.
 */
#include "app/Sources/ov_shaderISF/shadersourceparameters.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_widgets/shaderparameterswidget.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffectmanager.h"
#include "src/ressource/animableparameterbase.h"

#include <QVBoxLayout>

namespace OV2 {

namespace {

// What a row reads when its input is gone.
class NoParameter : public AnimableParameterBase
{
public:
    NoParameter() : AnimableParameterBase("", 0, AnyValue(0.f), AnyValue(0.f), AnyValue(1.f)) {}

protected:
    // A pushed value goes nowhere, so the one shared instance stays neutral for whichever rows
    // read it.
    void pushValue(const AnyValue&) override {}
    void pushRessource(RessourceID) override {}
};

// A row's change handed to the shown source's `slot`; dropped once the
// source is gone.
template<class Slot>
auto toSource(const QPointer<OV_Source>& source, Slot slot)
{
    // The values are a generic pack because the slots differ in what they take after the name.
    return [source, slot](QString name, auto... values) {
        if (source)
            (source.data()->*slot)(name, values...);
    };
}

} // namespace

ShaderSourceParameters::ShaderSourceParameters(SourceHost* media, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
{
    setObjectName(QStringLiteral("shaderSourceParameters"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new ShaderParametersWidget(this);
    layout->addWidget(m_widget);
    // Stays hidden until showSource finds a source with a shader backend.
    hide();
}

ShaderSourceParameters::~ShaderSourceParameters() = default;

ShaderBackend* ShaderSourceParameters::backend() const
{
    return m_backend.data();
}

void ShaderSourceParameters::showSource(MediaID source, const QString& sourceName)
{
    ShaderBackend* backend = nullptr;
    OV_Source* owner = nullptr;
    // Both locals stay null unless the callback runs, and a source without a shader leaves the
    // backend null; the two cases end in the same branch below.
    if (m_media && !source.isNull())
        m_media->hasSource(source, [&](OV_Source& shown) {
            backend = shown.shaderBackend();
            owner = &shown;
        });
    m_owner = backend ? owner : nullptr;
    if (!backend) {
        disconnect(m_reloaded);
        m_backend = nullptr;
        m_source = MediaID();
        hide();
        return;
    }
    // The same backend keeps its rows as they are, and just the name is brought up to date.
    if (m_backend == backend) {
        setSourceName(sourceName);
        return;
    }
    // Reloads of the former backend must no longer trigger a rebuild here.
    disconnect(m_reloaded);
    m_source = source;
    m_name = sourceName;
    // The source's own inputs: what the rows set is what it saves.
    m_backend = backend;
    // A reload changes the inputs: the rows follow.
    m_reloaded = connect(backend, &ShaderBackend::uniformsChanged, this, &ShaderSourceParameters::rebuild,
                         Qt::QueuedConnection);
    // rebuild reads m_backend, m_owner and m_name, so it comes after they are set.
    rebuild();
    show();
}

void ShaderSourceParameters::setSourceName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // A source named "Clip" gives the prefix "Source / Clip".
    m_widget->setLearnPrefix(QStringLiteral("Source / ") + m_name);
}

void ShaderSourceParameters::rebuild()
{
    // The queued call after a reload can arrive when the backend is already gone or dropped.
    if (!m_backend)
        return;
    ShaderBackend* backend = m_backend.data();
    ShaderParametersSetup setup;
    setup.credits = backend->credits().toUtf8();
    setup.description = backend->description().toUtf8();
    // Without a media host, a GL manager or a summary for this backend's id, the input list stays
    // empty and the widget gets the credits and description alone.
    if (GLManager* gl = m_media ? m_media->glManager() : nullptr)
        if (const auto summary = gl->shaderEffectSummary(backend->id()))
            for (const ShaderEffectSummary::Input& each : summary->inputs)
                setup.inputs.push_back(each.input);
    // The callbacks are bound to this backend rather than to m_backend, so a later switch to
    // another source cannot redirect them.
    const QPointer<ShaderBackend> guarded(backend);
    // An input listed in the summary counts as active while the backend has a uniform of the same
    // name.
    setup.isInputActive = [guarded](const ISFInput& input) {
        return guarded && guarded->uniformByName(QString::fromStdString(input.name)) != nullptr;
    };
    // The result is a reference, so the fallback has to be static to outlive the call.
    setup.uniformWrapper = [guarded](const QByteArray& name) -> const AnimableParameterBase& {
        // A row whose input went with a reload reads a neutral parameter.
        static const NoParameter none;
        UniformBackend* u = guarded ? guarded->uniformByName(QString::fromUtf8(name)) : nullptr;
        if (u)
            return *u->parameter();
        return none;
    };
    // Looking the uniform up at each call, instead of keeping its pointer, also finds one that a
    // reload has replaced.
    auto find = [guarded](const QString& name) -> UniformBackend* {
        return guarded ? guarded->uniformByName(name) : nullptr;
    };
    // The rows' changes go to the source's slots, each part of the
    // operator's edit of that input, which the row's end of edit closes.
    const QPointer<OV_Source> source(m_owner);
    setup.onValueChanged = toSource(source, &OV_Source::onShaderParameterChanged);
    // The end of an edit goes straight to the uniform, not through the source; it is ignored when
    // the input no longer exists.
    setup.onEditFinished = [find](QString name) {
        if (UniformBackend* u = find(name))
            u->endEdit();
    };
    setup.onLfoRangeChanged = toSource(source, &OV_Source::onShaderParameterLfoRangeChanged);
    setup.onLfoAnimTypeChanged = toSource(source, &OV_Source::onShaderParameterAnimTypeChanged);
    setup.onLfoTempoMultiplierChanged = toSource(source, &OV_Source::onShaderParameterTempoMultiplierChanged);
    setup.onLfoFrequencyChanged = toSource(source, &OV_Source::onShaderParameterFrequencyChanged);
    setup.onLfoPhaseChanged = toSource(source, &OV_Source::onShaderParameterPhaseChanged);
    setup.onLfoSpeedOrTempoModeChanged = toSource(source, &OV_Source::onShaderParameterSpeedOrTempoModeChanged);
    setup.onInvertAudioInterpolatorChanged =
        toSource(source, &OV_Source::onShaderParameterInvertAudioInterpolatorChanged);
    setup.shaderBackend = backend;
    // The prefix has the same form as in setSourceName, so a rename and a rebuild lead to the same
    // learnable names.
    m_widget->setShader(setup, QStringLiteral("Source / ") + m_name);
}

} // namespace OV2
