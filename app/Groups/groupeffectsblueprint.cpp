/*
 * Effect parameter sets sit in a table indexed by effect identifier, next to a list of the effects
 * switched on. Copying a blueprint copies only pointers; parameters() is where a shared set gets
 * cloned, so it must be used for every change and sharedParameters() for reading. Lookups go
 * through slot(), which lengthens the table when a look was registered after it was sized. The XML
 * side writes the sets in recordOrderEffects() order, then the list, and reading walks the same
 * sequence.
 */
#include "app/Groups/groupeffectsblueprint.h"

#include "app/Effects/effectparameters.h"
#include "app/Effects/shaderlooks.h"
#include "app/Groups/groupeffectsbackend.h"
#include "src/ressource/randomvalues.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace OV2 {

std::shared_ptr<EffectParameters> sharedDefaultParameters(int effect)
{
    // Turned away before the cast to std::size_t below, which would make a huge index of a
    // negative number.
    if (!hasParameterSet(effect))
        return nullptr;
    // Made together on first use and kept to the end of the program: a set
    // listens to the tempo, which must outlive it.
    // A look registered after that (never in the application, which
    // registers its looks at start-up) gets a set of its own.
    static const auto* defaults = [] {
        auto* made = new std::vector<std::shared_ptr<EffectParameters>>(std::size_t(effectCount()));
        for (Effect e : setEffects())
            (*made)[std::size_t(toInt(e))] = EffectParameters::create(toInt(e));
        return made;
    }();
    if (std::size_t(effect) >= defaults->size())
        return EffectParameters::create(effect);
    return (*defaults)[std::size_t(effect)];
}

GroupEffectsBlueprint::GroupEffectsBlueprint() : m_sets(std::size_t(effectCount())) {}

GroupEffectsBlueprint::GroupEffectsBlueprint(const GroupEffectsBackend& backend)
    : m_sets(std::size_t(effectCount()))
{
    for (Effect e : setEffects())
        slot(toInt(e)) = backend.parametersRecord(e);
    activatedEffects = backend.activeEffects();
}

GroupEffectsBlueprint::GroupEffectsBlueprint(const GroupEffectsBlueprint& other) = default;

GroupEffectsBlueprint& GroupEffectsBlueprint::operator=(const GroupEffectsBlueprint& other) = default;

// Releases the sets in the reverse of the record order rather than in the vector's own. A set
// still held by another blueprint or by the shared defaults only loses one owner here. The size
// test skips effects registered after the table was sized; indexing them would run past its end.
GroupEffectsBlueprint::~GroupEffectsBlueprint()
{
    activatedEffects.clear();
    const std::vector<Effect>& order = recordOrderEffects();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (std::size_t(toInt(*it)) < m_sets.size())
            m_sets[std::size_t(toInt(*it))].reset();
}

std::shared_ptr<GroupEffectsBlueprint> GroupEffectsBlueprint::makeDefault(const std::vector<Effect>& activated)
{
    auto blueprint = std::make_shared<GroupEffectsBlueprint>();
    // These pointers also stay in the table of defaults, so the first parameters() call on each
    // finds more than one owner and clones it; the defaults keep their values.
    for (Effect e : setEffects())
        blueprint->slot(toInt(e)) = sharedDefaultParameters(toInt(e));
    blueprint->activatedEffects = activated;
    return blueprint;
}

// Const for callers, yet it may replace the stored pointer, which is why m_sets is mutable. With a
// default set the count is 2 (table and blueprint): the first call clones it, the count drops to 1
// and later calls return that same clone. Ask again after copying the blueprint: a pointer taken
// earlier still leads to the set that both copies now share.
EffectParameters* GroupEffectsBlueprint::parameters(Effect effect) const
{
    const int id = toInt(effect);
    if (!hasParameterSet(id))
        return nullptr;
    std::shared_ptr<EffectParameters>& set = slot(id);
    if (set && set.use_count() > 1)
        set = std::shared_ptr<EffectParameters>(set->clone());
    return set.get();
}

// The returned pointer counts as an owner: while a caller keeps it, parameters() on this blueprint
// clones the set instead of changing the one handed out.
std::shared_ptr<EffectParameters> GroupEffectsBlueprint::sharedParameters(Effect effect) const
{
    const int id = toInt(effect);
    if (!hasParameterSet(id))
        return nullptr;
    return slot(id);
}

void GroupEffectsBlueprint::setParameters(Effect effect, std::unique_ptr<EffectParameters> set)
{
    const int id = toInt(effect);
    // A set filed under another effect would be cast to the wrong class by parametersAs(), so it
    // is dropped and the old one stays. A null set passes and empties the place.
    if (!hasParameterSet(id) || (set && set->effect != effect))
        return;
    slot(id) = std::move(set);
}

bool GroupEffectsBlueprint::isComplete() const
{
    for (Effect e : setEffects())
        if (!slot(toInt(e)))
            return false;
    return true;
}

