/*
 * Commands that effects code sends through EffectsRenderSide end up in RecordingRenderSide, which
 * appends them to public lists and makes up the ids a real side would hand out. Completion
 * callbacks pass through answer(), which runs them inside the call or queues them for flush(), so
 * a test picks when and in which order replies arrive. The bookkeeping itself (ids, counts,
 * ownership) is done at once in both modes; only the reply waits. InstalledRecorder makes such a
 * side the current one, FakeGroupObject supplies the ids commands are addressed to, and writeSet
 * and readSet carry a parameter set to text and back.
 */
#pragma once

// What the effects tests share: a render side that records every command
// and answers them on the spot or later, group objects that stand for
// shapes of a group, and a parameter set's XML written and read back.

#include "app/Effects/effectparameters.h"
#include "app/Effects/effectsrenderside.h"
#include "src/appearance/glappearance.h"
#include "src/geometry/maps/abstractgroupobject.h"
#include "src/ressource/ressource.h"
#include "src/ressource/qxmlputget.h"

#include <QByteArray>
#include <QXmlStreamWriter>

#include <glm/vec4.hpp>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV2::test {

// One setAppearanceParameter call with its full address. Each reader below names one type to
// anyCast, so use the one matching what the effect sent.
struct SentParameter
{
    SceneID scene;
    RenderGroupID group;
    SceneObjectID object;
    GLAppearanceID appearance;
    std::string name;
    AnyValue value;

    float asFloat() const { return anyCast<float>(value); }
    int asInt() const { return anyCast<int>(value); }
    bool asBool() const { return anyCast<bool>(value); }
    glm::vec4 asColor() const { return anyCast<glm::vec4>(value); }
};

// Serves both binding and unbinding. Scene and group are not kept, so equal object ids in two
// groups look alike here.
struct BoundParameter
{
    RessourceID ressource;
    SceneObjectID object;
    GLAppearanceID appearance;
    std::string name;
};

class RecordingRenderSide : public EffectsRenderSide
{
public:
    // Answers wait in a queue until flush() when true.
    bool deferred = false;
    // Removals of looks are refused (the render side no longer knows them).
    bool refuseRemovals = false;
    // Looks are refused (a scene object that is gone).
    bool refuseLooks = false;

    // Filled in call order, which lastSent() relies on when it searches from the back.
    std::vector<SentParameter> sent;
    std::vector<BoundParameter> bound;
    std::vector<BoundParameter> unbound;
    std::vector<std::pair<RessourceID, float>> phaseFactors;
    // Accepted removals only; a refused one leaves no entry.
    std::vector<GLAppearanceID> removedLooks;
    std::vector<GLAppearanceID> resetLooks;
    // Scene objects switched into or out of the shape region, in order.
    std::vector<std::pair<SceneObjectID, bool>> clipShapes;
    std::vector<std::pair<RessourceID, float>> frequencies;
    // Envelope settings: attack, decay, sustain, release (ms) and sustain
    // level; -1 leaves a setting as it is.
    std::vector<std::pair<RessourceID, std::array<float, 5>>> envelopes;
    // Property number to value: 0 blend mode, 1 MSAA correction, 2 effects clipped, 3 shaders
    // clipped, with switches held as 0 or 1. Scene and group are ignored, so all groups share
    // these values.
    std::map<int, int> renderGroup;
    // Looks granted minus removals accepted. Ids are not checked: removing the same look twice
    // counts down twice.
    int lookCount = 0;
    // Calls to the four render group setters; reading a property does not count.
    int propertyCalls = 0;

    // Runs the waiting answers; newest first when reversed.
    void flush(bool reversed = false)
    {
        // The queue is tested again after each answer, so answers queued by a running answer are
        // run in the same flush. Reversed with A and B waiting: B runs first, and if B queues C, C
        // runs before A.
        while (!m_pending.empty()) {
            std::function<void()> answer;
            if (reversed) {
                // Taken off the queue before it is run, because the answer may itself push to the
                // queue.
                answer = std::move(m_pending.back());
                m_pending.pop_back();
            } else {
                answer = std::move(m_pending.front());
                m_pending.pop_front();
            }
            answer();
        }
    }
    std::size_t pendingCount() const { return m_pending.size(); }

    // The ressources alive here (owned or driven).
    int ressourceCount() const { return int(m_ressources.size() + m_unowned.size()); }
    // Finds owned ressources only; a driven, removed or unknown id gives null.
    Ressource* ressource(RessourceID id) const
    {
        const auto it = m_ressources.find(id.value());
        return it == m_ressources.end() ? nullptr : it->second.get();
    }

