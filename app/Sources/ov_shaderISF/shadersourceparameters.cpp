#include "app/Sources/ov_shaderISF/shadersourceparameters.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_widgets/shaderparameterswidget.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/media/mediacontroller.h"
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
    void pushValue(const AnyValue&) override {}
    void pushRessource(RessourceID) override {}
};

} // namespace

ShaderSourceParameters::ShaderSourceParameters(MediaController* media, QWidget* parent)
    : QWidget(parent)
    , m_media(media)
{
    setObjectName(QStringLiteral("shaderSourceParameters"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new ShaderParametersWidget(this);
    layout->addWidget(m_widget);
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
    if (m_backend == backend) {
        setSourceName(sourceName);
        return;
    }
    disconnect(m_reloaded);
    m_source = source;
    m_name = sourceName;
    // The source's own inputs: what the rows set is what it saves.
    m_backend = backend;
    // A reload changes the inputs: the rows follow.
    m_reloaded = connect(backend, &ShaderBackend::uniformsChanged, this, &ShaderSourceParameters::rebuild,
                         Qt::QueuedConnection);
    rebuild();
    show();
}

void ShaderSourceParameters::setSourceName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_widget->setLearnPrefix(QStringLiteral("Source / ") + m_name);
}

void ShaderSourceParameters::rebuild()
{
    if (!m_backend)
        return;
    ShaderBackend* backend = m_backend.data();
    ShaderParametersSetup setup;
    setup.credits = backend->credits().toUtf8();
    setup.description = backend->description().toUtf8();
    if (GLManager* gl = m_media ? m_media->glManager() : nullptr)
        if (const auto summary = gl->shaderEffectSummary(backend->id()))
            for (const ShaderEffectSummary::Input& each : summary->inputs)
                setup.inputs.push_back(each.input);
    const QPointer<ShaderBackend> guarded(backend);
    setup.isInputActive = [guarded](const ISFInput& input) {
        return guarded && guarded->uniformByName(QString::fromStdString(input.name)) != nullptr;
    };
    setup.uniformWrapper = [guarded](const QByteArray& name) -> const AnimableParameterBase& {
        // A row whose input went with a reload reads a neutral parameter.
        static const NoParameter none;
        UniformBackend* u = guarded ? guarded->uniformByName(QString::fromUtf8(name)) : nullptr;
        if (u)
            return *u->parameter();
        return none;
    };
    auto find = [guarded](const QString& name) -> UniformBackend* {
        return guarded ? guarded->uniformByName(name) : nullptr;
    };
    // The rows' changes go to the source's slots, each part of the
    // operator's edit of that input, which the row's end of edit closes.
    const QPointer<OV_Source> source(m_owner);
    setup.onValueChanged = [source](QString name, AnyValue v) {
        if (source)
            source->onShaderParameterChanged(name, v);
    };
    setup.onEditFinished = [find](QString name) {
        if (UniformBackend* u = find(name))
            u->endEdit();
    };
    setup.onLfoRangeChanged = [source](QString name, AnyValue low, AnyValue high) {
        if (source)
            source->onShaderParameterLfoRangeChanged(name, low, high);
    };
    setup.onLfoAnimTypeChanged = [source](QString name, int mode) {
        if (source)
            source->onShaderParameterAnimTypeChanged(name, mode);
    };
    setup.onLfoTempoMultiplierChanged = [source](QString name, float m) {
        if (source)
            source->onShaderParameterTempoMultiplierChanged(name, m);
    };
    setup.onLfoFrequencyChanged = [source](QString name, float hz) {
        if (source)
            source->onShaderParameterFrequencyChanged(name, hz);
    };
    setup.onLfoPhaseChanged = [source](QString name, float phase) {
        if (source)
            source->onShaderParameterPhaseChanged(name, phase);
    };
    setup.onLfoSpeedOrTempoModeChanged = [source](QString name, bool speed) {
        if (source)
            source->onShaderParameterSpeedOrTempoModeChanged(name, speed);
    };
    setup.onInvertAudioInterpolatorChanged = [source](QString name, bool invert) {
        if (source)
            source->onShaderParameterInvertAudioInterpolatorChanged(name, invert);
    };
    setup.shaderBackend = backend;
    m_widget->setShader(setup, QStringLiteral("Source / ") + m_name);
}

} // namespace OV2
