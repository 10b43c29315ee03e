/*
 * Translates between one shader input's parameter, which holds values in the uniform's units, and
 * the percent, index, colour and point scales of QML and bound controllers. The value setters
 * check that the parameter holds the expected type, drop a repeated value, convert, write to the
 * parameter and emit a signal; the getters convert back on each read, so no converted value is
 * cached. Controller actions reach the same setters after a hop to the GUI thread, guarded by a
 * shared alive flag. An edit is a pair of blueprint snapshots, taken by beginEdit and endEdit and
 * handed to the recorder when they differ.
 */
#include "app/Sources/ov_shaderISF/uniformbackend.h"

#include "app/Actions/undoredostack.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/commands/shaderuniformwrappers.h"
#include "src/ressource/rangedsettings.h"
#include "src/ressource/ressourceclient.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

using Action = SharedConstants::UniformAction;

// The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
// exact: an int is not read as a float. The pointer refers into v and is good only as long as v
// keeps its value.
template<class T>
const T* held(const AnyValue& v)
{
    return std::any_cast<T>(&v);
}

// Anything but a float reads as 0, so callers that must tell a real 0 from another type test
// held<float> first.
float floatOf(const AnyValue& v)
{
    const float* f = held<float>(v);
    return f ? *f : 0.f;
}

// Controllers deliver on their own threads; the parameter is the GUI
// thread's. Runs at once on the GUI thread, else queued there, and not at
// all once the backend is gone.
void onGuiThread(const std::shared_ptr<bool>& alive, std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event loop to queue on, so the work runs on the calling
    // thread.
    if (!app || QThread::currentThread() == app->thread()) {
        if (*alive)
            work();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [alive, work = std::move(work)] {
            // The flag is tested when the work runs, not when it is queued: the backend may be
            // destroyed in between. The captured shared pointer keeps the flag itself readable
            // after that.
            if (*alive)
                work();
        },
        Qt::QueuedConnection);
}

// Whether two states of an input hold the same settings and values, as
// they are saved.
bool sameState(const ShaderUniformBlueprint& a, const ShaderUniformBlueprint& b)
{
    // The XML below covers the animable parameters alone, so the name, the input type and the
    // value type are compared apart from it.
    if (a.name != b.name || a.type != b.type || a.animableParameters.valueType != b.animableParameters.valueType)
        return false;
    try {
        const QString element = QStringLiteral("uniform");
        return AnimableParameterBlueprint::toXml(a.animableParameters, element)
               == AnimableParameterBlueprint::toXml(b.animableParameters, element);
    } catch (const std::bad_any_cast&) {
        // A value that cannot be written out counts as a difference, so endEdit records the edit
        // rather than dropping it.
        return false;
    }
}

} // namespace

int UniformBackend::editorKindOf(ISFInputType type)
{
    switch (type) {
    case ISFInputType::EVENT: return EventKind;
    case ISFInputType::BOOL: return BooleanKind;
    case ISFInputType::LONG: return ChoiceKind;
    case ISFInputType::FLOAT: return FloatKind;
    case ISFInputType::POINT2D: return PointKind;
    case ISFInputType::COLOR: return ColourKind;
    // Callers can ask about a type before making a backend for it; type() treats the same -1 as a
    // failed check.
    default: return -1;
    }
}