    // Returns copies, which stay valid after clearRecords().
    std::vector<SentParameter> sentNamed(const std::string& name) const
    {
        std::vector<SentParameter> out;
        for (const SentParameter& p : sent)
            if (p.name == name)
                out.push_back(p);
        return out;
    }
    // The newest match; a null appearance matches any look. The pointer leads into `sent`, so use
    // it before another parameter is sent or the records are cleared.
    const SentParameter* lastSent(const std::string& name, GLAppearanceID appearance = {}) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->name == name && (appearance.isNull() || it->appearance == appearance))
                return &*it;
        return nullptr;
    }
    // Empties the lists only. Counters, render group values, ressources, waiting answers and the
    // id numbering carry on, so compare counts against a value taken beforehand.
    void clearRecords()
    {
        sent.clear();
        bound.clear();
        unbound.clear();
        phaseFactors.clear();
        removedLooks.clear();
        resetLooks.clear();
        clipShapes.clear();
        frequencies.clear();
        envelopes.clear();
    }

    void setAppearanceParameter(SceneID scene, RenderGroupID group, SceneObjectID object, GLAppearanceID appearance,
                                const std::string& name, const AnyValue& value) override
    {
        sent.push_back({scene, group, object, appearance, name, value});
    }
    void bindAppearanceParameterToRessource(RessourceID ressource, SceneID, RenderGroupID, SceneObjectID object,
                                            GLAppearanceID appearance, const std::string& name) override
    {
        bound.push_back({ressource, object, appearance, name});
    }
    void unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID, RenderGroupID, SceneObjectID object,
                                                GLAppearanceID appearance, const std::string& name) override
    {
        unbound.push_back({ressource, object, appearance, name});
    }
    void setRessourceInterSetPhaseFactor(RessourceID ressource, float factor) override
    {
        phaseFactors.emplace_back(ressource, factor);
    }
    void addAppearance(SceneID, RenderGroupID, SceneObjectID, GLAppearance* appearance,
                       std::function<void(GLAppearanceID)> added) override
    {
        // Takes ownership, so the look is deleted on return, granted or refused, even if the
        // answer is still queued. Only its id lives on.
        std::unique_ptr<GLAppearance> owned(appearance);
        if (refuseLooks) {
            // A null id is how the caller learns of the refusal.
            answer([added] { added(GLAppearanceID()); });
            return;
        }
        const GLAppearanceID id(++m_nextLook);
        ++lookCount;
        answer([added, id] { added(id); });
    }
    void removeAppearance(SceneID, RenderGroupID, SceneObjectID, GLAppearanceID appearance,
                          std::function<void(bool)> removed) override
    {
        // Decided at the call: changing refuseRemovals before flush() does not alter an answer
        // already queued.
        const bool ok = !refuseRemovals;
        if (ok) {
            --lookCount;
            removedLooks.push_back(appearance);
        }
        answer([removed, ok] { removed(ok); });
    }
    void resetAppearanceContinuity(SceneID, RenderGroupID, SceneObjectID, GLAppearanceID appearance) override
    {
        resetLooks.push_back(appearance);
    }
    void setSceneObjectMask(SceneID, RenderGroupID, SceneObjectID, bool) override {}
    void setSceneObjectClipShape(SceneID, RenderGroupID, SceneObjectID object, bool on) override
    {
        clipShapes.emplace_back(object, on);
    }
    void setSceneObjectClipped(SceneID, RenderGroupID, SceneObjectID, bool) override {}
    void addRessource(Ressource* ressource, std::function<void(RessourceID)> added) override
    {
        // Owned and driven ressources draw on one counter, so an id is in at most one of the two
        // maps.
        const RessourceID id(++m_nextRessource);
        m_ressources[id.value()].reset(ressource);
        answer([added, id] { added(id); });
    }
    void addUnownedRessource(Ressource* ressource, std::function<void(RessourceID)> added) override
    {
        const RessourceID id(++m_nextRessource);
        // Only the pointer is noted, for ressourceCount(); the caller still owns the ressource.
        m_unowned[id.value()] = ressource;
        answer([added, id] { added(id); });
    }
    void editRessource(RessourceID id, std::function<void(Ressource&)> edit) override
    {
        // Runs within the call even when answers are deferred, and is skipped for an id not owned
        // here.
        if (Ressource* r = ressource(id))
            edit(*r);
    }
    void removeRessource(RessourceID id) override
    {
        // The id may be in either map: a driven ressource is just forgotten, an owned one is
        // deleted. An unknown id changes nothing.
        m_unowned.erase(id.value());
        m_ressources.erase(id.value());
    }
    void unregisterAllClientsOfRessource(RessourceID) override {}
    void setLFOFrequency(RessourceID id, float hz) override { frequencies.emplace_back(id, hz); }
    void setEnveloppe(RessourceID id, float attack, float decay, float sustain, float release,
                      float sustainLevel) override
    {
        envelopes.push_back({id, {attack, decay, sustain, release, sustainLevel}});
    }
    void setRenderGroupBlendMode(SceneID, RenderGroupID, int mode, std::function<void()> changed) override
    {
        ++propertyCalls;
        // Stored before the answer, so renderGroupProperty() gives the new mode while `changed`
        // still waits. `changed` must hold a function, since answer() calls it untested.
        renderGroup[0] = mode;
        answer(std::move(changed));
    }
    void setRenderGroupMsaaCorrection(SceneID, RenderGroupID, bool on, std::function<void()> changed) override
    {
        ++propertyCalls;
        renderGroup[1] = on;
        answer(std::move(changed));
    }
    void setRenderGroupEffectsClipped(SceneID, RenderGroupID, bool on, std::function<void()> changed) override
    {
        ++propertyCalls;
        renderGroup[2] = on;
        answer(std::move(changed));
    }
    void setRenderGroupShadersClipped(SceneID, RenderGroupID, bool on, std::function<void()> changed) override
    {
        ++propertyCalls;
        renderGroup[3] = on;
        answer(std::move(changed));
    }
    int renderGroupProperty(SceneID, RenderGroupID, int property, int fallback) override
    {
        // The fallback is returned until the matching setter has been called once.
        const auto it = renderGroup.find(property);
        return it == renderGroup.end() ? fallback : it->second;
    }