bool GroupEffectsBlueprint::hasEffect(Effect effect) const
{
    return std::find(activatedEffects.begin(), activatedEffects.end(), effect) != activatedEffects.end();
}

void GroupEffectsBlueprint::removeEffect(Effect effect)
{
    // maybeActivate() appends without looking for an earlier entry, so an effect can be listed
    // twice; hasEffect() then still answers true after one removal.
    const auto it = std::find(activatedEffects.begin(), activatedEffects.end(), effect);
    if (it != activatedEffects.end())
        activatedEffects.erase(it);
}

bool GroupEffectsBlueprint::maybeActivate(Effect effect)
{
    if (randomUnitFloat() <= 0.5f)
        return false;
    activatedEffects.push_back(effect);
    return true;
}

bool GroupEffectsBlueprint::maybeActivateOneOf(const std::vector<Effect>& effects)
{
    // The empty test comes first: it spends no random draw and keeps the upper bound below from
    // becoming -1. With three effects the bounds are 0 and 2.
    if (effects.empty() || randomUnitFloat() <= 0.5f)
        return false;
    activatedEffects.push_back(effects[std::size_t(randomInt(0, int(effects.size()) - 1))]);
    return true;
}

void GroupEffectsBlueprint::writeXml(QXmlStreamWriter& xml) const
{
    for (Effect e : recordOrderEffects()) {
        const int id = toInt(e);
        xml.writeStartElement(effectElementName(id));
        // A blueprint being filled may lack a set: its defaults stand in.
        if (const EffectParameters* set = slot(id).get())
            set->writeXml(xml);
        else
            EffectParameters::create(id)->writeXml(xml);
        xml.writeEndElement();
    }
    // Effects 4 and 9 are written as "4;9"; an empty list gives an empty text, which readXml()
    // takes as no effect on.
    QStringList ids;
    for (Effect e : activatedEffects)
        ids << QString::number(toInt(e));
    QXmlPut::putString(xml, QStringLiteral("activatedEffects"), ids.join(QLatin1Char(';')));
}

std::unique_ptr<GroupEffectsBlueprint> GroupEffectsBlueprint::readXml(QXmlGet& xml)
{
    auto blueprint = std::make_unique<GroupEffectsBlueprint>();
    // Has to follow the order used by writeXml(), as each search goes on from where the cursor
    // stands.
    for (Effect e : recordOrderEffects()) {
        const int id = toInt(e);
        // A record written before a look was added has no element of its
        // set: the look starts at its defaults.
        if (shaderLookRow(id)) {
            if (!xml.findNextAndDescend(effectElementName(id))) {
                blueprint->slot(id) = EffectParameters::create(id);
                // Skips rise(): the search failed, so the cursor never went down a level.
                continue;
            }
        } else {
            xml.findNextAndDescendOrThrow(effectElementName(id));
        }
        blueprint->slot(id) = EffectParameters::fromXml(id, xml);
        xml.rise();
    }
    xml.findOrThrow(QStringLiteral("activatedEffects"));
    const QString text = xml.getString();
    if (!text.isEmpty()) {
        std::vector<Effect> read;
        // The list is taken whole or not at all: "4;x;9" stops at "x" and leaves no effect on,
        // while the sets already read are kept.
        bool all = true;
        for (const QString& part : text.split(QLatin1Char(';'))) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok) {
                all = false;
                break;
            }
            read.push_back(toEffect(id));
        }
        if (all)
            blueprint->activatedEffects = std::move(read);
    }
    return blueprint;
}

QByteArray GroupEffectsBlueprint::toXml(const QString& rootElement) const
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(rootElement);
    writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

// Both kinds of failure end as a logged null: text that does not parse, and the exceptions
// readXml() throws. The root's name is not compared here, so a toXml() document reads back
// whatever rootElement it was given.
std::unique_ptr<GroupEffectsBlueprint> GroupEffectsBlueprint::fromXml(const QByteArray& document)
{
    XmlElement root;
    QString error;
    if (!XmlElement::parse(document, root, &error)) {
        qWarning().noquote() << "GroupEffectsBlueprint::fromXml Could not read the effects: " + error;
        return nullptr;
    }
    try {
        QXmlGet cursor(root);
        return readXml(cursor);
    } catch (const std::exception& e) {
        qWarning().noquote() << "GroupEffectsBlueprint::fromXml Could not read the effects: "
                                    + QString::fromLatin1(e.what());
        return nullptr;
    }
}

// Identifier 24 in a table of 24 places grows it to 25, the new place being null. Growing moves
// the elements, so a reference from an earlier call must not be used after another slot() call.
// The identifier must not be negative.
std::shared_ptr<EffectParameters>& GroupEffectsBlueprint::slot(int id) const
{
    if (std::size_t(id) >= m_sets.size())
        m_sets.resize(std::size_t(id) + 1);
    return m_sets[std::size_t(id)];
}

GroupEffectsNotifier& GroupEffectsNotifier::instance()
{
    static GroupEffectsNotifier notifier;
    return notifier;
}

} // namespace OV2
