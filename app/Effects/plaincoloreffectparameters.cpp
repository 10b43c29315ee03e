/*
 * Defines three colour fills: one animable colour, a two-colour gradient whose angle can move, and
 * a random colour drawn from a weighted pool. The first two send their values to the objects in
 * apply; the gradient first turns its modes into one animation number and one range for the angle.
 * The random fill instead creates one source per object on the render side and learns the ids
 * through callbacks. Until an apply has had all its answers, edits wait in m_deferred; m_alive,
 * m_generation and m_doomed tell a late callback whether its source is still wanted.
 */
#include "app/Effects/plaincoloreffectparameters.h"

#include "app/Effects/effectsrenderside.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/randomcolorressource.h"
#include "src/ressource/tempo.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace OV2 {

namespace {
const glm::vec4 Blue(0.0f, 0.6f, 1.0f, 1.0f);
// Same red, green and blue as Blue, so a blend between the two changes only the opacity.
const glm::vec4 BlueTransparent(0.0f, 0.6f, 1.0f, 0.0f);
} // namespace

// ---- Plain colour

PlainColorNormalEffectParameters::PlainColorNormalEffectParameters()
    : FieldTableSet(Effect::PlainColorNormal)
    , color(startAnimable(&PlainColorNormalEffectParameters::color))
{
}

const EffectFields<PlainColorNormalEffectParameters>& PlainColorNormalEffectParameters::fields()
{
    static const EffectFields<PlainColorNormalEffectParameters> table{
        effectfields::animable<PlainColorNormalEffectParameters>(
            "color", &PlainColorNormalEffectParameters::color,
            {"plainColor", Blue, BlueTransparent, Blue, glm::vec4(0.0f), glm::vec4(1.0f), true}),
    };
    return table;
}

void PlainColorNormalEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    applyFields(objects, phaseIndex);
    reapplyAnimations(objects, phaseIndex);
}

// ---- Gradient

PlainColorGradientEffectParameters::PlainColorGradientEffectParameters()
    : FieldTableSet(Effect::PlainColorGradient)
    , angle(startAnimable(&PlainColorGradientEffectParameters::angle))
{
    angle.setTimeMode(SpeedMode);
}

const EffectFields<PlainColorGradientEffectParameters>& PlainColorGradientEffectParameters::fields()
{
    using G = PlainColorGradientEffectParameters;
    // The rows with nullptr as third entry (motionMode, both angle bounds, rotateDirection) are
    // not sent by apply; they act only through the animation and range they give the angle.
    static const EffectFields<G> table{
        {"gradientMode", &G::gradientMode, "gradientMode", true},
        {"motionMode", &G::motionMode, nullptr, true},
        {"color1", &G::color1, "gradientColor1"},
        {"color2", &G::color2, "gradientColor2"},
        {"colorsProportion", &G::colorsProportion, "colorsProportion", true},
        {"blendMode", &G::blendMode, "blendMode", true},
        {"gradientAnimationMinAngle", &G::minAngle, nullptr, true},
        {"gradientAnimationMaxAngle", &G::maxAngle, nullptr, true},
        [] {
            // The table is const, so the row is made and altered here before it goes in.
            EffectField<G> row =
                effectfields::animable<G>("animableAngle", &G::angle, animablestarts::share("gradientAngle", 0.0f, 0.0f, 0.25f));
            // Older files hold a plain "angle": read by hand.
            row.byHand = true;
            return row;
        }(),
        {"rotateDirection", &G::rotateDirection, nullptr, true},
    };
    return table;
}

void PlainColorGradientEffectParameters::setAngle(float a, const GroupObjectList& objects, quint32 phaseIndex)
{
    angle.applyValue(a, objects, phaseIndex);
}

// Takes the bounds in either order: (0.75, 0.25) is kept as minimum 0.25 and maximum 0.75. The
// members keep the range for the time when a motion needs it again.
void PlainColorGradientEffectParameters::setAngleRange(float a, float b)
{
    minAngle = std::min(a, b);
    maxAngle = std::max(a, b);
    angle.setMinValue(minAngle);
    angle.setMaxValue(maxAngle);
}

// Maps the three modes to the angle's animation number, with 0 for no animation. Gradient mode 1
// gives 0 whatever the motion is. Otherwise motion 1 gives 5 for LEFT and 6 for any other
// direction, motion 2 gives 1, motion 3 gives 4, and the rest give 0. The direction counts for
// motion 1 only.
int PlainColorGradientEffectParameters::angleAnimationFor(int gradientMode, int motionMode, int rotateDirection)
{
    if (gradientMode == 1)
        return 0;
    switch (motionMode) {
    case 1: return rotateDirection == LEFT ? 5 : 6;
    case 2: return 1;
    case 3: return 4;
    default: return 0;
    }
}