private:
    // `deferred` is read per call. Switching it off does not release what is queued, so later
    // answers then overtake the waiting ones until flush().
    void answer(std::function<void()> fn)
    {
        if (deferred)
            m_pending.push_back(std::move(fn));
        else
            fn();
    }

    std::deque<std::function<void()>> m_pending;
    std::map<quint32, std::unique_ptr<Ressource>> m_ressources;
    std::map<quint32, Ressource*> m_unowned;
    // Incremented before use, so the first look is 101 and the first ressource 501; the gap helps
    // tell the two kinds apart in a failure message.
    quint32 m_nextLook = 100;
    quint32 m_nextRessource = 500;
};

// Installs a recording render side for the test's lifetime.
struct InstalledRecorder
{
    // Built before the constructor body installs it, and released only after the destructor body
    // has taken it out.
    std::shared_ptr<RecordingRenderSide> side = std::make_shared<RecordingRenderSide>();
    InstalledRecorder() { setEffectsRenderSide(side); }
    ~InstalledRecorder() { resetEffectsRenderSide(side.get()); }
    RecordingRenderSide* operator->() const { return side.get(); }
};

// One shape of a group: scene object n, shape n.
class FakeGroupObject : public AbstractGroupObject
{
public:
    // One number serves as scene object id and shape id, so FakeGroupObject(7) is object 7 showing
    // shape 7, by default in scene 1, group 2.
    explicit FakeGroupObject(quint32 n, SceneID scene = SceneID(1), RenderGroupID group = RenderGroupID(2))
        : AbstractGroupObject(scene, group, SceneObjectID(n), 1, 0), m_shape(n)
    {
    }
    std::unique_ptr<GroupObjectBlueprint> groupObjectBlueprint() const override { return {}; }
    // Completes within the call, so code waiting for a mask change goes on at once.
    void onMaskChanged(std::function<void()> completion) override { completion(); }
    void onLockedChanged() override {}
    void onSelectedChanged() override {}
    void onNameChanged() override {}
    void onClippedChanged() override {}
    bool isMask() const override { return mask; }
    int kind() const override { return shapeKind; }
    MappingGeoObjectID shapeID() const override { return MappingGeoObjectID(m_shape); }

    // Plain fields read at each isMask() and kind() call; setting them notifies nobody.
    bool mask = false;
    int shapeKind = 0;

private:
    quint32 m_shape;
};

// The set's XML inside a "set" element, as a blueprint stores it.
inline QByteArray writeSet(const EffectParameters& set)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // The enclosing element gives the text the single root that XML requires and that readSet()
    // parses.
    xml.writeStartElement(QStringLiteral("set"));
    set.writeXml(xml);
    xml.writeEndElement();
    return out;
}

// A set of that effect read from such XML; null when the text is not XML.
inline std::unique_ptr<EffectParameters> readSet(int effect, const QByteArray& text)
{
    XmlElement root;
    if (!XmlElement::parse(text, root))
        return nullptr;
    // The cursor starts at the root element, whose name is not checked here. `effect` alone
    // selects the kind of set, so pass the one the text was written from.
    QXmlGet cursor(root);
    return EffectParameters::fromXml(effect, cursor);
}

} // namespace OV2::test