// The order in the body matters: the uniform range is settled before makeActions, which sizes the
// choice action from m_uniformMaximum. The choices themselves are filled last, so makeActions must
// not read m_choices.
UniformBackend::UniformBackend(GLShaderEffectId effect, const ISFInput& input, RessourceClient* client,
                               CommandPrefix commandPrefix, ActionRegistrar actionRegistrar,
                               ValueBinding valueBinding, QObject* parent)
    : QObject(parent)
    , m_parameter(makeShaderUniformClientWrapper(mappingGLManager(), effect, input, client))
    , m_effect(effect)
    , m_name(QString::fromStdString(input.name))
    , m_label(input.label.empty() ? m_name : QString::fromStdString(input.label))
    , m_isfType(input.type)
{
    // Its shader backend deletes it, never QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    m_parameter->setReady(true);
    // A choice input's range counts list positions, not the entries' values: four entries give
    // 0..3. The size is cast to int before the subtraction, so an empty list gives -1 and not a
    // huge unsigned number.
    if (input.type == ISFInputType::LONG) {
        m_uniformMinimum = 0.f;
        m_uniformMaximum = float(int(input.values.size()) - 1);
    } else if (input.type == ISFInputType::FLOAT) {
        // MIN and MAX fall back separately, so an input that sets one of them keeps it and takes
        // the other from the client's type. Types other than LONG and FLOAT keep the members'
        // 0..1.
        m_uniformMinimum = input.min.isSet ? input.min.floatValue
                                           : anyCast<float>(RessourceClient::defaultMinForType(client->type()));
        m_uniformMaximum = input.max.isSet ? input.max.floatValue
                                           : anyCast<float>(RessourceClient::defaultMaxForType(client->type()));
    }
    makeActions(std::move(commandPrefix), std::move(actionRegistrar), valueBinding);
    for (const auto& entry : input.values)
        m_choices.push_back({QString::fromUtf8(entry.first.c_str()), entry.second.longValue});
}

// The flag is cleared before anything is torn down, so work still queued from controller threads
// finds it false and leaves the object alone.
UniformBackend::~UniformBackend()
{
    *m_alive = false;
    QObject::disconnect(m_stackWatch);
    // The bindings go with the interface, before the parameter they drive.
    m_interface.reset();
    m_choices.clear();
}