void PlainColorGradientEffectParameters::setMotionMode(int mode, const GroupObjectList& objects, quint32 phaseIndex)
{
    motionMode = mode;
    if (mode < 0 || mode > 3)
        return;
    // The 0 stands for a gradient that is not radial, whatever gradientMode holds; apply and
    // setGradientMode call this method only when the mode is not 1.
    angle.setAnimationMode(angleAnimationFor(0, mode, rotateDirection), objects, phaseIndex);
    if (mode == 0) {
        // With the animation off, the objects need the fixed angle again. The range is left as it
        // was.
        angle.applyValue(angle.value(), objects, 0);
    } else if (mode == 1) {
        // The turning motion runs over the whole range from 0 to 1. The chosen bounds stay in
        // minAngle and maxAngle, so motions 2 and 3 can bring them back.
        angle.setMinValue(0.0f);
        angle.setMaxValue(1.0f);
    } else {
        angle.setMinValue(minAngle);
        angle.setMaxValue(maxAngle);
    }
}

// Sets the same ranges as setMotionMode but switches no animation and reaches no object. For
// motion 0 or an unknown one the range stays as it is.
void PlainColorGradientEffectParameters::applyMotionRange()
{
    if (motionMode == 1) {
        angle.setMinValue(0.0f);
        angle.setMaxValue(1.0f);
    } else if (motionMode == 2 || motionMode == 3) {
        angle.setMinValue(minAngle);
        angle.setMaxValue(maxAngle);
    }
}

// Brings the angle in line with the modes without an object list, by storing the animation number
// instead of switching to it. With gradientMode 1 and motionMode 2 it stores animation 0 but still
// sets the range to minAngle and maxAngle.
void PlainColorGradientEffectParameters::settleDetachedAngle()
{
    angle.storeAnimationMode(angleAnimationFor(gradientMode, motionMode, rotateDirection));
    applyMotionRange();
}

void PlainColorGradientEffectParameters::setRotateDirection(int d, const GroupObjectList& objects, quint32 phaseIndex)
{
    // Kept for every motion, so that a later change to motion 1 picks 5 or 6 from it.
    rotateDirection = d;
    if (motionMode == 1)
        angle.setAnimationMode(d == LEFT ? 5 : 6, objects, phaseIndex);
}

void PlainColorGradientEffectParameters::setGradientMode(int mode, const GroupObjectList& objects, quint32 phaseIndex)
{
    setPlain(&PlainColorGradientEffectParameters::gradientMode, mode, objects);
    // Mode 1 stops the angle but leaves motionMode alone, so going back to another gradient mode
    // restores the former motion.
    if (mode == 1)
        angle.setAnimationMode(0, objects, phaseIndex);
    else
        setMotionMode(motionMode, objects, phaseIndex);
}

void PlainColorGradientEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    using G = PlainColorGradientEffectParameters;
    sendPlain(&G::color1, objects);
    sendPlain(&G::color2, objects);
    sendPlain(&G::blendMode, objects);
    sendPlain(&G::gradientMode, objects);
    // One switch, to the animation the modes make together (a radial
    // gradient's angle does not move). A switch to the motion's animation
    // first, then back, left the angle animated until the render side had
    // answered the first: a project saved meanwhile wrote that animation.
    if (gradientMode != 1) {
        setMotionMode(motionMode, objects, phaseIndex);
    } else {
        angle.setAnimationMode(0, objects, phaseIndex);
        // The motion's range all the same, as the set keeps it.
        applyMotionRange();
    }
    sendPlain(&G::colorsProportion, objects);
    // Comes after the switch, when animation and range are settled: first the fixed value, then
    // the animation again on top of it.
    angle.applyValue(angle.value(), objects, phaseIndex);
    angle.reapplyAnimation(objects, phaseIndex);
}

void PlainColorGradientEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    effectxml::putParameter(xml, element, angle);
}

void PlainColorGradientEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    // Searched among all children; older files hold a plain "angle".
    const QString tag = QLatin1String(element);
    // find only tests for the element; findAndDescend then enters it, and rise must follow so that
    // the reader is back at the level where the next field is looked for.
    if (xml.find(tag)) {
        xml.findAndDescend(tag);
        angle.readXml(xml);
        xml.rise();
    } else {
        // Throws when the file has neither form of the angle. The value is applied with an empty
        // object list, so only the set itself changes.
        xml.findOrThrow(QStringLiteral("angle"));
        angle.applyValue(float(xml.getDouble(0.0)), {}, 0);
    }
}

