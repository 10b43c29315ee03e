/*
 * Runs one cyclic envelope over the objects of a path and binds it to the opacity of their colour
 * and special looks, each object a step further in phase. The envelope is requested from the
 * render side at apply and its identifier comes back in a callback; until the set is ready, calls
 * that need it wait in a queue, while the fields already hold the new settings. Releasing the
 * effect drops the bindings but keeps the envelope for the next apply, and the destructor removes
 * it.
 */
#include "app/Effects/snakeeffectparameters.h"

#include "src/core/base/ovcheck.h"
#include "app/Effects/effectsrenderside.h"
#include "app/Effects/shaderlooks.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <string_view>

namespace OV2 {

namespace {
const int ColorEffects[] = {3, 4, 5};
// The order is a priority, since firstOf returns the first entry the object has: with 12 and 8
// both present, 12 is the one dimmed.
const int SpecialEffects[] = {12, 8, 6, 15, 11, 7, 13, 9, 10, 14};

// A special look of shader files whose descriptor declares the opacity.
bool dimsLook(const ShaderLookRow& row)
{
    // A structure's descriptor may declare the opacity uniform too, but the snake works on special
    // fillings, so the category is tested as well.
    return row.dimmedBySnake && row.spec.category == EffectType::Special;
}

template<std::size_t N>
int firstOf(const AbstractGroupObject& object, const int (&effects)[N])
{
    for (int e : effects)
        if (object.hasEffect(e))
            return e;
    return -1;
}
} // namespace

int colorEffectOf(const AbstractGroupObject& object)
{
    return firstOf(object, ColorEffects);
}

int specialEffectOf(const AbstractGroupObject& object)
{
    // A built-in look wins over one of shader files when the object has both.
    const int builtIn = firstOf(object, SpecialEffects);
    if (builtIn >= 0)
        return builtIn;
    // Then the special looks of shader files the snake dims.
    for (const ShaderLookRow& row : shaderLookRows())
        if (dimsLook(row) && object.hasEffect(toInt(row.effect)))
            return toInt(row.effect);
    return -1;
}

GLAppearanceID colorAppearanceOf(const AbstractGroupObject& object)
{
    // An object without such a look gives a null identifier, which the binding code tests before
    // using it.
    const int e = colorEffectOf(object);
    return e < 0 ? GLAppearanceID() : object.getAppearanceID(e);
}

GLAppearanceID specialAppearanceOf(const AbstractGroupObject& object)
{
    const int e = specialEffectOf(object);
    return e < 0 ? GLAppearanceID() : object.getAppearanceID(e);
}

SnakeEffectParameters::SnakeEffectParameters() : FieldTableSet(Effect::Snake)
{
    connectTempo();
}

// The settings are copied, but the envelope, the guarded path objects, the queue and the alive
// flag are not in the list. The copy therefore requests an envelope of its own at apply and has
// nothing to bind until setPathObjects is called on it.
SnakeEffectParameters::SnakeEffectParameters(const SnakeEffectParameters& o)
    : FieldTableSet(o)
    , sustain(o.sustain)
    , releaseMs(o.releaseMs)
    , tempoMode(o.tempoMode)
    , frequency(o.frequency)
    , tempoMultiplier(o.tempoMultiplier)
    , pathPoints(o.pathPoints)
    , snakeObjects(o.snakeObjects)
    , applyOnColor(o.applyOnColor)
    , applyOnSpecial(o.applyOnSpecial)
    , direction(o.direction)
{
    // Signal connections do not come with a copy, so the new set has to make its own.
    connectTempo();
}

SnakeEffectParameters::~SnakeEffectParameters()
{
    *m_alive = false;
    // The flag is cleared first for a creation still under way: its callback then removes the late
    // envelope. One whose identifier has already arrived is removed here.
    if (!m_envelope.isNull())
        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
            side->removeRessource(m_envelope);
}

void SnakeEffectParameters::connectTempo()
{
    QObject::connect(&Tempo::instance(), &Tempo::bpmChanged, this, [this](double) {
        if (!tempoMode)
            return;
        // The frequency is worked out when the call runs, so one that waited in the queue uses the
        // tempo of that moment.
        post([this] {
            if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
                side->setLFOFrequency(m_envelope, effectiveFrequency());
        });
    });
}

const EffectFields<SnakeEffectParameters>& SnakeEffectParameters::fields()
{
    using S = SnakeEffectParameters;
    using effectfields::learned;
    using effectfields::shown;
    // The sustain and release are edited in seconds, the slider in
    // hundredths (25: 0.25 s), the speed as a percentage.
    static const EffectFields<S> table{
        shown<S>(learned<S>({"sustain", &S::sustain, nullptr, false, {}, false, true}, "Step / Sustain"), "Step",
                 {"Sustain (s)", 0, 0, 25, EditorStart::Seconds}),
        shown<S>(learned<S>({"release", &S::releaseMs, nullptr, false, {}, false, true}, "Step / Release"), "Step",
                 {"Release (s)", 0, 0, 25, EditorStart::Seconds}),
        {"tempoMode", &S::tempoMode, nullptr, true},
        shown<S>(learned<S>({"frequency", &S::frequency}, "Speed"), "Speed", {"Speed", 0, 0, 50, EditorStart::Percent}),
        {"tempoMultiplier", &S::tempoMultiplier},
        {"snakeObjects", std::monostate(), nullptr, false, {}, false, true},
        {"applyOnColor", &S::applyOnColor},
        {"applyOnSpecial", &S::applyOnSpecial},
        // The direction switch goes by the tab's name.
        shown<S>(learned<S>({"direction", &S::direction}, ""), "Path"),
    };
    return table;
}

float SnakeEffectParameters::effectiveFrequency() const
{
    // In tempo mode the result depends on the current tempo, so it must be sent again at each
    // tempo change, which connectTempo does.
    return tempoMode ? Tempo::instance().secondsToBeats(tempoMultiplier) : frequency;
}

void SnakeEffectParameters::post(std::function<void()> call)
{
    if (ready()) {
        call();
        return;
    }
    // The queued calls capture this; they are kept in a member, so they go when the set does.
    m_deferred.push_back(std::move(call));
}

void SnakeEffectParameters::runDeferred()
{
    while (ready() && !m_deferred.empty()) {
        // Moved out and popped before it runs, so that a call which alters the queue cannot
        // destroy the function being executed.
        auto call = std::move(m_deferred.front());
        m_deferred.pop_front();
        call();
    }
}

bool SnakeEffectParameters::appliesTo(int e) const
{
    if (e >= 3 && e <= 5)
        return applyOnColor;
    if ((e >= 6 && e <= 9) || (e >= 11 && e <= 15))
        return applyOnSpecial;
    // The row is null for a built-in number, so this concerns looks of shader files: one the snake
    // does not dim gives false whatever applyOnSpecial holds.
    if (const ShaderLookRow* row = shaderLookRow(e))
        return dimsLook(*row) && applyOnSpecial;
    return false;
}

void SnakeEffectParameters::bindLooks(bool colour)
{
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side)
        return;
    const bool on = colour ? applyOnColor : applyOnSpecial;
    for (AbstractGroupObject* object : m_pathObjects.alive()) {
        const GLAppearanceID id = colour ? colorAppearanceOf(*object) : specialAppearanceOf(*object);
        if (id.isNull())
            continue;
        if (on) {
            side->bindAppearanceParameterToRessource(m_envelope, object->sceneID, object->renderGroupID,
                                                     object->sceneObjectID, id, SnakeOpacityUniform);
        } else {
            side->unbindAppearanceParameterFromRessource(m_envelope, object->sceneID, object->renderGroupID,
                                                         object->sceneObjectID, id, SnakeOpacityUniform);
            // Once unbound, nothing drives the uniform any more; without this the look could stay
            // at the last opacity the envelope gave it.
            side->setAppearanceParameter(object->sceneID, object->renderGroupID, object->sceneObjectID, id,
                                         SnakeOpacityUniform, AnyValue(1.0f));
        }
    }
}