void UniformBackend::makeActions(CommandPrefix commandPrefix, ActionRegistrar actionRegistrar, ValueBinding valueBinding)
{
    const QString inputName = m_name;
    // Gives a function, not a string: the prefix is asked for at each call, so a rename shows up
    // in the command name. With prefix "A" and input "size", "%1 / LFO Min" becomes "A / size /
    // LFO Min".
    auto nameOf = [commandPrefix, inputName](const char* format) {
        const QString f = QString::fromLatin1(format);
        return [commandPrefix, inputName, f] {
            return f.arg(QStringLiteral("%1 / %2").arg(commandPrefix(), inputName));
        };
    };
    // The handlers hold their own reference to the flag, because they capture a bare this that
    // must not be used until the flag has been tested on the GUI thread.
    const std::shared_ptr<bool> alive = m_alive;
    // Float handlers get the value in the action's range.
    auto floatHandler = [this, alive](std::function<void(UniformBackend&, float)> apply) {
        return [this, alive, apply](SceneID, int, float v) { onGuiThread(alive, [this, apply, v] { apply(*this, v); }); };
    };
    auto percent = [] { return UniformBackend::defaultRangedSettings().clone(); };
    // The range of a list position, both ends included: five entries give 0..4.
    auto counted = [](int count) { return std::make_unique<CountedRangedSettings>(0.f, float(count - 1)); };
    // The registrar gets a plain pointer; the action stays owned by the actions array and, later,
    // by m_interface.
    AssignableAction::Setup setup = [actionRegistrar](AssignableAction& a) {
        if (actionRegistrar)
            actionRegistrar(&a);
    };

    const bool valueAction = valueBinding == ValueBinding::Action;
    AssignableInterfaceBase::Actions actions;
    // Captures by reference, which is fine for a helper called within this function; what it
    // stores in the action is made from copies.
    auto addFloat = [&](Action id, const char* format, std::unique_ptr<RangedSettings> range,
                        std::function<void(UniformBackend&, float)> apply) {
        actions[int(id)] = std::make_unique<FloatAssignableAction>(floatHandler(std::move(apply)), nameOf(format),
                                                                   std::move(range), actionRegistrar);
    };
    switch (m_isfType) {
    case ISFInputType::EVENT:
        // The delivered value is ignored: every activation triggers, whatever it carries.
        actions[int(Action::Trigger)] = std::make_unique<AssignableAction>(
            ActionValueType::Bool,
            [this, alive](SceneID, int, const ActionValue&) { onGuiThread(alive, [this] { trigger(); }); },
            nameOf("%1 / Trigger"), setup);
        break;
    case ISFInputType::BOOL:
        // With a Row binding the settings row registers the "Value" name, so no second action may
        // take it here.
        if (!valueAction)
            break;
        // Every activation flips the box, whatever the bound value.
        actions[int(Action::SetChecked)] = std::make_unique<AssignableAction>(
            ActionValueType::Toggle,
            [this, alive](SceneID, int, const ActionValue&) {
                onGuiThread(alive, [this] { setChecked(!checked()); });
            },
            nameOf("%1 / Value"), setup);
        break;
    case ISFInputType::LONG:
        // An empty list has a maximum of -1, which would give a count of 0 and a range of 0..-1;
        // the lower bound of 1 makes it 0..0. Fractions are cut off, so 2.9 selects entry 2.
        addFloat(Action::SetCurrentIndex, "%1 / Value", counted(std::max(1, int(m_uniformMaximum) + 1)),
                 [](UniformBackend& b, float v) { b.setCurrentIndex(int(v)); });
        break;
    case ISFInputType::FLOAT:
        // The row takes over the value alone; the LFO actions below are made with either binding.
        if (valueAction)
            addFloat(Action::SetValue, "%1 / Value", percent(), [](UniformBackend& b, float v) { b.setValue(v); });
        addFloat(Action::SetAnimationMode, "%1 / LFO Mode", counted(AnimableParameterBase::AnimationTypeCount),
                 [](UniformBackend& b, float v) {
                     const int mode = int(v);
                     if (mode != b.animationMode())
                         b.setAnimationMode(mode);
                 });
        addFloat(Action::SetLeftValue, "%1 / LFO Min", percent(), [](UniformBackend& b, float v) { b.setLeftValue(v); });
        addFloat(Action::SetRightValue, "%1 / LFO Max", percent(),
                 [](UniformBackend& b, float v) { b.setRightValue(v); });
        // The controller value is a position in the tempo list, not a multiplier. The entry at
        // that position supplies the multiplier, and a position outside the list is dropped.
        addFloat(Action::SetTempoMultiplier, "%1 / LFO Tempo", counted(int(SharedConstants::tempoMultiplierList.size())),
                 [](UniformBackend& b, float v) {
                     const int index = int(v);
                     const QVariantList& list = SharedConstants::tempoMultiplierList;
                     if (index < 0 || index >= list.size())
                         return;
                     b.setTempoMultiplier(list.at(index).toMap().value(QStringLiteral("value")).toFloat());
                 });
        addFloat(Action::SetSpeed, "%1 / LFO Speed", percent(), [](UniformBackend& b, float v) { b.setSpeed(v); });
        break;
    case ISFInputType::POINT2D:
        // An axis action moves one axis and passes the other one's current percent back in, since
        // setCoordinates takes both together.
        addFloat(Action::SetX, "%1 / X", percent(),
                 [](UniformBackend& b, float v) { b.setCoordinates(QPointF(v, b.coordinates().y())); });
        addFloat(Action::SetY, "%1 / Y", percent(),
                 [](UniformBackend& b, float v) { b.setCoordinates(QPointF(b.coordinates().x(), v)); });
        break;
    default: break;
    }
    auto iface = std::make_unique<AssignableInterface<Action>>();
    iface->setActions(std::move(actions));
    // The member takes the interface once its actions are in place, so assignableInterface() does
    // not hand out a half-filled one.
    m_interface = std::move(iface);
    emit assignableInterfaceChanged();
}