// ---- Random colour

PlainColorRandomEffectParameters::PlainColorRandomEffectParameters() : FieldTableSet(Effect::PlainColorRandom)
{
    // Three colours of equal weight, so none is favoured at the start.
    m_pool = {{glm::vec4(1.0f), 5}, {glm::vec4(0.0f, 0.6f, 1.0f, 1.0f), 5}, {glm::vec4(1.0f, 0.0f, 0.6f, 1.0f), 5}};
    connectTempo();
}

// Copies the settings and the pool but not the sources, the deferred calls or the shared flags.
// Had m_sources been copied, both destructors would remove the same ids. The copy gets sources of
// its own from its own apply, and needs its own tempo connection because Qt connections don't
// follow a copy.
PlainColorRandomEffectParameters::PlainColorRandomEffectParameters(const PlainColorRandomEffectParameters& o)
    : FieldTableSet(o)
    , frequency(o.frequency)
    , tempoMultiplier(o.tempoMultiplier)
    , tempoMode(o.tempoMode)
    , fade(o.fade)
    , m_pool(o.m_pool)
{
    connectTempo();
}

PlainColorRandomEffectParameters::~PlainColorRandomEffectParameters()
{
    *m_alive = false;
    removeSources();
}

void PlainColorRandomEffectParameters::removeSources()
{
    if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide())
        for (const Source& s : m_sources) {
            // A null LFO id means that the LFO's own callback has not come yet. The source is then
            // left in place and its id noted in m_doomed, and that callback removes both.
            if (s.lfo.isNull()) {
                m_doomed->push_back(s.id);
                continue;
            }
            // The LFO was taken from the source and is registered as unowned, so it is removed
            // before the source it belongs to.
            side->removeRessource(s.lfo);
            side->removeRessource(s.id);
        }
    m_sources.clear();
}

void PlainColorRandomEffectParameters::connectTempo()
{
    // With this as context object, the connection ends with the set. Passing the unchanged
    // tempoMode only makes the sources take a newly computed frequency.
    QObject::connect(&Tempo::instance(), &Tempo::bpmChanged, this, [this](double) { setTempoMode(tempoMode); });
}

const EffectFields<PlainColorRandomEffectParameters>& PlainColorRandomEffectParameters::fields()
{
    using T = PlainColorRandomEffectParameters;
    // The pool row has std::monostate in place of a member, since a list of colours is no single
    // value; writeFieldByHand and readFieldByHand handle it.
    static const EffectFields<T> table{
        {"colorsPool", std::monostate(), nullptr, false, {}, false, true},
        {"frequency", &T::frequency},
        {"tempoMultiplier", &T::tempoMultiplier},
        {"tempoMode", &T::tempoMode},
        {"fade", &T::fade},
    };
    return table;
}

// In tempo mode the result depends on the current tempo and frequency is ignored, so it must be
// asked for anew after each tempo change and not cached.
float PlainColorRandomEffectParameters::effectiveFrequency() const
{
    return tempoMode ? Tempo::instance().secondsToBeats(tempoMultiplier) : frequency;
}

// Runs the call at once when the sources are ready and queues it otherwise. A queued call reads
// m_sources when it runs, not when it was posted, so it finds the sources that have arrived in
// between.
void PlainColorRandomEffectParameters::post(std::function<void()> call)
{
    if (m_ready) {
        call();
        return;
    }
    m_deferred.push_back(std::move(call));
}

void PlainColorRandomEffectParameters::runDeferred()
{
    // Runs in the order of posting, which matters because an index in removeColor or setWeight
    // refers to the pool as the earlier edits left it. Each call is taken off the queue before it
    // runs, so it may change the queue itself.
    while (!m_deferred.empty()) {
        auto call = std::move(m_deferred.front());
        m_deferred.pop_front();
        call();
    }
}

namespace {
template<class Fn>
void editEach(const std::vector<RessourceID>& ids, Fn fn)
{
    // Without a render side the edit is dropped silently; the set's own members already hold the
    // new value.
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side)
        return;
    for (RessourceID id : ids)
        side->editRessource(id, [fn](Ressource& r) {
            // The type is checked on arrival, and a resource of another type is left untouched.
            if (auto* colour = dynamic_cast<RandomColorRessource*>(&r))
                fn(*colour);
        });
}
} // namespace

