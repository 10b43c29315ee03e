#pragma once

// The QML face of one animable parameter. Reads come straight from the
// parameter; writes first decide whether anything changes (ordered and
// unequal), convert from the range QML shows into the parameter's own units
// and hand the edit to a strategy, which applies it at once (direct) or as
// the owner's undoable edit. The parameter's change signals are forwarded, so
// QML sees every change whichever path made it.
//
// Units: `speed` is ten times the frequency in hertz; `timeMode` is true in
// speed mode; value, leftValue and rightValue are shown in the editors'
// range unless the backend passes raw values.

#include "src/ressource/animableparameterbackendimpl.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/assignableaction.h"
// Most owners pick the direct strategy; its former name lives there too.
#include "src/ressource/legacyanimableparameterbackendimpl.h"

#include <QObject>
#include <QString>

#include <atomic>

#include <functional>
#include <memory>

namespace OV2 {

class AnimableParameterBase;

class AnimableParameterBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int animationMode READ animationMode WRITE setAnimationMode NOTIFY animationModeChanged)
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(float leftValue READ leftValue WRITE setLeftValue NOTIFY leftValueChanged)
    Q_PROPERTY(float rightValue READ rightValue WRITE setRightValue NOTIFY rightValueChanged)
    Q_PROPERTY(bool timeMode READ timeMode WRITE setTimeMode NOTIFY timeModeChanged)
    Q_PROPERTY(float tempoMultiplier READ tempoMultiplier WRITE setTempoMultiplier NOTIFY tempoMultiplierChanged)
    Q_PROPERTY(float speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(float phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool invert READ invert WRITE setInverted NOTIFY invertChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface NOTIFY
                   assignableInterfaceChanged)

public:
    // The bindable actions, by their local id.
    enum Action { SetAnimationMode = 1, SetValue, SetLeftValue, SetRightValue, SetTempoMultiplier, SetSpeed };
    // The tempo multipliers of an animation, by position, with their texts:
    // the one list the interface offers ("x1" at 7) and bound actions pick
    // from. Constant data, so it is complete before any code runs.
    struct TempoMultiplier
    {
        const char* text;
        float value;
    };
    static constexpr int TempoMultiplierCount = 10;
    static constexpr TempoMultiplier tempoMultipliers[TempoMultiplierCount] = {
        {"x0", 0.0f},    {"x1/64", 0.015625f}, {"x1/32", 0.03125f}, {"x1/16", 0.0625f}, {"x1/8", 0.125f},
        {"x1/4", 0.25f}, {"x1/2", 0.5f},       {"x1", 1.0f},        {"x2", 2.0f},       {"x4", 4.0f},
    };
    static float tempoMultiplierAt(int index);

    // Values are shown in `rangedSettings` (a copy is kept; its bounds are
    // read on every use, so they can follow a size that changes) while the
    // parameter runs from `minimumFunction` to `maximumFunction`; with
    // `rawValues` they pass unconverted. The settings are also the range of
    // the value, left and right bindable actions.
    AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy, AnimableParameterBase* parameter,
                             std::function<QString()> nameFunction,
                             std::function<void(AssignableAction*)> actionHook, const RangedSettings& rangedSettings,
                             std::function<float()> minimumFunction, std::function<float()> maximumFunction,
                             bool rawValues, QObject* parent = nullptr);
    // Raw values: the editors' range is the parameter's own (a centre in
    // pixels), given by these settings.
    AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy, AnimableParameterBase* parameter,
                             std::function<QString()> nameFunction,
                             std::function<void(AssignableAction*)> actionHook, const RangedSettings* rangedSettings,
                             QObject* parent = nullptr);
    // Shown from 0 to 100 (no rounding), the parameter running from
    // `minimum` to `maximum` (a group's opacity: 0 and 100).
    AnimableParameterBackend(std::unique_ptr<AnimableParameterBackendImpl> strategy, AnimableParameterBase* parameter,
                             std::function<QString()> nameFunction,
                             std::function<void(AssignableAction*)> actionHook, float minimum, float maximum,
                             QObject* parent = nullptr);
    // The range from 0 to 100 without rounding that constant bounds are
    // shown in, one for the program, built on first use.
    static const RangedSettings& defaultRangedSettings();
    ~AnimableParameterBackend() override;

    AnimableParameterBase* parameter() const { return m_parameter; }
    // The six bindable actions (SetAnimationMode .. SetSpeed), owned here.
    AssignableInterfaceBase* assignableInterface() const { return m_interface.get(); }
    AnimableParameterBackendImpl* strategy() const { return m_strategy.get(); }
    // Evaluated on every call. The editors' number boxes read the same
    // range and decimals as the SetValue action's range
    // (assignableInterface's getRangedSettings).
    QString name() const;
    double minimum() const;
    double maximum() const;
    int decimals() const { return m_rangedSettings->decimals(); }
    // The bounds of the range moved (a centre's range follows the rendered
    // size): the interface's rangedSettingsChanged tells the editors.
    void notifyRangeChanged();
    const RangedSettings& rangedSettings() const { return *m_rangedSettings; }
    bool rawValues() const { return m_rawValues; }
    // "<prefix> / <parameter> / <action>" of one bindable action.
    QString actionName(int action) const;

    int animationMode() const;
    float value() const;
    float leftValue() const;
    float rightValue() const;
    bool timeMode() const;
    float tempoMultiplier() const;
    float speed() const;
    float phase() const;
    bool invert() const;

    // Compare first: an equal value, or a comparison with NaN, calls nothing.
    void setAnimationMode(int mode);
    // Only while the parameter shows its fixed value (type 0).
    void setValue(float value);
    void setLeftValue(float value);
    void setRightValue(float value);
    void setTimeMode(bool speedMode);
    void setTempoMultiplier(float multiplier);
    void setSpeed(float speed);
    void setPhase(float phase);
    void setInvert(bool invert);
    // The writer of the QML property `invert`: setInvert.
    void setInverted(bool inverted) { setInvert(inverted); }

    // Parameter units to the editors' units and back.
    float toRangedValue(float x) const;
    float fromRangedValue(float x) const;

    // An operator's edit (a write of one of the setters above that comes
    // neither from a record being applied nor from a bound control) is
    // handed to the recorder, which runs it and may keep the parameter's
    // record from before and after it as an undo step. Without a recorder,
    // and for the other writes, the edit just runs.
    using EditRecorder = std::function<void(const std::function<void()>& edit)>;
    void setEditRecorder(EditRecorder recorder) { m_recorder = std::move(recorder); }

    AnimableParameterBlueprint blueprint() const;
    // Brings the parameter to the record through the strategy. The
    // animation type goes first, so a record that holds a fixed type and a
    // value switches to fixed and then takes its value.
    void applyBlueprint(const AnimableParameterBlueprint& blueprint);

    // A bound control's value, already in the action's range, from any
    // thread: the action's handler runs later on the GUI thread, unless the
    // backend is gone by then.
    void triggerAction(int action, float value);