int UniformBackend::type() const
{
    const int kind = editorKindOf(m_isfType);
    ov_verify(kind >= 0, OV_CHECK_MSG("app/Sources/ov_shaderISF/uniformbackend", "ISF type not supported yet"));
    return kind;
}

bool UniformBackend::holdsFloat() const
{
    return held<float>(m_parameter->value()) != nullptr;
}

// Built once on first use and shared by reference. An action owns its range, so makeActions clones
// this one for each percent action.
const RangedSettings& UniformBackend::defaultRangedSettings()
{
    static const RangedSettings range(AnimableParameterBackend::defaultRangedSettings());
    return range;
}

// A linear map from the percent scale to the input's range. With a range of -1..1, 25 percent
// normalizes to 0.25 and gives -1 + 2 * 0.25 = -0.5.
float UniformBackend::toUniform(float percent) const
{
    const float t = UniformBackend::defaultRangedSettings().normalize(percent);
    return m_uniformMinimum + (m_uniformMaximum - m_uniformMinimum) * t;
}

float UniformBackend::toPercent(float uniform) const
{
    const float span = m_uniformMaximum - m_uniformMinimum;
    // An input whose MIN equals its MAX has no scale to place a value on; 0 avoids the division by
    // zero.
    if (span == 0.f)
        return 0.f;
    return UniformBackend::defaultRangedSettings().denormalize((uniform - m_uniformMinimum) / span);
}

// ---- reads

int UniformBackend::animationMode() const
{
    return m_parameter->animationMode();
}

float UniformBackend::value() const
{
    return holdsFloat() ? toPercent(floatOf(m_parameter->value())) : 0.f;
}

// The LFO's lower end is shown on the input's full range, the same scale as value(), so the two
// can be drawn on one slider.
float UniformBackend::leftValue() const
{
    return held<float>(m_parameter->minValue()) ? toPercent(floatOf(m_parameter->minValue())) : 0.f;
}

float UniformBackend::rightValue() const
{
    return held<float>(m_parameter->maxValue()) ? toPercent(floatOf(m_parameter->maxValue())) : 0.f;
}

// Mode 1 runs the LFO by speed, as setTimeMode writes it; any other mode reads as false.
bool UniformBackend::timeMode() const
{
    return m_parameter->timeMode() == 1;
}

float UniformBackend::tempoMultiplier() const
{
    return m_parameter->tempoMultiplier();
}

// The inverse of the 0.1 in setSpeed: a frequency of 0.5 reads as 5. The two factors have to
// change together.
float UniformBackend::speed() const
{
    return m_parameter->frequency() * 10.f;
}

bool UniformBackend::invert() const
{
    return m_parameter->invert();
}

bool UniformBackend::checked() const
{
    const bool* b = held<bool>(m_parameter->value());
    return b && *b;
}

QColor UniformBackend::color() const
{
    const glm::vec4* c = held<glm::vec4>(m_parameter->value());
    if (!c)
        return QColor();
    // Components are limited to 0..1 for display, so a stored 1.4 reads as 1; the parameter keeps
    // its own value.
    return QColor::fromRgbF(qBound(0.f, c->r, 1.f), qBound(0.f, c->g, 1.f), qBound(0.f, c->b, 1.f),
                            qBound(0.f, c->a, 1.f));
}

QStringList UniformBackend::labels() const
{
    QStringList out;
    for (const Choice& c : m_choices)
        out << c.label;
    return out;
}

// Finds the list position of a stored entry value: with values 0, 10 and 20, 20 is at position 2.
// Duplicates give the first position, and a value not in the list gives 0.
int UniformBackend::choiceIndexOf(int value) const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].value == value)
            return int(i);
    return 0;
}

int UniformBackend::currentIndex() const
{
    const int* v = held<int>(m_parameter->value());
    return v ? choiceIndexOf(*v) : 0;
}