void SnakeEffectParameters::bindColor()
{
    bindLooks(true);
}

void SnakeEffectParameters::bindSpecial()
{
    bindLooks(false);
}

void SnakeEffectParameters::unbindAll()
{
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side)
        return;
    // Drops the bindings of the whole envelope at once, then both looks of each path object go
    // back to full opacity.
    side->unregisterAllClientsOfRessource(m_envelope);
    for (AbstractGroupObject* object : m_pathObjects.alive())
        for (GLAppearanceID id : {colorAppearanceOf(*object), specialAppearanceOf(*object)})
            if (!id.isNull())
                side->setAppearanceParameter(object->sceneID, object->renderGroupID, object->sceneObjectID, id,
                                             SnakeOpacityUniform, AnyValue(1.0f));
}

void SnakeEffectParameters::phaseStep()
{
    const GroupObjectList path = m_pathObjects.alive();
    // An empty path has no step, and the division below needs a count above zero.
    if (path.empty())
        return;
    // One cycle is spread over the path: eight objects give a factor of 0.125, or -0.125 for the
    // other direction, which reverses the travel.
    const float s = direction == LEFT ? 1.0f : -1.0f;
    if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
        side->setRessourceInterSetPhaseFactor(m_envelope, s / float(path.size()));
}

void SnakeEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    Q_UNUSED(objects)
    Q_UNUSED(phaseIndex)
    m_applied = true;
    // A second envelope must not be requested while one exists or is on its way, so a repeated
    // apply just renews the bindings, at once or through the queue.
    if (!m_envelope.isNull() || m_creating) {
        post([this] { bindColor(); });
        post([this] { bindSpecial(); });
        return;
    }
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    // With no render side, m_creating is still clear, so a later apply can make the request.
    if (!side)
        return;
    // Set before the request, so that a callback running inside addRessource can still clear it.
    m_creating = true;
    auto* envelope = new CyclicEnveloppe(effectiveFrequency(), 0.0f, 1.0f);
    // The callback may come after this set is destroyed, so it holds its own reference to the flag
    // and tests it before touching a member.
    std::shared_ptr<bool> alive = m_alive;
    side->addRessource(envelope, [this, alive](RessourceID id) {
        if (!*alive) {
            // The set is gone and nothing else knows this identifier, so the envelope is removed
            // here.
            if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide(); side && !id.isNull())
                side->removeRessource(id);
            return;
        }
        m_creating = false;
        m_envelope = id;
        if (id.isNull()) {
            // Refused: the waiting edits would never run.
            m_deferred.clear();
            return;
        }
        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide()) {
            // Reads the fields as they are now, so a sustain, release or speed edited while
            // waiting is already included.
            side->setEnveloppe(id, 0.0f, 0.0f, float(sustain), float(releaseMs), 1.0f);
            side->setLFOFrequency(id, effectiveFrequency());
        }
        // The effect may have been released while the envelope was being made; then nothing is
        // bound.
        if (m_applied) {
            bindColor();
            bindSpecial();
        }
        phaseStep();
        // Last, so that the queued calls act on an envelope whose shape, rate and phase are set.
        runDeferred();
    });
}