void PlainColorRandomEffectParameters::tuneSource(RessourceID id) const
{
    // Copied into locals so that the edit captures values only and depends neither on this nor on
    // later changes. The colours go in pool order, because later edits address them by their index
    // in m_pool.
    const std::vector<WeightedColor> pool = m_pool;
    const float smoothness = fade;
    const float hz = effectiveFrequency();
    editEach({id}, [pool, smoothness, hz](RandomColorRessource& r) {
        for (const WeightedColor& c : pool)
            r.addColor(c.color, c.weight);
        r.setSmoothness(smoothness);
        r.setFrequency(hz);
    });
}

void PlainColorRandomEffectParameters::addColor(const glm::vec4& c, int weight)
{
    m_pool.push_back({c, weight});
    post([this, c, weight] {
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [c, weight](RandomColorRessource& r) { r.addColor(c, weight); });
    });
}

void PlainColorRandomEffectParameters::removeColor(int index)
{
    if (m_pool.empty())
        return;
    // Out-of-range indexes are clamped, not refused: with three colours, 7 removes index 2 and -1
    // removes index 0. The clamped index is the one handed to the sources, so both lists lose the
    // same entry.
    index = std::max(0, std::min(index, int(m_pool.size()) - 1));
    m_pool.erase(m_pool.begin() + index);
    post([this, index] {
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [index](RandomColorRessource& r) { r.removeColor(index); });
    });
}

void PlainColorRandomEffectParameters::setPoolColor(int index, const glm::vec4& c)
{
    // Here, as in setWeight, an index outside the pool is ignored, while removeColor clamps it.
    if (index < 0 || index >= int(m_pool.size()))
        return;
    m_pool[std::size_t(index)].color = c;
    post([this, index, c] {
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [index, c](RandomColorRessource& r) { r.setColor(index, c); });
    });
}

void PlainColorRandomEffectParameters::setWeight(int index, int weight)
{
    if (index < 0 || index >= int(m_pool.size()))
        return;
    m_pool[std::size_t(index)].weight = weight;
    post([this, index, weight] {
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [index, weight](RandomColorRessource& r) { r.setWeight(index, weight); });
    });
}

void PlainColorRandomEffectParameters::setColorsPool(const std::vector<WeightedColor>& pool)
{
    // Removes from the end so that no remaining index shifts, and goes through the single-colour
    // edits so that the sources follow. The pool passed in must not be m_pool itself, which is
    // emptied before it is read.
    while (!m_pool.empty())
        removeColor(int(m_pool.size()) - 1);
    for (const WeightedColor& c : pool)
        addColor(c.color, c.weight);
}

void PlainColorRandomEffectParameters::setFade(float f)
{
    fade = f;
    post([this, f] {
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [f](RandomColorRessource& r) { r.setSmoothness(f); });
    });
}

void PlainColorRandomEffectParameters::setFrequency(float f)
{
    // In tempo mode the new value is only kept; the sources go on with the tempo's frequency until
    // the mode is switched off.
    frequency = f;
    setTempoMode(tempoMode);
}

void PlainColorRandomEffectParameters::setTempoMultiplier(float m)
{
    tempoMultiplier = m;
    setTempoMode(tempoMode);
}

void PlainColorRandomEffectParameters::setTempoMode(bool tempo)
{
    tempoMode = tempo;
    post([this] {
        // Worked out when the call runs, so a deferred call uses the latest frequency, multiplier
        // and tempo.
        const float hz = effectiveFrequency();
        std::vector<RessourceID> ids;
        for (const Source& s : m_sources)
            ids.push_back(s.id);
        editEach(ids, [hz](RandomColorRessource& r) { r.setFrequency(hz); });
    });
}

