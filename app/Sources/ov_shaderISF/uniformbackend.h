#pragma once

// The face of one input of an ISF shader effect towards QML, the controllers
// and the shader-parameter widget rows. It owns the input's animable
// parameter, which holds the value and LFO settings in the uniform's own
// units and pushes every change to the render thread; the properties show
// them on the scales of the user interface:
// - value, leftValue, rightValue: percent of the input's MIN..MAX;
// - speed: ten times the frequency in hertz;
// - currentIndex: the position of the chosen entry among the choices;
// - coordinates: percent per axis, y counted downwards;
// - color: the four components as a QColor.
// Its bindable actions are named "<prefix> / <input> / <suffix>".
//
// An edit of the operator's (a slider held, a box typed into, a pick) runs
// between beginEdit and endEdit: the input's state when it began and when it
// ended go to the edit recorder as one step, when they differ. Changes made
// by bound actions open no edit. An undo or redo, or another state applied
// while an edit is open, moves the edit's start to what it left, so that the
// step holds the operator's change alone.
// GUI thread; bound actions may arrive on any thread and run on the GUI one.

#include "app/sharedconstants.h"
#include "src/core/glshadereffectid.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/shaderuniformclientwrapper.h"
#include "src/tools/isfparser.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class RessourceClient;

class UniformBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int type READ type CONSTANT)
    Q_PROPERTY(int animationMode READ animationMode WRITE setAnimationMode NOTIFY animationModeChanged)
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(float leftValue READ leftValue WRITE setLeftValue NOTIFY leftValueChanged)
    Q_PROPERTY(float rightValue READ rightValue WRITE setRightValue NOTIFY rightValueChanged)
    Q_PROPERTY(bool timeMode READ timeMode WRITE setTimeMode NOTIFY timeModeChanged)
    Q_PROPERTY(float tempoMultiplier READ tempoMultiplier WRITE setTempoMultiplier NOTIFY tempoMultiplierChanged)
    Q_PROPERTY(float speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool invert READ invert WRITE setInvert NOTIFY invertChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QPointF coordinates READ coordinates WRITE setCoordinates NOTIFY coordinatesChanged)
    Q_PROPERTY(OV2::AssignableInterfaceBase* assignableInterface READ assignableInterface NOTIFY
                   assignableInterfaceChanged)