// Places a point within the parameter's minimum and maximum, in whole percents, with y measured
// down from the top. In a 0..1 square, (0.25, 0.25) gives (25, 75). An axis without extent gives 0
// instead of dividing by zero.
QPointF UniformBackend::toPercentPoint(float x, float y) const
{
    const glm::vec2* low = held<glm::vec2>(m_parameter->minValue());
    const glm::vec2* high = held<glm::vec2>(m_parameter->maxValue());
    if (!low || !high)
        return QPointF();
    const float w = high->x - low->x;
    const float h = high->y - low->y;
    return QPointF(w == 0.f ? 0.0 : std::round((x - low->x) * 100.f / w),
                   h == 0.f ? 0.0 : std::round((high->y - y) * 100.f / h));
}

QPointF UniformBackend::coordinates() const
{
    const glm::vec2* v = held<glm::vec2>(m_parameter->value());
    return v ? toPercentPoint(v->x, v->y) : QPointF();
}

// In uniform units, unlike leftValue(), which is the same bound in percent.
float UniformBackend::minimumValue() const
{
    return floatOf(m_parameter->minValue());
}

float UniformBackend::maximumValue() const
{
    return floatOf(m_parameter->maxValue());
}

float UniformBackend::floatValue() const
{
    return floatOf(m_parameter->value());
}

// ---- writes

void UniformBackend::setAnimationMode(int mode)
{
    // Modes run from 0 to AnimationTypeCount - 1; anything outside is dropped before it reaches
    // the parameter.
    if (mode == m_parameter->animationMode() || mode < 0 || mode >= AnimableParameterBase::AnimationTypeCount)
        return;
    m_parameter->setAnimationModeAndBind(mode, [] {});
    emit animationModeChanged();
}

void UniformBackend::setValue(float percent)
{
    // While an animation drives the value, a write from the interface is ignored. NaN needs its
    // own test because it compares unequal to everything and would pass the check for a repeated
    // value.
    if (!holdsFloat() || m_parameter->isAnimated() || percent == value() || std::isnan(percent))
        return;
    m_parameter->setUniformValue(AnyValue(toUniform(percent)));
    emit valueChanged();
}

void UniformBackend::setLeftValue(float percent)
{
    // There is no test for a running animation here or in setRightValue: the LFO's ends can be
    // moved while it runs.
    if (!held<float>(m_parameter->minValue()) || percent == leftValue() || std::isnan(percent))
        return;
    m_parameter->setMinValue(AnyValue(toUniform(percent)));
    emit leftValueChanged();
}

void UniformBackend::setRightValue(float percent)
{
    if (!held<float>(m_parameter->maxValue()) || percent == rightValue() || std::isnan(percent))
        return;
    m_parameter->setMaxValue(AnyValue(toUniform(percent)));
    emit rightValueChanged();
}

void UniformBackend::setTimeMode(bool speedMode)
{
    // The interface's bool is compared, not the stored number, so the signal goes out just when
    // the shown state changes.
    if (speedMode == timeMode())
        return;
    m_parameter->setTimeMode(speedMode ? 1 : 0);
    emit timeModeChanged();
}

void UniformBackend::setTempoMultiplier(float multiplier)
{
    if (multiplier == tempoMultiplier() || std::isnan(multiplier))
        return;
    m_parameter->setTempoMultiplier(multiplier);
    emit tempoMultiplierChanged();
}

void UniformBackend::setSpeed(float speed)
{
    if (speed == this->speed() || std::isnan(speed))
        return;
    m_parameter->setFrequency(speed * 0.1f);
    emit speedChanged();
}

void UniformBackend::setInvert(bool invert)
{
    if (invert == this->invert())
        return;
    m_parameter->setInvert(invert);
    emit invertChanged();
}

