#pragma once

// The widget-based panel of one ISF shader's parameters: a Credits row (with
// the randomise and presets buttons), a Description row, then one editor row
// per input that the compiled program uses. Each row is loaded from the
// input's animable parameter, reports the operator's changes and the end of
// each edit to the setup's callbacks, and follows the changes of the
// shader's uniform backend when there is one (an undo, a controller, the
// other panel).
// Rows' learnable names are the prefix followed by the input's name, when
// built and when renamed. GUI thread.

#include "src/core/base/anyvalue.h"
#include "src/tools/isfparser.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class OV_ShaderUniform;

namespace OV2 {

class AnimableParameterBase;
class ShaderBackend;
class UniformBackend;

struct ShaderParametersSetup
{
    QByteArray credits;
    QByteArray description;
    std::vector<ISFInput> inputs;
    std::function<bool(const ISFInput&)> isInputActive;
    std::function<const AnimableParameterBase&(const QByteArray& name)> uniformWrapper;
    std::function<void(QString, AnyValue, AnyValue)> onLfoRangeChanged;
    std::function<void(QString, float)> onLfoTempoMultiplierChanged;
    std::function<void(QString, float)> onLfoFrequencyChanged;
    std::function<void(QString, float)> onLfoPhaseChanged;
    std::function<void(QString, bool)> onLfoSpeedOrTempoModeChanged;
    std::function<void(QString, int)> onLfoAnimTypeChanged;
    std::function<void(QString, AnyValue)> onValueChanged;
    std::function<void(QString, bool)> onInvertAudioInterpolatorChanged;
    std::function<void(QString)> onEditFinished;
    ShaderBackend* shaderBackend = nullptr;
};

class ShaderParametersWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ShaderParametersWidget(QWidget* parent = nullptr);

    // Rebuilds every row. isInputActive and uniformWrapper must be set.
    void setShader(const ShaderParametersSetup& setup, const QString& learnPrefix);
    void setLearnPrefix(const QString& prefix);
    // The rows, Credits and Description first.
    std::vector<OV_ShaderUniform*> rows() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void updateValues();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitRows();
    void followUniform(OV_ShaderUniform* row, UniformBackend* uniform);

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::function<const AnimableParameterBase&(const QByteArray&)> m_uniformWrapper;
};

} // namespace OV2