void PlainColorRandomEffectParameters::apply(const GroupObjectList& objects, quint32 phaseIndex)
{
    Q_UNUSED(phaseIndex)
    std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
    if (!side || objects.empty())
        return;
    // Remembered by each callback and compared on arrival; release raises the member, which marks
    // the sources of this apply as outdated.
    const quint64 generation = m_generation;
    auto remaining = std::make_shared<int>(int(objects.size()));
    for (AbstractGroupObject* object : objects) {
        auto* source = new RandomColorRessource();
        // Taken before the source is handed over, because the callback gets only an id and needs
        // the LFO to register it.
        SquareOrSmoothstepLFO* lfo = source->lfo();
        // The callback holds a bare object pointer, and the object may be gone by then; the token
        // tells without touching it.
        std::weak_ptr<void> objectLife = object->lifeToken();
        std::shared_ptr<bool> alive = m_alive;
        side->addRessource(source, [this, alive, generation, object, objectLife, lfo, remaining](RessourceID id) {
            std::shared_ptr<EffectsRenderSide> side = effectsRenderSide();
            // The order of the test matters: m_generation may be read only once *alive has shown
            // that the set still exists.
            if (!*alive || generation != m_generation) {
                // Released, or the set went, meanwhile: nobody would remove it.
                if (side && !id.isNull())
                    side->removeRessource(id);
                return;
            }
            if (!id.isNull()) {
                // Entered with a null LFO id, which removeSources reads as an LFO still on its
                // way; the next callback fills it in.
                m_sources.push_back({object, id, RessourceID()});
                // The sample clock drives the source through its own LFO.
                if (side)
                    side->addUnownedRessource(lfo, [this, alive, doomed = m_doomed, id](RessourceID lfoId) {
                        // If the set lives and the source is not doomed, the LFO id is noted in
                        // its entry. Otherwise the source was given up while the LFO was being
                        // registered, and this callback removes both. It holds m_doomed through
                        // its own shared pointer, so the list can be read even after the set is
                        // gone.
                        const auto gone = std::find(doomed->begin(), doomed->end(), id);
                        if (gone == doomed->end() && *alive) {
                            for (Source& s : m_sources)
                                if (s.id == id)
                                    s.lfo = lfoId;
                            return;
                        }
                        if (gone != doomed->end())
                            doomed->erase(gone);
                        if (std::shared_ptr<EffectsRenderSide> side = effectsRenderSide()) {
                            if (!lfoId.isNull())
                                side->removeRessource(lfoId);
                            side->removeRessource(id);
                        }
                    });
                // Comes before the binding, so that the source is given its colours and frequency
                // before the object's colour is tied to it.
                tuneSource(id);
                // The life token is tested first, since hasEffect on a destroyed object would be
                // undefined. An object that has lost the effect meanwhile is not bound, but its
                // source stays in m_sources and is removed with the others.
                if (side && !objectLife.expired() && object->hasEffect(toInt(Effect::PlainColorRandom))) {
                    const GLAppearanceID appearance = object->getAppearanceID(toInt(Effect::PlainColorRandom));
                    if (!appearance.isNull())
                        side->bindAppearanceParameterToRessource(id, object->sceneID, object->renderGroupID,
                                                                 object->sceneObjectID, appearance, "plainColor");
                }
            }
            // A null id counts as an answer too, so one source that failed does not hold up the
            // deferred calls of the rest.
            if (--*remaining == 0) {
                m_ready = true;
                runDeferred();
            }
        });
    }
}

void PlainColorRandomEffectParameters::release(const GroupObjectList& objects)
{
    Q_UNUSED(objects)
    // Sources still on their way belong to the old apply: dropped on arrival.
    ++m_generation;
    post([this] { removeSources(); });
}

void PlainColorRandomEffectParameters::writeFieldByHand(QXmlStreamWriter& xml, const char* element) const
{
    xml.writeStartElement(QLatin1String(element));
    // Pool order is kept, and colour comes before weight in each entry, the order in which the
    // reader looks for them.
    for (const WeightedColor& c : m_pool) {
        xml.writeStartElement(QStringLiteral("weightedColor"));
        effectxml::putColor(xml, "color", c.color);
        effectxml::putInt(xml, "weight", c.weight);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void PlainColorRandomEffectParameters::readFieldByHand(QXmlGet& xml, const char* element)
{
    m_pool.clear();
    // Waiting edits refer to indexes of the old pool and would alter the wrong entries of the new
    // one. The pool is filled directly, without post, so sources made by a later apply get it
    // through tuneSource.
    m_deferred.clear();
    xml.findNextAndDescendOrThrow(QLatin1String(element));
    while (xml.findNext(QStringLiteral("weightedColor"))) {
        xml.descend();
        const glm::vec4 colour = effectxml::getColor(xml, "color");
        xml.findNextOrThrow(QStringLiteral("weight"));
        // Cut to a whole number, then limited to 0 to 10: 4.9 becomes 4, 12.7 becomes 10 and -3
        // becomes 0.
        const int weight = int(std::max(0.0, std::min(10.0, double(int(xml.getDouble(0.0))))));
        xml.rise();
        m_pool.push_back({colour, weight});
    }
    xml.rise();
}

} // namespace OV2