void SnakeEffectParameters::release(const GroupObjectList& objects)
{
    // The argument is ignored because the bindings of the whole path are dropped. Clearing
    // m_applied keeps a later switch or path change from binding again.
    Q_UNUSED(objects)
    m_applied = false;
    post([this] { unbindAll(); });
}

void SnakeEffectParameters::setSustain(int ms)
{
    sustain = ms;
    // The sustain goes in the third place, as in the creation callback; the other places get -1
    // instead of this set's own numbers.
    post([this, ms] {
        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
            side->setEnveloppe(m_envelope, -1.0f, -1.0f, float(ms), -1.0f, -1.0f);
    });
}

void SnakeEffectParameters::setRelease(int ms)
{
    releaseMs = ms;
    post([this, ms] {
        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
            side->setEnveloppe(m_envelope, -1.0f, -1.0f, -1.0f, float(ms), -1.0f);
    });
}

void SnakeEffectParameters::setFrequency(float f)
{
    frequency = f;
    // In tempo mode the speed is just stored; setTempoMode sends it through effectiveFrequency
    // when the mode goes back.
    if (!tempoMode)
        post([this, f] {
            if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
                side->setLFOFrequency(m_envelope, f);
        });
}

void SnakeEffectParameters::setTempoMultiplier(float m)
{
    tempoMultiplier = m;
    if (tempoMode)
        post([this] {
            if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
                side->setLFOFrequency(m_envelope, effectiveFrequency());
        });
}