void UniformBackend::setChecked(bool checked)
{
    // The type test keeps a bool from replacing the value of another kind of input.
    if (!held<bool>(m_parameter->value()) || checked == this->checked())
        return;
    m_parameter->setUniformValue(AnyValue(checked));
    emit checkedChanged();
}

void UniformBackend::setColor(const QColor& color)
{
    // The comparison is with the limited colour that color() shows, not with the raw components.
    if (!held<glm::vec4>(m_parameter->value()) || color == this->color() || m_parameter->isAnimated())
        return;
    m_parameter->setUniformValue(
        AnyValue(glm::vec4(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF()))));
    emit colorChanged();
}

void UniformBackend::setCurrentIndex(int index)
{
    if (!held<int>(m_parameter->value()) || index == currentIndex() || index < 0 || index >= int(m_choices.size()))
        return;
    // The entry's own value is stored, not its position: with values 0, 10 and 20, index 2 stores
    // 20. choiceIndexOf makes the way back.
    m_parameter->setUniformValue(AnyValue(m_choices[std::size_t(index)].value));
    emit currentIndexChanged();
}

void UniformBackend::setCoordinates(const QPointF& percent)
{
    const glm::vec2* low = held<glm::vec2>(m_parameter->minValue());
    const glm::vec2* high = held<glm::vec2>(m_parameter->maxValue());
    if (!held<glm::vec2>(m_parameter->value()) || !low || !high || percent == coordinates())
        return;
    // The inverse of toPercentPoint, with y taken down from the maximum: in a 0..1 square, (25,
    // 75) gives x = 0.25 and y = 1 - 0.75 = 0.25.
    const float x = low->x + (high->x - low->x) * float(percent.x() * 0.01);
    const float y = high->y - float(percent.y() * 0.01) * (high->y - low->y);
    m_parameter->setUniformValue(AnyValue(glm::vec2(x, y)));
    emit coordinatesChanged();
}

void UniformBackend::setPhase(float phase)
{
    if (phase == m_parameter->phase() || std::isnan(phase))
        return;
    m_parameter->setPhase(phase);
    emit phaseChanged();
}

// Writes true without comparing it to the current value, unlike setChecked, so repeated triggers
// all reach the parameter. No change signal is emitted.
void UniformBackend::trigger()
{
    if (held<bool>(m_parameter->value()))
        m_parameter->setUniformValue(AnyValue(true));
}

void UniformBackend::setNormalizedValue(float x)
{
    // NaN has to stop here, as converting it to int in the LONG case is undefined and an EVENT
    // would fire on it.
    if (std::isnan(x))
        return;
    switch (m_isfType) {
    case ISFInputType::EVENT: trigger(); break;
    case ISFInputType::BOOL: setChecked(x > 0.5f); break;
    case ISFInputType::FLOAT: setValue(x * 100.f); break;
    case ISFInputType::LONG:
        if (!m_choices.empty()) {
            const int count = int(m_choices.size());
            // Splits 0..1 into equal parts, one per entry: with four entries, 0.6 gives floor(2.4)
            // = 2. An x of 1 gives 4, which the clamp brings back to the last position, 3; a
            // negative x gives 0.
            setCurrentIndex(std::clamp(int(std::floor(x * float(count))), 0, count - 1));
        }
        break;
    default: break;
    }
}

// Takes a value already in uniform units, so nothing is converted. Equal floats are dropped.
void UniformBackend::setValueFromAny(const AnyValue& v)
{
    if (m_parameter->isAnimated())
        return;
    if (const float* f = held<float>(v); f && holdsFloat() && *f == floatValue())
        return;
    // The value must have exactly the type the parameter holds now; otherwise the write would
    // change the type and the typed getters would fall back to their defaults.
    if (v.type() != m_parameter->value().type())
        return;
    m_parameter->setUniformValue(v);
    emit valueChanged();
}