public:
    using CommandPrefix = std::function<QString()>;
    using ActionRegistrar = std::function<void(AssignableAction*)>;
    using Parameter = ShaderUniformClientWrapper;
    // Receives a finished edit: the input's name, its state before and after.
    using EditRecorder = std::function<void(const QString& name, SharedShaderUniformBlueprint before,
                                            SharedShaderUniformBlueprint after)>;

    // The editor kinds, the QML view's component indices.
    enum EditorKind { EventKind = 0, FloatKind = 1, BooleanKind = 2, ColourKind = 3, ChoiceKind = 4, PointKind = 5 };

    struct Choice
    {
        QString label;
        int value = 0;
    };

    // The client is the effect's program's client for the input: its type
    // gives the range of a FLOAT input without MIN or MAX. The client
    // outlives the backend.
    // The value of a FLOAT or BOOL input, bound by its own action, or by the
    // settings row that shows it (a shader source's): the row registers the
    // same command name ("<prefix> / <input> / Value") with the row's range,
    // and one name has one registration, or a saved binding would come back
    // on the action rather than on the row it was made on.
    enum class ValueBinding { Action, Row };

    UniformBackend(GLShaderEffectId effect, const ISFInput& input, RessourceClient* client,
                   CommandPrefix commandPrefix, ActionRegistrar actionRegistrar,
                   ValueBinding valueBinding = ValueBinding::Action, QObject* parent = nullptr);
    ~UniformBackend() override;

    // The editor kind of an ISF input type; -1 for types without editor.
    static int editorKindOf(ISFInputType type);
    // The 0..100 scale a float input's value properties and bound actions
    // use: an animable parameter's scale, in a range of its own.
    static const RangedSettings& defaultRangedSettings();

    QString name() const { return m_name; }
    // What the operator reads: the input's LABEL, its name when it has none.
    QString label() const { return m_label; }
    ISFInputType isfType() const { return m_isfType; }
    int type() const;
    Parameter* parameter() const { return m_parameter.get(); }
    GLShaderEffectId effect() const { return m_effect; }
    float uniformMinimum() const { return m_uniformMinimum; }
    float uniformMaximum() const { return m_uniformMaximum; }
    const std::vector<Choice>& choices() const { return m_choices; }

    // Reading a property of another kind of input gives 0 (false, an
    // invalid colour); writing one changes nothing.
    int animationMode() const;
    float value() const;
    float leftValue() const;
    float rightValue() const;
    bool timeMode() const;
    float tempoMultiplier() const;
    float speed() const;
    bool invert() const;
    bool checked() const;
    QColor color() const;
    QStringList labels() const;
    int currentIndex() const;
    QPointF coordinates() const;
    AssignableInterfaceBase* assignableInterface() const { return m_interface.get(); }

    void setAnimationMode(int mode);
    // Only while the parameter is not animated.
    void setValue(float percent);
    void setLeftValue(float percent);
    void setRightValue(float percent);
    void setTimeMode(bool speedMode);
    void setTempoMultiplier(float multiplier);
    void setSpeed(float speed);
    void setInvert(bool invert);
    void setChecked(bool checked);
    void setColor(const QColor& color);
    void setCurrentIndex(int index);
    void setCoordinates(const QPointF& percent);
    void setPhase(float phase);

    // One value in 0..1 applied by the input's kind: EVENT triggers, BOOL
    // is checked above 0.5, FLOAT takes it as a fraction of its range, LONG
    // picks the entry at that fraction of its list.
    void setNormalizedValue(float x);
    // Values in uniform units, as the widget rows give them.
    void setValueFromAny(const AnyValue& value);
    void setLeftValueFromAny(const AnyValue& value);
    void setRightValueFromAny(const AnyValue& value);
    float minimumValue() const;
    float maximumValue() const;
    float floatValue() const;

    SharedShaderUniformBlueprint blueprint() const;
    SharedShaderUniformBlueprint randomBlueprint() const;
    // Applies the blueprint that carries the input's name; once the
    // animation is set every change signal is emitted (unless the backend is
    // gone by then) and done runs, in any case.
    void applyBlueprint(const std::vector<SharedShaderUniformBlueprint>& blueprints, std::function<void()> done);

    // Without a recorder, edits change the input and record nothing.
    void setEditRecorder(EditRecorder recorder) { m_editRecorder = std::move(recorder); }
    // Opens an edit unless one is open. The QML editors reach both through
    // ShaderViews.
    void beginEdit();
    // Closes the open edit, recording it when it changed the input.
    void endEdit();
    bool isEditing() const { return m_editStart != nullptr; }

    // Percent of the input's range to uniform units and back.
    float toUniform(float percent) const;
    float toPercent(float uniform) const;

public slots:
    // An EVENT input is true for one frame.
    void trigger();

signals:
    void animationModeChanged();
    void valueChanged();
    void leftValueChanged();
    void rightValueChanged();
    void timeModeChanged();
    void tempoMultiplierChanged();
    void speedChanged();
    void invertChanged();
    void checkedChanged();
    void colorChanged();
    void currentIndexChanged();
    void coordinatesChanged();
    void phaseChanged();
    void assignableInterfaceChanged();

private:
    void makeActions(CommandPrefix commandPrefix, ActionRegistrar actionRegistrar, ValueBinding valueBinding);
    bool holdsFloat() const;
    int choiceIndexOf(int value) const;
    QPointF toPercentPoint(float x, float y) const;

    // Declared in this order so that the interface goes first (its bindings
    // are withdrawn), then the choices, then the parameter.
    std::unique_ptr<Parameter> m_parameter;
    GLShaderEffectId m_effect;
    QString m_name;
    QString m_label;
    ISFInputType m_isfType;
    float m_uniformMinimum = 0.f;
    float m_uniformMaximum = 1.f;
    std::vector<Choice> m_choices;
    EditRecorder m_editRecorder;
    // The state when the open edit began; null when none is open.
    SharedShaderUniformBlueprint m_editStart;
    QMetaObject::Connection m_stackWatch;
    std::unique_ptr<AssignableInterface<SharedConstants::UniformAction>> m_interface;
    // Cleared on destruction: work queued from other threads checks it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace OV2