void SnakeEffectParameters::setTempoMode(bool tempo)
{
    tempoMode = tempo;
    post([this] {
        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
            side->setLFOFrequency(m_envelope, effectiveFrequency());
    });
}

void SnakeEffectParameters::setApplyOnColor(bool on)
{
    applyOnColor = on;
    // While the effect is not applied the field alone changes, and the next apply reads it in
    // bindLooks.
    if (m_applied)
        post([this] { bindColor(); });
}

void SnakeEffectParameters::setApplyOnSpecial(bool on)
{
    applyOnSpecial = on;
    if (m_applied)
        post([this] { bindSpecial(); });
}

void SnakeEffectParameters::setDirection(int d)
{
    direction = d;
    post([this] { phaseStep(); });
}

void SnakeEffectParameters::forgetObject(const AbstractGroupObject* object)
{
    GroupObjectList path = m_pathObjects.alive();
    // The const is cast away to match the list's element type; the object itself is not modified
    // here.
    path.remove(const_cast<AbstractGroupObject*>(object));
    m_pathObjects = GuardedObjectList(path);
}

void SnakeEffectParameters::setPathObjects(const GroupObjectList& objects)
{
    // Has to come before the new list is stored: unbindAll restores the opacity of the objects in
    // m_pathObjects, and objects leaving the path would otherwise keep their last value.
    post([this] { unbindAll(); });
    m_pathObjects = GuardedObjectList(objects);
    snakeObjects.clear();
    for (AbstractGroupObject* object : objects)
        snakeObjects.push_back(object->shapeID().value());
    // Objects chosen directly replace a path given as points.
    pathPoints.clear();
    // The phase step is renewed with the bindings because it depends on the number of objects in
    // the new path.
    post([this] {
        if (m_applied) {
            bindColor();
            bindSpecial();
        }
        phaseStep();
    });
}

void SnakeEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    using namespace effectxml;
    const std::string_view tag(element);
    if (tag == "sustain" || tag == "release") {
        putFloat(xml, element, float(tag == "sustain" ? sustain : releaseMs));
        return;
    }
    QStringList ids;
    for (quint32 id : snakeObjects)
        ids << QString::number(id);
    // Identifiers 4, 7 and 9 are written as "4;7;9".
    QXmlPut::putString(xml, QLatin1String(element), ids.join(QLatin1Char(';')));
}

void SnakeEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    using namespace effectxml;
    const std::string_view tag(element);
    // The number is read as a float and cut towards zero: 250.8 becomes 250.
    if (tag == "sustain" || tag == "release") {
        (tag == "sustain" ? sustain : releaseMs) = int(getFloat(xml, element));
        return;
    }
    // Absence of the identifiers is accepted, because the record may hold path points instead;
    // when those are absent as well, findNextOrThrow reports it.
    if (xml.findNext(QLatin1String(element))) {
        // Empty parts and parts that are not numbers are passed over: "4;;x;9" gives 4 and 9.
        for (const QString& part : xml.getString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint id = part.toUInt(&ok);
            if (ok)
                snakeObjects.push_back(id);
        }
        return;
    }
    xml.findNextOrThrow(QStringLiteral("pathPoints"));
    const QVector<double> numbers = xml.getDoubleVector();
    // Points come in pairs; a lone last number is dropped.
    ov_verify(numbers.size() % 2 == 0,
              OV_CHECK_MSG("app/Effects/snakeeffectparameters",
                           QStringLiteral("Snake pathPoints hold an odd count of numbers")));
    for (int i = 0; i + 1 < numbers.size(); i += 2)
        pathPoints.emplace_back(numbers[i], numbers[i + 1]);
}

} // namespace OV2