void UniformBackend::setLeftValueFromAny(const AnyValue& v)
{
    if (const float* f = held<float>(v); f && held<float>(m_parameter->minValue()) && *f == minimumValue())
        return;
    // As for the value, a bound keeps its type: toPercentPoint and setCoordinates need both bounds
    // to stay glm::vec2 on a point input.
    if (v.type() != m_parameter->minValue().type())
        return;
    m_parameter->setMinValue(v);
    emit leftValueChanged();
}

void UniformBackend::setRightValueFromAny(const AnyValue& v)
{
    if (const float* f = held<float>(v); f && held<float>(m_parameter->maxValue()) && *f == maximumValue())
        return;
    if (v.type() != m_parameter->maxValue().type())
        return;
    m_parameter->setMaxValue(v);
    emit rightValueChanged();
}

// Edits do not nest: a second call keeps the first start, and a single endEdit closes them all.
void UniformBackend::beginEdit()
{
    if (m_editStart)
        return;
    m_editStart = blueprint();
    // An undo or redo during the edit changes the input too. Taking the start again after each
    // stack change keeps that out of the recorded step.
    if (UndoRedoStack::exists())
        m_stackWatch = QObject::connect(UndoRedoStack::instance(), &UndoRedoStack::stackChanged, this, [this] {
            if (m_editStart)
                m_editStart = blueprint();
        });
}

void UniformBackend::endEdit()
{
    // The watch ends and the start is cleared before the recorder runs, so a stack change made by
    // recording cannot touch this edit, and isEditing() is already false by then.
    QObject::disconnect(m_stackWatch);
    const SharedShaderUniformBlueprint before = std::move(m_editStart);
    m_editStart = nullptr;
    if (!before)
        return;
    const SharedShaderUniformBlueprint after = blueprint();
    // Only the two ends are compared: a slider taken from 40 to 70 and back to 40 records nothing.
    if (m_editRecorder && !sameState(*before, *after))
        m_editRecorder(m_name, before, after);
}

SharedShaderUniformBlueprint UniformBackend::blueprint() const
{
    return m_parameter->makeBlueprint();
}

SharedShaderUniformBlueprint UniformBackend::randomBlueprint() const
{
    return m_parameter->randomBlueprint();
}

// The completion and this function share one Once, whose destructor runs done if nobody has. done
// must hold a function, because the completion calls it without a test.
void UniformBackend::applyBlueprint(const std::vector<SharedShaderUniformBlueprint>& blueprints,
                                    std::function<void()> done)
{
    // The parameter goes with the backend and may drop its completion: done
    // then runs when the completion is dropped.
    struct Once
    {
        std::function<void()> done;
        ~Once()
        {
            if (done)
                done();
        }
    };
    auto once = std::make_shared<Once>();
    once->done = std::move(done);
    const QPointer<UniformBackend> self(this);
    m_parameter->applyBlueprints(blueprints, [self, once] {
        // The completion may come after the backend is gone; the signals are then skipped, while
        // done still runs below.
        if (self) {
            // An edit open meanwhile goes on from the applied state.
            if (self->m_editStart)
                self->m_editStart = self->blueprint();
            // A blueprint can replace the value, the bounds and the LFO settings together, so
            // every property is announced without working out which ones changed.
            emit self->animationModeChanged();
            emit self->valueChanged();
            emit self->leftValueChanged();
            emit self->rightValueChanged();
            emit self->timeModeChanged();
            emit self->tempoMultiplierChanged();
            emit self->speedChanged();
            emit self->invertChanged();
            emit self->checkedChanged();
            emit self->colorChanged();
            emit self->currentIndexChanged();
            emit self->coordinatesChanged();
            emit self->phaseChanged();
        }
        // done is moved out and the member emptied before the call, so that the destructor of Once
        // finds nothing left and done runs a single time. The explicit null is needed because a
        // moved-from std::function may still hold something.
        const std::function<void()> done = std::move(once->done);
        once->done = nullptr;
        done();
    });
}

} // namespace OV2