signals:
    void animationModeChanged();
    void valueChanged();
    void leftValueChanged();
    void rightValueChanged();
    void timeModeChanged();
    void tempoMultiplierChanged();
    void speedChanged();
    void phaseChanged();
    void invertChanged();
    void assignableInterfaceChanged();

protected:
    // A change signal is forwarded from the parameter once something
    // connects to it. A binding to the value or range tells the parameter
    // it is watched, so that writes made without signals (a drag step) reach
    // the binding too.
    void connectNotify(const QMetaMethod& signal) override;

private:
    void makeActions();
    // The six actions, made when one is first asked for.
    AssignableInterfaceBase::Actions actions();
    void runAction(int action, float value);
    // Runs the write through the recorder when it is an operator's edit.
    void edit(const std::function<void()>& write);
    float parameterMinimum() const;
    float parameterMaximum() const;

    std::unique_ptr<AnimableParameterBackendImpl> m_strategy;
    AnimableParameterBase* m_parameter = nullptr;
    std::function<QString()> m_nameFunction;
    std::function<void(AssignableAction*)> m_actionHook;
    std::unique_ptr<RangedSettings> m_rangedSettings;
    std::function<float()> m_parameterMinimum;
    std::function<float()> m_parameterMaximum;
    bool m_rawValues = true;
    // Cleared on destruction; a handler posted from a controller's thread
    // reads it on the GUI thread before it touches the backend.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<AssignableInterface<Action>> m_interface;
    EditRecorder m_recorder;
    // Above 0 while a record or a bound control's value is being applied.
    int m_unrecorded = 0;
    // The change signals forwarded from the parameter so far, one bit each.
    std::atomic<unsigned> m_forwarded {0};
};

} // namespace OV2
