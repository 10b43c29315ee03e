#pragma once

// A complete, detached copy of one group's effects: one parameter set per
// effect and the list of effects switched on. Undo, presets, the group's
// snapshot, the random generator and project files keep effects this way;
// GroupEffectsBackend::applyBlueprint puts one back on a living group.
// GUI thread; shared by pointer and only read once shared. Copies share
// their sets until one is asked for to be changed (parameters()), so a
// copy costs what its list of effects costs.

#include "app/Effects/effect.h"
#include "src/core/base/ids.h"

#include <QObject>

#include <array>
#include <memory>
#include <vector>

class QXmlGet;
class QXmlStreamWriter;

namespace OV2 {

class EffectParameters;
class GroupEffectsBackend;

class GroupEffectsBlueprint
{
public:
    // Empty: no set, no effect on; only to be filled.
    GroupEffectsBlueprint();
    // Copies the group's 23 sets and takes its active effects.
    explicit GroupEffectsBlueprint(const GroupEffectsBackend& backend);
    GroupEffectsBlueprint(const GroupEffectsBlueprint& other);
    GroupEffectsBlueprint& operator=(const GroupEffectsBlueprint& other);
    ~GroupEffectsBlueprint();

    // A blueprint of default sets with the given effects on.
    static std::shared_ptr<GroupEffectsBlueprint> makeDefault(const std::vector<Effect>& activated = {});

    // The set of the effect, or null (absent, or 2, or out of range); a set
    // shared with another record or a group is first copied, so changing it
    // changes this blueprint alone.
    EffectParameters* parameters(Effect effect) const;
    // The set as it is, possibly shared: to read or to hand on, never to be
    // changed.
    std::shared_ptr<EffectParameters> sharedParameters(Effect effect) const;
    template<class Set>
    Set* parametersAs(Effect effect) const
    {
        return static_cast<Set*>(parameters(effect));
    }
    void setParameters(Effect effect, std::unique_ptr<EffectParameters> set);
    // Whether the sets of all the effects are there.
    bool isComplete() const;

    bool hasEffect(Effect effect) const;
    // The first occurrence only.
    void removeEffect(Effect effect);
    // Each appends when a unit draw is above 0.5 (random blueprints).
    bool maybeActivate(Effect effect);
    bool maybeActivateOneOf(const std::vector<Effect>& effects);

    void writeXml(QXmlStreamWriter& xml) const;
    // From the cursor's parent; throws the reader's std::runtime_error on a
    // missing or misplaced element.
    static std::unique_ptr<GroupEffectsBlueprint> readXml(QXmlGet& xml);
    // The same around a whole document whose root holds the blueprint.
    QByteArray toXml(const QString& rootElement) const;
    // Null, with a message, when the text cannot be read.
    static std::unique_ptr<GroupEffectsBlueprint> fromXml(const QByteArray& document);

    std::vector<Effect> activatedEffects;

private:
    // The place of the identifier's set, made when missing.
    std::shared_ptr<EffectParameters>& slot(int id) const;

    // By identifier, one place for each effect (effectCount()).
    mutable std::vector<std::shared_ptr<EffectParameters>> m_sets;
};

// The default set of the effect, made once and shared by every record that
// holds defaults; null for 2 and numbers outside 0..23. Never to be changed.
std::shared_ptr<EffectParameters> sharedDefaultParameters(int effect);

// Announces that a group's effects were applied. One per program.
class GroupEffectsNotifier : public QObject
{
    Q_OBJECT
public:
    static GroupEffectsNotifier& instance();

signals:
    // The types are written as the namespace names them, so the signature
    // reads "groupEffectsApplied(SceneID,RenderGroupID)".
    void groupEffectsApplied(SceneID sceneID, RenderGroupID RGroupID);
};

} // namespace OV2
