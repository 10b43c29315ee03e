/*
 * Builds the table that ties OSC addresses to commands of the application, in both directions. The
 * constructor runs a fixed list of family methods, and these register templates: an address
 * pattern with a handler that applies the received value, and command name patterns with producers
 * that give the feedback message. A handler gets the captures of the address, a producer those of
 * the command name, so the same index can mean different things in the two. Application objects
 * are looked up through the services when a message or command comes, and a null one makes the
 * call do nothing. Empty addresses and empty lists mean no feedback.
 */
#include "app/Binding/osctemplatemanager.h"

#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/windowservices.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sharedconstants.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/interface/projectionmanager.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/rangedsettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace OV2 {

namespace {
using FeedbackArgs = OSCCatalogue::FeedbackArgs;
using Messages = std::vector<FeedbackArgs>;

// Strictly above one half: 0.5 itself counts as released. Handlers for momentary actions ignore a
// release, while switches take it as off.
bool pressed(float v)
{
    return v > 0.5f;
}

// Halves away from zero, as the controls count.
int rounded(float v)
{
    return int(std::lround(v));
}

// A 1-based number of an address; 0 for a text that is none or does not
// fit an int, which addresses nothing.
int number(const QString& text)
{
    bool ok = false;
    // Patterns such as \d+ let through digits too long for an int, for example 99999999999, so the
    // conversion can still fail here. Callers subtract 1 to get an index, so the 0 turns into -1
    // and fails their range checks.
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

// The form a name takes inside an address. Feedback addresses are built with it, and look-ups
// compare names in that form through sameAddressName.
QString part(const QString& name)
{
    return OSCCatalogue::addressPart(name);
}

// The usual result of a feedback producer: a list with one message. A producer that has nothing to
// say returns an empty list instead.
Messages one(const QString& address, float v)
{
    return Messages{{address, v}};
}

// What a service gives now; null without the service.
template<class T>
T* from(const std::function<T*()>& service)
{
    // The test comes first because calling an empty std::function throws.
    return service ? service() : nullptr;
}

// What the service gives at each call; null without the service.
template<class T>
auto getter(std::function<T*()> service)
{
    // The service is moved into the lambda, so the result can be stored in a template and stays
    // usable after the Services object it came from is gone. The object itself is fetched anew at
    // each call and not kept.
    return [service = std::move(service)]() -> T* { return from(service); };
}

// The part of the sequence displayer a template reaches, looked up at each
// call; null without a displayer.
template<class Part>
auto displayerPart(const OSCTemplateManager::Services& services, Part* (SequenceDisplayer::*part)() const)
{
    // Copies just the displayer service and the member pointer. Two steps can give null, the
    // missing displayer and the part itself, so callers test the result before use.
    return [displayer = services.displayer, part]() -> Part* {
        SequenceDisplayer* d = from(displayer);
        return d ? (d->*part)() : nullptr;
    };
}

// The words of the sequences' fixed addresses: no sequence is reached by
// them (a release of "/sequences/edited/play" is not a release of a
// sequence named "edited").
bool isFixedSequenceWord(const QString& text)
{
    static const QStringList words{QStringLiteral("edited"), QStringLiteral("tabs"), QStringLiteral("blackout"),
                                   QStringLiteral("playprevious"), QStringLiteral("playnext")};
    // The text is brought to its address form first, the same form in which a sequence name would
    // stand in that place.
    return words.contains(part(text));
}

// The sequence of that name that has finished its set-up: the edited
// grid's first, then every other. The caller holds the manager's lock off
// the GUI thread.
SequenceBackend* sequenceNamed(const SequenceManager& sequences, const QString& name)
{
    // A name that leaves nothing in an address cannot be addressed, so it is turned away before
    // any sequence is compared with it.
    if (part(name).isEmpty())
        return nullptr;
    // The availability test keeps out sequences that are still being set up: they cannot be
    // reached by name until they are ready.
    auto matches = [&](const SequenceBackend* s) {
        return s && sequences.isSequenceAvailable(s->id()) && OSCCatalogue::sameAddressName(s->name(), name);
    };
    // When two sequences have the same name, the one in the grid being edited wins. Without this
    // pass the order of the ids would decide.
    if (SequencesGrid* grid = sequences.editedSequencesGrid()) {
        for (SequenceBackend* s : grid->sequences())
            if (matches(s))
                return s;
    }
    // Ids of the edited grid may come round again here, which changes nothing since they have
    // already failed to match.
    for (SceneID id : sequences.sequenceIds()) {
        SequenceBackend* s = sequences.sequence(id);
        if (matches(s))
            return s;
    }
    return nullptr;
}

// The zero-based position of the first grid whose name fits, or -1. Addresses count tabs from 1,
// so callers add 1 before they send it.
int gridIndexNamed(const SequenceManager& sequences, const QString& name)
{
    const std::vector<SequencesGrid*> grids = sequences.grids();
    for (size_t i = 0; i < grids.size(); ++i)
        if (OSCCatalogue::sameAddressName(grids[i]->name(), name))
            return int(i);
    return -1;
}

// The sequence in a zero-based cell, or null when the grid does not exist, a coordinate is
// negative or the cell gives no sequence.
SequenceBackend* sequenceAt(const SequenceManager& sequences, const SequenceCellLocation& cell)
{
    const std::vector<SequencesGrid*> grids = sequences.grids();
    if (cell.gridIndex < 0 || size_t(cell.gridIndex) >= grids.size() || cell.row < 0 || cell.column < 0)
        return nullptr;
    // Stays null unless the grid runs the callback, which is how an empty cell shows.
    SequenceBackend* found = nullptr;
    // QPoint takes x first, so the column goes before the row.
    grids[size_t(cell.gridIndex)]->applyOnSequenceAt(QPoint(cell.column, cell.row),
                                                     [&](SequenceBackend& s) { found = &s; });
    return found;
}

// The groups of a sequence in their order, counted from the back as the
// sequence counts them.
std::vector<OV_GroupContent*> groupsInOrder(const SequenceBackend& sequence)
{
    // A local copy is reversed, so the sequence's own order is untouched. With contents A, B, C
    // the result is C, B, A, and address number 1 means C.
    std::vector<OV_GroupContent*> groups = sequence.groupContents();
    std::reverse(groups.begin(), groups.end());
    return groups;
}

// The first group of that name in address order. The position is written only on a match, so a
// caller that reads it presets its own value, such as -1.
GroupBackend* groupNamed(const SequenceBackend& sequence, const QString& name, int* position = nullptr)
{
    const std::vector<OV_GroupContent*> groups = groupsInOrder(sequence);
    // The index also counts contents that have no backend. That keeps it equal to the position
    // groupAtPosition takes, so a number sent as feedback leads back to the same group.
    for (size_t i = 0; i < groups.size(); ++i) {
        GroupBackend* g = groups[i]->groupBackend();
        if (g && OSCCatalogue::sameAddressName(g->name(), name)) {
            if (position)
                *position = int(i);
            return g;
        }
    }
    return nullptr;
}

// The reverse of the position groupNamed reports. Null for a position out of range and also for a
// content without a backend.
GroupBackend* groupAtPosition(const SequenceBackend& sequence, int position)
{
    const std::vector<OV_GroupContent*> groups = groupsInOrder(sequence);
    if (position < 0 || size_t(position) >= groups.size())
        return nullptr;
    return groups[size_t(position)]->groupBackend();
}

// Null when the sequence has no current group, so callers need a single test.
GroupBackend* currentGroup(const SequenceBackend& sequence)
{
    OV_GroupContent* group = sequence.currentGroupContent();
    return group ? group->groupBackend() : nullptr;
}

// A shader owned elsewhere, handed out without taking it.
std::shared_ptr<ShaderBackend> borrowed(ShaderBackend* shader)
{
    // The deleter does nothing, so dropping the pointer leaves the shader alive with its owner. It
    // also means the result does not keep the shader alive: use it within the call and do not
    // store it. A null shader gives a pointer that tests false.
    return std::shared_ptr<ShaderBackend>(shader, [](ShaderBackend*) {});
}

// The prefix function's address followed by more; empty stays empty.
OSCTemplateManager::AddressPrefixFunction then(OSCTemplateManager::AddressPrefixFunction prefix, const QString& more)
{
    // An empty base means there is no feedback. Appending to it would turn that into a bare
    // "transition/", which later steps would take for a real address, so empty is passed on.
    // Otherwise "/sequences/a/" becomes "/sequences/a/transition/".
    return [prefix = std::move(prefix), more](const QStringList& d) {
        const QString base = prefix ? prefix(d) : QString();
        return base.isEmpty() ? base : base + more;
    };
}

// Addresses count shaders from 1. "1" gives index 0, while "0" or an unreadable number gives -1,
// which makes the reference test false.
OSCTemplateManager::PostshaderRef shaderByNumber(PostshaderListBackend* list, const QString& n)
{
    return OSCTemplateManager::PostshaderRef{list, number(n) - 1};
}

// Compares with the names PostshaderRef takes from the shader files. If the same file is in the
// list twice, the first one is found.
OSCTemplateManager::PostshaderRef shaderNamed(PostshaderListBackend* list, const QString& name)
{
    if (list)
        for (int i = 0; i < list->count(); ++i)
            if (OSCCatalogue::sameAddressName(OSCTemplateManager::PostshaderRef{list, i}.name(), name))
                return OSCTemplateManager::PostshaderRef{list, i};
    return {};
}

// Passes a null group through, so a failed group look-up can be handed on without a test.
PostshaderListBackend* effectsOf(GroupBackend* group)
{
    return group ? group->postshadersListBackend() : nullptr;
}

// The post-shaders of the first player object of that name, groups in
// their order; other players of the name are not searched.
PostshaderListBackend* playerShaders(const SequenceBackend& sequence, const QString& name)
{
    // The first player that fits ends the search, even one without a backend, for which the result
    // is null. Objects that are not players are skipped by the cast.
    for (const OV_GroupContent* g : groupsInOrder(sequence))
        for (AbstractGroupObject* object : g->allGroupObjects())
            if (const auto* player = dynamic_cast<const PlayerGroupObject*>(object);
                player && OSCCatalogue::sameAddressName(player->name(), name))
                return player->backend() ? player->backend()->postshaderListBackend() : nullptr;
    return nullptr;
}

// The centre point's parameter of one axis; null without its editor side.
AnimableParameterBackend* centerParameter(MappingPoint* point, int axis)
{
    // Both the point and its backend may be null. This is why callers can pass the result of
    // centerOf without testing it.
    if (!point || !point->qmlBackend())
        return nullptr;
    MappingPointQmlBackend* backend = point->qmlBackend();
    // Axis 0 is x; any other value is taken as y.
    return axis == 0 ? backend->centerXPosParamBackend() : backend->centerYPosParamBackend();
}

// The centre point of a shape of the kind that has one.
MappingPoint* centerOf(const MappingGeoObject* shape)
{
    // Besides the kind, the shape must have a custom centre. A null shape is accepted too, so a
    // failed look-up can be passed straight in.
    if (!shape || shape->kind() != MappingGeoObjectKind::Curve || !shape->hasCustomCenter())
        return nullptr;
    return shape->customCenter();
}

// One sub-command of a centre coordinate. The suffix begins with a slash because it is appended
// right after the axis letter, unlike the suffixes of ParameterRow, which follow a prefix that
// ends in one.
struct CenterRow
{
    const char* suffix;
    const char* command;
    void (*apply)(AnimableParameterBackend&, float);
};

// Value, minimum and maximum in the parameter's own range; mode, tempo and
// speed as every parameter takes them.
const CenterRow centerRows[] = {
    {"/value", " / Value",
     [](AnimableParameterBackend& p, float v) { p.setValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/mode", " / LFO Mode",
     [](AnimableParameterBackend& p, float v) {
         // The value is spread over the indexes of the list, 0 to its size minus 1, and the cast
         // drops any fraction. The upper bound follows the list, so a new mode needs no change
         // here.
         const CountedRangedSettings modes(0, float(SharedConstants::lfoList.size() - 1));
         p.setAnimationMode(int(modes.denormalize(v)));
     }},
    {"/lfo/min", " / LFO Min",
     [](AnimableParameterBackend& p, float v) { p.setLeftValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/max", " / LFO Max",
     [](AnimableParameterBackend& p, float v) { p.setRightValue(p.rangedSettings().denormalize(v)); }},
    {"/lfo/tempo", " / LFO Tempo",
     [](AnimableParameterBackend& p, float v) {
         // When the value names no entry the tempo stays as it is; the 0 set here is never
         // applied.
         float multiplier = 0.0f;
         if (OSCTemplateManager::tempoMultiplier(v, multiplier))
             p.setTempoMultiplier(multiplier);
     }},
    {"/lfo/speed", " / LFO Speed", [](AnimableParameterBackend& p, float v) { p.setSpeed(v * 100.0f); }},
};

} // namespace

// The look-ups used when the application runs. They are functions rather than pointers because
// templates are registered once, while the window and the managers may appear later or go away
// earlier.
OSCTemplateManager::Services OSCTemplateManager::defaultServices()
{
    Services s;
    // Asks whether the manager exists before taking the instance, so a message that comes too
    // early or too late gives null.
    s.sequences = [] { return SequenceManager::exists() ? SequenceManager::instance() : nullptr; };
    // existing() gives null when there are no window services. The handlers that depend on a
    // window then do nothing.
    s.displayer = []() -> SequenceDisplayer* {
        OV2::WindowServices* window = OV2::WindowServices::existing();
        return window ? window->sequenceDisplayer() : nullptr;
    };
    s.audioAnalysis = [] { return AudioAnalysis::exists() ? AudioAnalysis::instance() : nullptr; };
    s.media = [] { return MediaController::instance(); };
    s.projection = []() -> ProjectionManager* {
        OV2::WindowServices* window = OV2::WindowServices::existing();
        return window ? window->projectionManager() : nullptr;
    };
    s.maps = []() -> MappingManager* {
        OV2::WindowServices* window = OV2::WindowServices::existing();
        return window ? window->mappingManager() : nullptr;
    };
    s.masterShaders = []() -> PostshaderListBackend* {
        OV2::WindowServices* window = OV2::WindowServices::existing();
        return window ? window->masterShadersListBackend() : nullptr;
    };
    return s;
}

// The services are stored before the families run, because those copy what they need out of
// m_services into their lambdas. A later change to m_services would not reach the copies.
OSCTemplateManager::OSCTemplateManager(Services services) : m_services(std::move(services))
{
    // The families in the catalogue's order.
    using Family = void (OSCTemplateManager::*)();
    // A new family has to be entered here, otherwise its templates are never registered.
    static const Family families[] = {
        &OSCTemplateManager::addSequencePlayTemplates,        &OSCTemplateManager::addSequenceEditTemplates,
        &OSCTemplateManager::addBlackoutTemplates,            &OSCTemplateManager::addTabSelectTemplates,
        &OSCTemplateManager::addAutoPilotTemplates,           &OSCTemplateManager::addTimelineTemplates,
        &OSCTemplateManager::addAudioAnalysisTemplates,       &OSCTemplateManager::addTempoTemplates,
        &OSCTemplateManager::addSelectedShapeCenterTemplates, &OSCTemplateManager::addMapShapeCenterTemplates,
        &OSCTemplateManager::addGroupSelectionTemplates,      &OSCTemplateManager::addTransitionTemplates,
        &OSCTemplateManager::addSequenceShaderTemplates,      &OSCTemplateManager::addGroupEffectTemplates,
        &OSCTemplateManager::addGroupOpacityTemplates,        &OSCTemplateManager::addMasterTemplates,
        &OSCTemplateManager::addShapeEffectTemplates,         &OSCTemplateManager::addSourceTemplates,
    };
    for (const Family family : families)
        (this->*family)();
}

OSCTemplateManager::~OSCTemplateManager() = default;

// The templates of this class go through here and are marked as having valid patterns. An address
// or command pattern added in this code must therefore be a well-formed regular expression.
void OSCTemplateManager::addOwnTemplate(CommandTemplate entry)
{
    entry.patternsKnownValid = true;
    addTemplate(std::move(entry));
}

// For an address without captures. The escaped texts serve as patterns to match, while the
// producer sends the address as written; with the escaped one, escape characters could end up in
// the message. The feedback repeats the value it is given.
void OSCTemplateManager::addFixed(const QString& address, const QString& commandName, Handler handler)
{
    addOwnTemplate(CommandTemplate(escapedName(address), std::move(handler), escapedName(commandName),
                                [address](const QStringList&, float v) { return one(address, v); }));
}

// Registers buttons that call a method without arguments. The call is made on a press and a
// release is ignored, though the feedback passes on both values.
template<class Part>
void OSCTemplateManager::addPressedActions(const std::function<Part*()>& part,
                                           std::initializer_list<PressedAction<Part>> actions)
{
    for (const PressedAction<Part>& action : actions) {
        // Copies the member pointer, because the action belongs to the caller's initializer list
        // and is gone long before the handler runs.
        auto call = action.call;
        addFixed(QLatin1String(action.address), QLatin1String(action.command), [part, call](const QStringList&, float v) {
            if (Part* p = part(); p && pressed(v))
                (p->*call)();
        });
    }
}

// The address of the cell a sequence lies in, counted from 1 and without a closing slash. In the
// third tab, at x 4 and y 0, it is "/sequences/tabs/3/rows/1/columns/5". Empty when the sequence
// has no cell. The inverse is cellFromCaptures.
QString OSCTemplateManager::sequenceCellAddress(const SequenceBackend& sequence) const
{
    SequenceManager* sequences = m_services.sequences ? m_services.sequences() : nullptr;
    if (!sequences)
        return QString();
    // The cell scope in sequenceScopes calls this while it already holds the same lock, so the
    // lock has to allow being taken again by its own thread.
    ThreadAwareLocker guard = sequences->lock();
    const std::optional<SequenceManager::Cell> cell = sequences->cellOfSequence(sequence.id());
    if (!cell)
        return QString();
    const std::vector<SequencesGrid*> grids = sequences->grids();
    // The cell names its grid by id, but the address needs the tab's present position, so the id
    // is searched for in the current order.
    for (size_t i = 0; i < grids.size(); ++i) {
        if (grids[i]->id() == cell->grid)
            return QStringLiteral("/sequences/tabs/%1/rows/%2/columns/%3")
                .arg(int(i) + 1)
                .arg(cell->coordinates.y() + 1)
                .arg(cell->coordinates.x() + 1);
    }
    return QString();
}

// Turns the captures of tab, row and column into zero-based indexes: "3", "1", "5" give grid 2,
// row 0, column 4. It is all or nothing: one unusable number returns the default cell, not a
// half-filled one.
SequenceCellLocation OSCTemplateManager::cellFromCaptures(const QStringList& captures)
{
    SequenceCellLocation cell;
    // The three captures must be there before at() is used on them.
    if (captures.size() < 3)
        return cell;
    const int grid = number(captures.at(0));
    const int row = number(captures.at(1));
    const int column = number(captures.at(2));
    if (grid < 1 || row < 1 || column < 1)
        return cell;
    cell.gridIndex = grid - 1;
    cell.row = row - 1;
    cell.column = column - 1;
    return cell;
}

// Picks an entry of the multiplier list by a value from 0 to 1. On false the multiplier is left
// untouched, so callers must test the result before they use it.
bool OSCTemplateManager::tempoMultiplier(float v, float& multiplier)
{
    const QVariantList list = SharedConstants::tempoMultiplierList;
    // An empty list would give a range from 0 to -1, so it is refused before the range is made.
    if (list.isEmpty())
        return false;
    const CountedRangedSettings range(0, list.size() - 1);
    const int index = int(range.denormalize(v));
    // An OSC value can lie outside 0 to 1, so the index is checked before the list is read.
    if (index < 0 || index >= list.size())
        return false;
    multiplier = list.at(index).toMap().value(QStringLiteral("value")).toFloat();
    return true;
}


// ---- the generic sub-commands

OSCCatalogue::FeedbackProducer OSCTemplateManager::makeSuffixFeedback(AddressPrefixFunction prefix,
                                                                      const QString& suffix, bool withName)
{
    // Puts the address together when the feedback is sent. With the prefix
    // "/sequences/a/transition/", a last capture "amount" and the suffix "lfo/min", withName gives
    // "/sequences/a/transition/amount/lfo/min"; without it the name is left out. An empty prefix
    // result sends nothing.
    return [prefix = std::move(prefix), suffix, withName](const QStringList& captures, float v) {
        QString address = prefix ? prefix(captures) : QString();
        if (address.isEmpty())
            return Messages();
        // Prefixes may come with or without the closing slash; one is added only where it is
        // lacking, so no empty segment appears.
        if (!address.endsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        // The name is the last capture of the command name. It goes through part() because it has
        // to form a single segment of the address.
        if (withName && !captures.isEmpty())
            address += part(captures.last()) + QLatin1Char('/');
        return one(address + suffix, v);
    };
}

namespace {

// What a shader hands out for one of its inputs, by name: a uniform backend
// (every kind of input) or an animable parameter (float inputs).
using ShaderUniform = std::remove_pointer_t<decltype(std::declval<const ShaderBackend&>().uniformByName(QString()))>;

// Tells at compile time whether a type has setNormalizedValue. It lets one table of sub-commands
// serve kinds of value with different setters.
template<class U, class = void>
struct TakesNormalizedValue : std::false_type
{
};
template<class U>
struct TakesNormalizedValue<U, std::void_t<decltype(std::declval<U&>().setNormalizedValue(0.0f))>> : std::true_type
{
};
// True for types that have both trigger() and coordinates that can be read and set back. The other
// types get no rows for them, so addresses for them are not registered either.
template<class U, class = void>
struct HasTriggerAndPoint : std::false_type
{
};
template<class U>
struct HasTriggerAndPoint<U, std::void_t<decltype(std::declval<U&>().trigger()),
                                         decltype(std::declval<U&>().setCoordinates(std::declval<U&>().coordinates()))>>
    : std::true_type
{
};

// The uniform whose name gives that address part.
template<class Shader>
auto uniformNamed(const Shader& shader, const QString& name) -> decltype(shader.uniformByName(name))
{
    using U = std::remove_pointer_t<decltype(shader.uniformByName(name))>;
    // The same trait also tells how the shader lists its inputs: as a range of smart pointers or
    // by count and index. The branch not taken is not compiled, which works only because Shader is
    // a template parameter. In both branches the first fitting name wins.
    if constexpr (TakesNormalizedValue<U>::value) {
        for (const auto& u : shader.uniforms())
            if (u && OSCCatalogue::sameAddressName(u->name(), name))
                return u.get();
    } else {
        // Here the inputs are plain pointers and may be null, so each is tested before its name is
        // read.
        for (int i = 0; i < shader.uniformCount(); ++i)
            if (U* u = shader.uniform(i); u && OSCCatalogue::sameAddressName(u->name(), name))
                return u;
    }
    return nullptr;
}

// One sub-command of a value: the end of its address, the end of its command name and what it
// does. The suffix has no leading slash, since the address prefixes it follows end in one.
template<class U>
struct ParameterRow
{
    const char* suffix;
    const char* command;
    std::function<void(U&, float)> apply;
};

// The sub-commands of one animable value (an animable parameter, a shader
// input), in their order: its value (normalised when the kind takes it so,
// else in percent), its LFO, and for a shader's uniform backend the trigger
// and the two coordinates of a point, in percent.
template<class U>
std::vector<ParameterRow<U>> parameterRows()
{
    // Both the templates for parameters and those for shader inputs are made from this list, so a
    // row added here appears in all their addresses.
    std::vector<ParameterRow<U>> rows{
        {"value", "Value",
         [](U& u, float v) {
             // The same 0.25 reaches one kind as setNormalizedValue(0.25) and the other as
             // setValue(25).
             if constexpr (TakesNormalizedValue<U>::value)
                 u.setNormalizedValue(v);
             else
                 u.setValue(v * 100.0f);
         }},
        {"lfo/mode", "LFO Mode",
         [](U& u, float v) {
             // Maps the value onto the indexes of the mode list, as the rows of the centre point
             // do.
             const CountedRangedSettings modes(0, float(SharedConstants::lfoList.size() - 1));
             u.setAnimationMode(int(modes.denormalize(v)));
         }},
        {"lfo/min", "LFO Min", [](U& u, float v) { u.setLeftValue(v * 100.0f); }},
        {"lfo/max", "LFO Max", [](U& u, float v) { u.setRightValue(v * 100.0f); }},
        {"lfo/tempo", "LFO Tempo",
         [](U& u, float v) {
             // Without a fitting entry the tempo is left alone.
             float multiplier = 0.0f;
             if (OSCTemplateManager::tempoMultiplier(v, multiplier))
                 u.setTempoMultiplier(multiplier);
         }},
        {"lfo/speed", "LFO Speed", [](U& u, float v) { u.setSpeed(v * 100.0f); }},
    };
    // The block is compiled only for types that have these methods; an ordinary condition would
    // not compile for the others.
    if constexpr (HasTriggerAndPoint<U>::value) {
        // Fires on the press, so a button that also sends its release triggers once.
        rows.push_back({"trigger", "Trigger", [](U& u, float v) {
                            if (pressed(v))
                                u.trigger();
                        }});
        // Reads the point, changes one coordinate and writes it back, because the setter takes
        // both. A value of 0.25 moves x to 25 and leaves y as it was.
        rows.push_back({"x", "X", [](U& u, float v) {
                            auto point = u.coordinates();
                            point.setX(double(v) * 100.0);
                            u.setCoordinates(point);
                        }});
        // As for x, with the x coordinate kept.
        rows.push_back({"y", "Y", [](U& u, float v) {
                            auto point = u.coordinates();
                            point.setY(double(v) * 100.0);
                            u.setCoordinates(point);
                        }});
    }
    return rows;
}

} // namespace

// Registers one template per row for a parameter. The address prefix is used as a pattern and is
// not escaped here, so the caller escapes literal text where that matters. The getter works on
// address captures, the prefix function on command captures.
void OSCTemplateManager::addAnimableParameterTemplates(const QString& addressPrefix, ParameterGetter getter,
                                                       const QString& commandPrefix, AddressPrefixFunction prefix,
                                                       bool withName)
{
    for (const ParameterRow<AnimableParameterBackend>& row : parameterRows<AnimableParameterBackend>()) {
        const QString suffix = QString::fromLatin1(row.suffix);
        // Copied because the rows live only as long as the loop, while the handler is stored.
        auto apply = row.apply;
        addOwnTemplate(CommandTemplate(
            addressPrefix + suffix,
            [getter, apply](const QStringList& captures, float v) {
                // A parameter that cannot be found now, such as one of a deleted group, makes the
                // message a no-op.
                if (AnimableParameterBackend* p = getter(captures))
                    apply(*p, v);
            },
            commandPrefix + QString::fromLatin1(row.command), makeSuffixFeedback(prefix, suffix, withName)));
    }
}

// For "/sequences/a/transition/amount/value" the captures are "a" and "amount": the shader is
// found from "a" alone, then its input "amount" is set. The command name has its own captures,
// perhaps tab, "a" and "amount", and there too the last one is taken off before the prefix
// function sees the rest.
void OSCTemplateManager::addShaderUniformTemplates(const QString& addressPrefix, ShaderGetter getter,
                                                   const QString& commandPrefix, AddressPrefixFunction prefix)
{
    // Every suffix starts with the uniform's name, the last capture; the
    // shader is found from the captures before it, and the feedback
    // address takes the name again (with-name).
    AddressPrefixFunction prefixOfName = [prefix](const QStringList& captures) {
        // Without captures there is no input name, so the result is empty and nothing is sent.
        return captures.isEmpty() || !prefix ? QString() : prefix(captures.mid(0, captures.size() - 1));
    };
    // One whole segment of the address, the input's name. The same name stands as one part of the
    // command name below.
    const QString name = QStringLiteral("([^/]+)/");
    const QString commandName = QStringLiteral("([^/]+) / ");
    for (const ParameterRow<ShaderUniform>& row : parameterRows<ShaderUniform>()) {
        const QString suffix = QString::fromLatin1(row.suffix);
        auto apply = row.apply;
        addOwnTemplate(CommandTemplate(
            addressPrefix + name + suffix,
            [getter, apply](const QStringList& captures, float v) {
                if (captures.isEmpty())
                    return;
                // The getter gets the captures without the input's name, so it can be written as
                // if the shader alone were addressed.
                const std::shared_ptr<ShaderBackend> shader = getter(captures.mid(0, captures.size() - 1));
                // The shader is looked up first and its input second, and either may be null. Both
                // are found again for each message, since the shader may have been replaced
                // meanwhile.
                if (ShaderUniform* u = shader ? uniformNamed(*shader, captures.last()) : nullptr)
                    apply(*u, v);
            },
            commandPrefix + commandName + QString::fromLatin1(row.command),
            makeSuffixFeedback(prefixOfName, suffix, true)));
    }
}

// Tested against the list as it is now, so a reference can turn false when shaders are removed.
// The index means nothing without this test.
OSCTemplateManager::PostshaderRef::operator bool() const
{
    return list && index >= 0 && index < list->count();
}

// The file name without its folder and last extension: "fx/glow.v2.fs" gives "glow.v2". An invalid
// reference gives an empty name, so it can be asked without a test.
QString OSCTemplateManager::PostshaderRef::name() const
{
    return *this ? QFileInfo(list->shaderPath(index)).completeBaseName() : QString();
}

// Everything one post-shader answers to: its switch and its inputs. "toggle" is a single segment,
// while an input takes its name and at least one more, so the two kinds of address do not overlap.
void OSCTemplateManager::addPostshaderTemplates(const QString& addressPrefix, PostshaderGetter getter,
                                                const QString& commandPrefix, AddressPrefixFunction prefix)
{
    addOwnTemplate(CommandTemplate(
        addressPrefix + QStringLiteral("toggle"),
        [getter](const QStringList& captures, float v) {
            // Despite the word toggle the state is set, not flipped: a press turns the shader on
            // and a release turns it off. Repeated messages therefore do no harm.
            if (const PostshaderRef shader = getter(captures))
                shader.list->setShaderActivated(shader.index, pressed(v));
        },
        commandPrefix + QStringLiteral("Toggle"), makeSuffixFeedback(prefix, QStringLiteral("toggle"), false)));
    // Comes last because it moves the prefix function away, which the toggle's feedback has
    // already copied.
    addShaderUniformTemplates(
        addressPrefix,
        [getter](const QStringList& captures) {
            // An invalid reference becomes a null shader, on which the input handlers do nothing.
            const PostshaderRef shader = getter(captures);
            return borrowed(shader ? shader.list->shaderBackend(shader.index) : nullptr);
        },
        commandPrefix, std::move(prefix));
}

// ---- the scopes the families share

SequenceManager* OSCTemplateManager::sequenceManager() const
{
    return m_services.sequences ? m_services.sequences() : nullptr;
}

// The three ways to address a sequence, in an order callers rely on by index: 0 by name, 1 the
// edited one, 2 by cell. In each, find reads the address captures and feedback reads the
// command's, where the sequence's name is the second. The flag decides whether feedback by name is
// held back when no such sequence exists.
std::vector<OSCTemplateManager::SequenceScope> OSCTemplateManager::sequenceScopes(bool namedNeedsSequence) const
{
    Services services = m_services;
    auto manager = getter(services.sequences);
    // The producers' look-up of the sequence a command names, under the
    // manager's lock; what they need of it comes out through `read`.
    auto withNamed = [manager](const QString& name, const std::function<QString(SequenceBackend&)>& read) {
        // Producers take the manager's lock here by themselves, while the find functions take none
        // and count on their caller for it. A text leaves the locked part, not the sequence.
        SequenceManager* m = manager();
        if (!m)
            return QString();
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, name);
        return s ? read(*s) : QString();
    };
    return {
        {QStringLiteral("/sequences/([^/]+)/"),
         [manager](const QStringList& c) -> SequenceBackend* {
             // An address such as "/sequences/edited/play" also fits the pattern for names.
             // Refusing the fixed words keeps it from reaching a sequence that happens to be
             // called "edited".
             SequenceManager* m = manager();
             return m && !isFixedSequenceWord(c.at(0)) ? sequenceNamed(*m, c.at(0)) : nullptr;
         },
         [withNamed, namedNeedsSequence](const QStringList& d) {
             // Without the flag the address is built from the name alone and no look-up or lock is
             // needed. With it, the same address is sent only if the sequence is found.
             const QString prefix = "/sequences/" + part(d.at(1)) + "/";
             return !namedNeedsSequence ? prefix : withNamed(d.at(1), [&](SequenceBackend&) { return prefix; });
         }},
        {QStringLiteral("/sequences/edited/"),
         [manager](const QStringList&) {
             // Filled by the callback and left null when no sequence is being edited.
             SequenceBackend* found = nullptr;
             if (SequenceManager* m = manager())
                 m->applyOnEditedSequence([&](SequenceBackend& s) { found = &s; });
             return found;
         },
         [withNamed](const QStringList& d) {
             // The command names a sequence, but this address means whichever one is edited, so it
             // is sent only while the two are the same.
             return withNamed(d.at(1), [](SequenceBackend& s) {
                 return s.isEdited() ? QStringLiteral("/sequences/edited/") : QString();
             });
         }},
        {QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/"),
         [manager](const QStringList& c) -> SequenceBackend* {
             // Captures that make no valid cell are passed on as the default cell.
             SequenceManager* m = manager();
             return m ? sequenceAt(*m, cellFromCaptures(c)) : nullptr;
         },
         [this, withNamed](const QStringList& d) {
             // This producer keeps a pointer to the manager object itself, as it needs
             // sequenceCellAddress. Its template must therefore not be used after that object is
             // destroyed. A sequence without a cell sends nothing.
             return withNamed(d.at(1), [this](SequenceBackend& s) {
                 const QString cell = sequenceCellAddress(s);
                 return cell.isEmpty() ? cell : cell + "/";
             });
         }},
    };
}

// The three ways to address a group, again fixed by index: 0 by the names of sequence and group, 1
// by position in the edited sequence, 2 the selected group of the edited sequence. The command
// captures here are sequence then group, one place earlier than in sequenceScopes. The flag
// decides whether feedback by name needs the group to exist.
std::vector<OSCTemplateManager::GroupScope> OSCTemplateManager::groupScopes(bool namedNeedsGroup) const
{
    Services services = m_services;
    auto manager = getter(services.sequences);
    // Runs the choice inside the manager's callback and brings the group out; null when nothing is
    // edited or nothing fits.
    auto inEdited = [manager](const std::function<GroupBackend*(SequenceBackend&)>& pick) {
        GroupBackend* found = nullptr;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence([&](SequenceBackend& s) { found = pick(s); });
        return found;
    };
    // The producers' look-up of the group a command names (the sequence
    // named d0, its group named d1), under the manager's lock.
    auto withNamed = [manager](const QStringList& d,
                               const std::function<QString(SequenceBackend&, GroupBackend&, int position)>& read) {
        SequenceManager* m = manager();
        if (!m)
            return QString();
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, d.at(0));
        // groupNamed fills this on a match, and read is called only then, so it never gets the -1.
        int position = -1;
        GroupBackend* g = s ? groupNamed(*s, d.at(1), &position) : nullptr;
        return g ? read(*s, *g, position) : QString();
    };
    return {
        {QStringLiteral("/sequences/([^/]+)/groups/([^/]+)/"),
         [manager](const QStringList& c) -> GroupBackend* {
             SequenceManager* m = manager();
             // As with sequences by name, "edited" in this place belongs to the fixed addresses
             // and must not be searched for as a name.
             if (!m || isFixedSequenceWord(c.at(0)))
                 return nullptr;
             SequenceBackend* s = sequenceNamed(*m, c.at(0));
             return s ? groupNamed(*s, c.at(1)) : nullptr;
         },
         [withNamed, namedNeedsGroup](const QStringList& d) {
             // When the flag is off the names alone make the address. Otherwise it goes out only
             // if both the sequence and its group are found.
             const QString prefix = "/sequences/" + part(d.at(0)) + "/groups/" + part(d.at(1)) + "/";
             return !namedNeedsGroup ? prefix
                                     : withNamed(d, [&](SequenceBackend&, GroupBackend&, int) { return prefix; });
         }},
        {QStringLiteral("/sequences/edited/groups/(\\d+)/"),
         [inEdited](const QStringList& c) {
             // "1" becomes position 0. "0" or an unreadable number becomes -1, which
             // groupAtPosition refuses.
             return inEdited([&](SequenceBackend& s) { return groupAtPosition(s, number(c.at(0)) - 1); });
         },
         [withNamed](const QStringList& d) {
             // The position is counted from 0 here and from 1 in the address: position 0 is sent
             // as "/sequences/edited/groups/1/".
             return withNamed(d, [](SequenceBackend& s, GroupBackend&, int position) {
                 return s.isEdited() ? QStringLiteral("/sequences/edited/groups/%1/").arg(position + 1) : QString();
             });
         }},
        {QStringLiteral("/sequences/edited/groups/selected/"),
         [inEdited](const QStringList&) { return inEdited([](SequenceBackend& s) { return currentGroup(s); }); },
         [withNamed](const QStringList& d) {
             // Compares the objects and not their names. If two groups are called the same and the
             // second is selected, groupNamed gives the first and nothing is sent.
             return withNamed(d, [](SequenceBackend& s, GroupBackend& g, int) {
                 return s.isEdited() && &g == currentGroup(s) ? QStringLiteral("/sequences/edited/groups/selected/")
                                                               : QString();
             });
         }},
    };
}

// Registers the post-shaders of several owners. Each form picks a scope by index and says whether
// the address gives the shader by name or by number. Command names give it by number in both
// cases, so a producer may need the list itself, which `named` finds from the command's captures.
void OSCTemplateManager::addPostshaderForms(const std::vector<ListScope>& scopes,
                                            const std::vector<PostshaderForm>& forms, const QString& commandPrefix,
                                            ListFinder named)
{
    for (const PostshaderForm& form : forms) {
        // at() throws for a form with a scope number that does not exist, so a slip in a family's
        // table shows at start-up.
        const ListScope& scope = scopes.at(size_t(form.scope));
        // The scope belongs to the caller's vector, so its functions are copied into the lambdas
        // that are stored.
        auto find = scope.find;
        const bool byName = form.byName;
        // The name can only be learnt from the shader itself, so the by-name form needs it found.
        // The number form needs that only where the scope asks for it.
        const bool needsShader = byName || scope.numberNeedsShader;
        AddressPrefixFunction prefix = [feedback = scope.feedback, named, byName, needsShader](const QStringList& d) {
            const QString base = feedback ? feedback(d) : QString();
            // An empty base means the owner cannot be addressed this way now. It is tested first,
            // which spares the look-up of the list.
            if (base.isEmpty() || d.isEmpty())
                return QString();
            // The last capture is the number from the command, counted from 1. `named` is called
            // only when the shader matters, since finding the list may take the manager's lock.
            const PostshaderRef shader = needsShader ? shaderByNumber(named(d), d.last()) : PostshaderRef{};
            if (needsShader && !shader)
                return QString();
            // For sequence "a" and shader number 2, a file called glow, the base "/sequences/a/"
            // gives "/sequences/a/shaders/2/" in one form and "/sequences/a/shaders/glow/" in the
            // other.
            return base + "shaders/" + (byName ? part(shader.name()) : d.last()) + "/";
        };
        // The by-name pattern fits digits as well. For "shaders/2/" it then looks for a shader
        // file called "2", which usually finds nothing.
        addPostshaderTemplates(
            scope.address + (byName ? QStringLiteral("shaders/([^/]+)/") : QStringLiteral("shaders/(\\d+)/")),
            [find, byName](const QStringList& c) {
                if (c.isEmpty())
                    return PostshaderRef{};
                // The last capture is the shader and those before it belong to the owner. A null
                // list gives a reference that tests false, so it needs no test here.
                PostshaderListBackend* list = find(c.mid(0, c.size() - 1));
                return byName ? shaderNamed(list, c.last()) : shaderByNumber(list, c.last());
            },
            commandPrefix, std::move(prefix));
    }
}

// ---- sequences

void OSCTemplateManager::addSequencePlayTemplates()
{
    Services services = m_services;
    // Shows the sequence while pressed; a release takes it off the output
    // only when it is the one shown.
    auto play = [services](SequenceBackend& s, float v) {
        // Both are fetched before anything is done, so a press cannot show the sequence and then
        // fail to make it the edited one.
        SequenceDisplayer* displayer = from(services.displayer);
        SequenceManager* sequences = from(services.sequences);
        if (!displayer || !sequences)
            return;
        // A press also makes the sequence the edited one, so addresses under "/sequences/edited/"
        // reach it from then on.
        if (pressed(v)) {
            displayer->displaySequence(&s);
            sequences->setEditedSequence(s.id());
        } else if (s.isDisplayed()) {
            // Showing null clears the output, as the blackout command does. Without the test
            // above, a late release of one button would take off a sequence started by another.
            displayer->displaySequence(nullptr);
        }
    };
    // The three scopes share one command name pattern, each with its own address. With false,
    // feedback by name goes out without a look-up.
    for (const SequenceScope& scope : sequenceScopes(false)) {
        auto find = scope.find;
        addOwnTemplate(CommandTemplate(
            scope.address + "play",
            [find, play](const QStringList& c, float v) {
                if (SequenceBackend* s = find(c))
                    play(*s, v);
            },
            QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Play"),
            makeSuffixFeedback(scope.feedback, QStringLiteral("play"), false)));
    }
    // The type has to be written out, since it cannot be deduced from a lambda passed for a
    // std::function.
    addPressedActions<AutoPilotBackend>(
        displayerPart(services, &SequenceDisplayer::autoPilotBackend),
        {{"/sequences/playprevious", "Sequencer / Sequences / Play Previous", &AutoPilotBackend::seekPrevious},
         {"/sequences/playnext", "Sequencer / Sequences / Play Next", &AutoPilotBackend::seekNext}});
}

void OSCTemplateManager::addSequenceEditTemplates()
{
    // By name and by cell; the edited sequence has nothing to become.
    Services services = m_services;
    // With true, feedback by name is sent only for a sequence that exists.
    const std::vector<SequenceScope> scopes = sequenceScopes(true);
    // Scopes 0 and 2 are the ones by name and by cell. These indexes depend on the order in which
    // sequenceScopes lists them.
    for (const SequenceScope* scope : {&scopes[0], &scopes[2]}) {
        auto find = scope->find;
        addOwnTemplate(CommandTemplate(
            scope->address + "edit",
            [services, find](const QStringList& c, float v) {
                SequenceManager* m = from(services.sequences);
                // A release does not even look the sequence up, and m is known to be set wherever
                // s is.
                if (SequenceBackend* s = m && pressed(v) ? find(c) : nullptr)
                    m->setEditedSequence(s->id());
            },
            QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Edit"),
            makeSuffixFeedback(scope->feedback, QStringLiteral("edit"), false)));
    }
}

void OSCTemplateManager::addBlackoutTemplates()
{
    Services services = m_services;
    // The press clears the output and the release does nothing: what was shown before does not
    // come back.
    addFixed(QStringLiteral("/sequences/blackout"), QStringLiteral("Sequencer / Blackout"),
             [services](const QStringList&, float v) {
                 SequenceDisplayer* displayer = from(services.displayer);
                 if (displayer && pressed(v))
                     displayer->displaySequence(nullptr);
             });
}

void OSCTemplateManager::addTabSelectTemplates()
{
    // A tab by number or by name. The index functions take no lock and are used by the handler,
    // while the feedback that looks up a number takes the lock itself.
    auto manager = getter(m_services.sequences);
    // A tab by its number from 1 or by its name: its index, -1 for none.
    struct Form
    {
        const char* address;
        int (*index)(const SequenceManager&, const QString&);
        QString (*feedback)(const SequenceManager&, const QString& gridName);
    };
    static const Form forms[] = {
        {"/sequences/tabs/(\\d+)/select",
         [](const SequenceManager& m, const QString& c) {
             // The index is checked against the present number of tabs, so a tab that has been
             // closed gives -1.
             const int i = number(c) - 1;
             return i >= 0 && size_t(i) < m.grids().size() ? i : -1;
         },
         [](const SequenceManager& m, const QString& d) {
             // The command carries the tab's name, and its number is worked out when the feedback
             // is sent, so it follows a tab that has moved. An unknown name sends nothing.
             ThreadAwareLocker guard = m.lock();
             const int i = gridIndexNamed(m, d);
             return i >= 0 ? QStringLiteral("/sequences/tabs/%1/select").arg(i + 1) : QString();
         }},
        {"/sequences/tabs/([^/]+)/select", [](const SequenceManager& m, const QString& c) { return gridIndexNamed(m, c); },
         [](const SequenceManager&, const QString& d) { return "/sequences/tabs/" + part(d) + "/select"; }},
    };
    for (const Form& form : forms) {
        auto index = form.index;
        auto feedback = form.feedback;
        addOwnTemplate(CommandTemplate(
            QLatin1String(form.address),
            [manager, index](const QStringList& c, float v) {
                SequenceManager* m = manager();
                // On a release or without a manager the index stays -1 and no tab is searched for.
                const int i = m && pressed(v) ? index(*m, c.at(0)) : -1;
                // The manager selects a grid by its id, so the position is turned into one first.
                if (i >= 0)
                    m->setEditedSequencesGrid(m->grids()[size_t(i)]->id());
            },
            QStringLiteral("Sequencer / ([^/]+) / Select"),
            [manager, feedback](const QStringList& d, float v) {
                // The captures here come from the command name, where the only one is the tab's
                // name.
                SequenceManager* m = manager();
                const QString address = m ? feedback(*m, d.at(0)) : QString();
                return address.isEmpty() ? Messages() : one(address, v);
            }));
    }
    addPressedActions<SequenceManager>(
        manager, {{"/sequences/tabs/selectprevious", "Sequencer / Tabs / Select Previous",
                   &SequenceManager::previousSequencesGrid},
                  {"/sequences/tabs/selectnext", "Sequencer / Tabs / Select Next", &SequenceManager::nextSequencesGrid}});
}

void OSCTemplateManager::addAutoPilotTemplates()
{
    Services services = m_services;
    auto autoPilot = displayerPart(services, &SequenceDisplayer::autoPilotBackend);
    // Sets the state instead of flipping it: above one half is on, anything else is off.
    addFixed(QStringLiteral("/autopilot/toggle"), QStringLiteral("Sequencer / Autopilot / Toggle"),
             [autoPilot](const QStringList&, float v) {
                 if (AutoPilotBackend* a = autoPilot())
                     a->toggleIsActive(pressed(v));
             });
    // Built by hand because one address has two commands, one per direction, each with its own
    // feedback.
    CommandTemplate direction(
        QStringLiteral("/autopilot/direction"), [autoPilot](const QStringList&, float v) {
            // From 0.5 up means random. Exactly 0.5 counts here, although pressed() would take it
            // as released.
            if (AutoPilotBackend* a = autoPilot())
                a->setPlaybackDirectionMode(v >= 0.5f ? AutoPilotBackend::Random : AutoPilotBackend::LeftToRight);
        });
    for (const auto& [name, value] : {std::pair{"Linear", 0.0f}, std::pair{"Random", 1.0f}}) {
        // A structured binding cannot portably be captured by a lambda, so the value is copied
        // into a plain variable.
        const float sent = value;
        direction.feedbacks.emplace_back(
            QStringLiteral("Sequencer / Autopilot / Direction / ") + QLatin1String(name),
            [sent](const QStringList&, float v) {
                // What goes out is the fixed value of the chosen direction and not v: a press of
                // "Linear" sends 0 and one of "Random" sends 1. A release sends nothing, since it
                // would repeat the choice.
                return pressed(v) ? one(QStringLiteral("/autopilot/direction"), sent) : Messages();
            });
    }
    addOwnTemplate(std::move(direction));
}

void OSCTemplateManager::addTransitionTemplates()
{
    // The inputs of a sequence's transition shader, for example
    // "/sequences/a/transition/amount/value".
    for (const SequenceScope& scope : sequenceScopes(false)) {
        auto find = scope.find;
        addShaderUniformTemplates(
            scope.address + "transition/",
            [find](const QStringList& c) {
                // The sequence, its settings and the transition may each be null; all three cases
                // end as a null shader, which the input handlers ignore.
                SequenceBackend* s = find(c);
                return borrowed(s && s->settings() ? s->settings()->transition() : nullptr);
            },
            QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Transition / "),
            then(scope.feedback, QStringLiteral("transition/")));
    }
}

// ---- timeline, audio analysis, tempo

void OSCTemplateManager::addTimelineTemplates()
{
    Services services = m_services;
    auto timeline = displayerPart(services, &SequenceDisplayer::timelineBackend);
    // The value is a share of the whole duration: with 60000 units and 0.25 the playhead goes to
    // 15000. The product is made in double because a float cannot hold large timestamps exactly.
    addFixed(QStringLiteral("/timeline/playhead/position"), QStringLiteral("Sequencer / Timeline / Playhead Position"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline())
                     t->setPlayheadTimestamp(int(std::lround(double(t->timelineDuration()) * double(v))), true);
             });
    // A release pauses, so one button can hold the timeline running; stopping has an address of
    // its own.
    addFixed(QStringLiteral("/timeline/play"), QStringLiteral("Sequencer / Timeline / Play"),
             [timeline](const QStringList&, float v) {
                 if (TimelineBackend* t = timeline())
                     pressed(v) ? t->play() : t->pause();
             });
    addPressedActions<TimelineBackend>(
        timeline, {{"/timeline/previous", "Sequencer / Timeline / Previous Cue", &TimelineBackend::previous},
                   {"/timeline/next", "Sequencer / Timeline / Next Cue", &TimelineBackend::next},
                   {"/timeline/stop", "Sequencer / Timeline / Stop", &TimelineBackend::stop}});

    // A cue by its position from 1 or by its name; the commands act on its
    // position in the timeline's order. A timestamp by name is truncated,
    // by position rounded.
    struct Cue
    {
        const char* suffix;
        const char* command;
        void (*apply)(TimelineBackend&, int position, float v, bool truncate);
    };
    static const Cue cues[] = {
        {"/goto", "Play",
         [](TimelineBackend& t, int position, float v, bool) {
             // The position is zero-based and has been checked by the handler before it gets here.
             if (pressed(v))
                 t.goToCue(position);
         }},
        {"/timestamp", "Timestamp",
         [](TimelineBackend& t, int position, float v, bool truncate) {
             // With a duration of 1000 and a value of 0.9996 the product is about 999.6: by name
             // the cue goes to 999, by position to 1000.
             const double at = double(t.timelineDuration()) * double(v);
             t.setCueTimestamp(position, truncate ? int(at) : int(std::lround(at)));
         }},
    };
    // The zero-based position of a cue in time order, or -1. A number is only checked against the
    // range; a name gives the first cue that bears it. The handler passes on what its address
    // holds, the producer passes a name.
    auto positionOf = [](TimelineBackend& t, const QString& cue, bool byName) {
        const std::vector<TimelineCue*> inOrder = t.cuesInOrder();
        if (!byName) {
            const int position = number(cue) - 1;
            return position >= 0 && size_t(position) < inOrder.size() ? position : -1;
        }
        for (size_t i = 0; i < inOrder.size(); ++i)
            if (OSCCatalogue::sameAddressName(inOrder[i]->name(), cue))
                return int(i);
        return -1;
    };
    for (const Cue& cue : cues) {
        const QString suffix = QLatin1String(cue.suffix);
        auto apply = cue.apply;
        // Each command is registered twice, by number and by name. Digits fit the by-name pattern
        // too and are then searched for as a cue's name.
        for (const bool byName : {false, true}) {
            addOwnTemplate(CommandTemplate(
                (byName ? QStringLiteral("/timeline/cues/([^/]+)") : QStringLiteral("/timeline/cues/(\\d+)")) + suffix,
                [timeline, positionOf, apply, byName](const QStringList& c, float v) {
                    TimelineBackend* t = timeline();
                    const int position = t ? positionOf(*t, c.at(0), byName) : -1;
                    // The last argument tells the command how it was addressed, which decides how
                    // a timestamp is rounded.
                    if (position >= 0)
                        apply(*t, position, v, byName);
                },
                "Sequencer / Timeline / ([^/]+) / " + QLatin1String(cue.command),
                [timeline, positionOf, suffix, byName](const QStringList& d, float v) {
                    TimelineBackend* t = timeline();
                    // Looks the cue up by name whichever address is being made, since the command
                    // name carries nothing else.
                    const int position = t ? positionOf(*t, d.at(0), true) : -1;
                    if (position < 0)
                        return Messages();
                    // For the third cue, called "intro", this is "3" or "intro", giving
                    // "/timeline/cues/3/goto" or "/timeline/cues/intro/goto". The number is worked
                    // out at sending, as cues change places when their times change.
                    const QString which =
                        byName ? part(t->cuesInOrder()[size_t(position)]->name()) : QString::number(position + 1);
                    return one("/timeline/cues/" + which + suffix, v);
                }));
        }
    }
}

void OSCTemplateManager::addAudioAnalysisTemplates()
{
    auto audio = getter(m_services.audioAnalysis);
    // A press switches the analysis on and a release switches it off.
    addFixed(QStringLiteral("/audioanalysis/toggle"), QStringLiteral("Audio Analysis / Toggle"),
             [audio](const QStringList&, float v) {
                 if (AudioAnalysis* a = audio())
                     a->setActivated(pressed(v));
             });
    struct Gain
    {
        const char* address;
        const char* command;
        void (AudioAnalysis::*set)(float);
    };
    // The four gains differ only in address and setter, so one handler below serves them.
    static const Gain gains[] = {
        {"/audioanalysis/gain/global", "Audio Analysis / Gain", &AudioAnalysis::setGlobalGain},
        {"/audioanalysis/gain/bass", "Audio Analysis / Lows Gain", &AudioAnalysis::setLowBandGain},
        {"/audioanalysis/gain/mid", "Audio Analysis / Mids Gain", &AudioAnalysis::setMidBandGain},
        {"/audioanalysis/gain/high", "Audio Analysis / Highs Gain", &AudioAnalysis::setHighBandGain}};
    for (const Gain& g : gains) {
        auto set = g.set;
        addFixed(QString::fromLatin1(g.address), QString::fromLatin1(g.command), [audio, set](const QStringList&, float v) {
            // The full range is a gain of 0 to 4, so a value of 0.25 is a gain of 1.
            if (AudioAnalysis* a = audio())
                (a->*set)(v * 4.0f);
        });
    }
}

void OSCTemplateManager::addTempoTemplates()
{
    auto displayer = getter(m_services.displayer);
    // Sets the link on or off by the value and does not flip it.
    addFixed(QStringLiteral("/abletonlink/toggle"), QStringLiteral("Tempo / AbletonLink / Toggle"),
             [displayer](const QStringList&, float v) {
                 if (SequenceDisplayer* d = displayer())
                     d->enableAbletonLink(pressed(v));
             });
    addFixed(QStringLiteral("/tempo/bpm"), QStringLiteral("Tempo / BPM"), [displayer](const QStringList&, float v) {
        // A blend of the two limits: 0 gives 20, 1 gives 999, and 0.5 gives 509.5, of which the
        // cast keeps 509. The ends come out exactly in this form.
        if (SequenceDisplayer* d = displayer())
            d->setBPM(int((1.0f - v) * 20.0f + v * 999.0f));
    });
    addPressedActions<SequenceDisplayer>(displayer, {{"/tempo/tap", "Tempo / Tap", &SequenceDisplayer::tapTempo},
                                                     {"/tempo/resync", "Tempo / Resync", &SequenceDisplayer::resetBar}});
}

// ---- groups

void OSCTemplateManager::addGroupSelectionTemplates()
{
    auto manager = getter(m_services.sequences);
    addPressedActions<SequenceManager>(manager, {{"/sequences/edited/groups/selectabove", "SelectedSeq / Groups / Select Above",
                                                  &SequenceManager::selectGroupAboveCurrentActive},
                                                 {"/sequences/edited/groups/selectbelow", "SelectedSeq / Groups / Select Below",
                                                  &SequenceManager::selectGroupBelowCurrentActive}});
    // A group of the edited sequence by its name, by its position from the
    // back, and a group of a sequence by their names. The feedback of the
    // last two is the groups' own.
    const std::vector<GroupScope> groups = groupScopes(false);
    // The command names its sequence, and this address means the edited one, so it is sent only
    // when the edited sequence has that very name. The group is not looked up; its name alone
    // forms the address.
    AddressPrefixFunction editedByName = [manager](const QStringList& d) {
        QString prefix;
        if (SequenceManager* m = manager())
            m->applyOnEditedSequence([&](SequenceBackend& s) {
                if (s.name() == d.at(0))
                    prefix = "/sequences/edited/groups/" + part(d.at(1)) + "/";
            });
        return prefix;
    };
    using Pick = GroupBackend* (*)(SequenceBackend&, const QStringList&);
    // One way to address a group for selection. `inEdited` says where the sequence comes from, the
    // edited one or the first capture, and `pick` finds the group in it from the address captures.
    struct Form
    {
        QString address;
        bool inEdited;
        Pick pick;
        QString command;
        AddressPrefixFunction feedback;
    };
    const QString command = QStringLiteral("([^/]+) / ([^/]+) / Select");
    // The look-behind in the last pattern refuses a first name that ends in "Sequencer". Without
    // it, the command that selects a tab, "Sequencer / <tab> / Select", would also be read as a
    // group of a sequence called "Sequencer". The first two do not need it, as their feedback
    // compares the sequence itself.
    const Form forms[] = {
        {QStringLiteral("/sequences/edited/groups/([^/]+)/"), true,
         [](SequenceBackend& s, const QStringList& c) { return groupNamed(s, c.at(0)); }, command, editedByName},
        {groups[1].address, true,
         [](SequenceBackend& s, const QStringList& c) { return groupAtPosition(s, number(c.at(0)) - 1); }, command,
         groups[1].feedback},
        {groups[0].address, false, [](SequenceBackend& s, const QStringList& c) { return groupNamed(s, c.at(1)); },
         QStringLiteral("([^/]+)(?<!Sequencer) / ([^/]+) / Select"), groups[0].feedback},
    };
    for (const Form& form : forms) {
        const bool inEdited = form.inEdited;
        const Pick pick = form.pick;
        addOwnTemplate(CommandTemplate(
            form.address + "select",
            [manager, inEdited, pick](const QStringList& c, float v) {
                SequenceManager* m = manager();
                // Selecting is done on the press; a release leaves the selection alone.
                if (!m || !pressed(v))
                    return;
                // Shared by both ways of finding the sequence. A group that is not found keeps the
                // present selection.
                auto select = [&](SequenceBackend& s) {
                    if (GroupBackend* g = pick(s, c))
                        s.setCurrentGroup(GroupID(g->id()));
                };
                // The edited sequence is used inside the manager's callback. By name, the fixed
                // words are refused again, so "edited" is not searched for among the sequences.
                if (inEdited)
                    m->applyOnEditedSequence(select);
                else if (SequenceBackend* s = isFixedSequenceWord(c.at(0)) ? nullptr : sequenceNamed(*m, c.at(0)))
                    select(*s);
            },
            form.command, makeSuffixFeedback(form.feedback, QStringLiteral("select"), false)));
    }
}

void OSCTemplateManager::addGroupOpacityTemplates()
{
    // Registers the opacity of a group under the three group scopes, with its value and its LFO,
    // as in "/sequences/a/groups/b/opacity/value".
    for (const GroupScope& scope : groupScopes(false)) {
        auto find = scope.find;
        addAnimableParameterTemplates(
            scope.address + "opacity/",
            [find](const QStringList& c) -> AnimableParameterBackend* {
                // A group that is not found gives null and the message is dropped.
                GroupBackend* g = find(c);
                return g ? g->opacity() : nullptr;
            },
            QStringLiteral("([^/]+) / ([^/]+) / Opacity / "), then(scope.feedback, QStringLiteral("opacity/")),
            false);
    }
}

// ---- effects and shaders

void OSCTemplateManager::addSequenceShaderTemplates()
{
    // A sequence without settings has no list. Null is accepted, so it can take the result of a
    // look-up directly.
    auto listOf = [](SequenceBackend* s) -> PostshaderListBackend* {
        return s && s->settings() ? s->settings()->postshaderListBackend() : nullptr;
    };
    std::vector<ListScope> scopes;
    // Turns the sequence scopes into list scopes in the same order, so the indexes in the forms
    // below keep their meaning.
    for (const SequenceScope& scope : sequenceScopes(false))
        scopes.push_back(ListScope{scope.address,
                                   [find = scope.find, listOf](const QStringList& c) { return listOf(find(c)); },
                                   scope.feedback});
    Services services = m_services;
    // Each pair is a scope index and whether the shader is given by name: {1, true} is
    // "/sequences/edited/shaders/<name>/".
    addPostshaderForms(
        scopes, {{0, false}, {1, false}, {0, true}, {1, true}, {2, false}, {2, true}},
        QStringLiteral("Sequencer / ([^/]+) / ([^/]+) / Shader (\\d+) / "),
        [services, listOf](const QStringList& d) -> PostshaderListBackend* {
            // The captures are tab, sequence and shader number, so the sequence's name is the
            // second.
            SequenceManager* m = from(services.sequences);
            if (!m)
                return nullptr;
            ThreadAwareLocker guard = m->lock();
            return listOf(sequenceNamed(*m, d.at(1)));
        });
}

void OSCTemplateManager::addGroupEffectTemplates()
{
    std::vector<ListScope> scopes;
    // With true, feedback by name is sent only for a group that exists.
    const std::vector<GroupScope> groups = groupScopes(true);
    // Index 2 is the selected group. For it the feedback by number also requires that the effect
    // exists, not just that the group is the selected one.
    for (size_t i = 0; i < groups.size(); ++i)
        scopes.push_back(ListScope{groups[i].address,
                                   [find = groups[i].find](const QStringList& c) { return effectsOf(find(c)); },
                                   groups[i].feedback, i == 2});
    Services services = m_services;
    addPostshaderForms(scopes, {{0, false}, {1, false}, {0, true}, {1, true}, {2, false}, {2, true}},
                       QStringLiteral("([^/]+) / ([^/]+) / Effect (\\d+) / "),
                       [services](const QStringList& d) -> PostshaderListBackend* {
                           // The captures are sequence, group and effect number, without the tab,
                           // so the sequence's name is the first here.
                           SequenceManager* m = from(services.sequences);
                           if (!m)
                               return nullptr;
                           ThreadAwareLocker guard = m->lock();
                           SequenceBackend* s = sequenceNamed(*m, d.at(0));
                           return s ? effectsOf(groupNamed(*s, d.at(1))) : nullptr;
                       });
}

void OSCTemplateManager::addShapeEffectTemplates()
{
    auto manager = getter(m_services.sequences);
    // The player named d1 in the sequence named d0, under the manager's lock.
    auto named = [manager](const QStringList& d) -> PostshaderListBackend* {
        SequenceManager* m = manager();
        if (!m)
            return nullptr;
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, d.at(0));
        return s ? playerShaders(*s, d.at(1)) : nullptr;
    };
    // Whether the sequence of that name is the one being edited; false when it cannot be found. It
    // guards the feedback address that speaks of the edited sequence.
    auto isEdited = [manager](const QString& sequence) {
        SequenceManager* m = manager();
        if (!m)
            return false;
        ThreadAwareLocker guard = m->lock();
        SequenceBackend* s = sequenceNamed(*m, sequence);
        return s && s->isEdited();
    };
    // The closing true of both scopes makes the number form look the effect up too. The first
    // scope builds its address from names alone, so this is what keeps unknown sequences or
    // players from sending anything.
    const std::vector<ListScope> scopes{
        {QStringLiteral("/sequences/([^/]+)/shapes/([^/]+)/"),
         [manager](const QStringList& c) -> PostshaderListBackend* {
             SequenceManager* m = manager();
             // "/sequences/edited/shapes/..." belongs to the second scope and must not be taken
             // for a sequence's name.
             if (!m || isFixedSequenceWord(c.at(0)))
                 return nullptr;
             SequenceBackend* s = sequenceNamed(*m, c.at(0));
             return s ? playerShaders(*s, c.at(1)) : nullptr;
         },
         [](const QStringList& d) { return "/sequences/" + part(d.at(0)) + "/shapes/" + part(d.at(1)) + "/"; }, true},
        {QStringLiteral("/sequences/edited/shapes/([^/]+)/"),
         [manager](const QStringList& c) {
             // Left null when nothing is being edited or no player fits.
             PostshaderListBackend* list = nullptr;
             if (SequenceManager* m = manager())
                 m->applyOnEditedSequence([&](SequenceBackend& s) { list = playerShaders(s, c.at(0)); });
             return list;
         },
         [isEdited](const QStringList& d) {
             return isEdited(d.at(0)) ? "/sequences/edited/shapes/" + part(d.at(1)) + "/" : QString();
         },
         true},
    };
    addPostshaderForms(scopes, {{0, true}, {1, true}, {0, false}, {1, false}},
                       QStringLiteral("([^/]+) / ([^/]+) / Effect (\\d+) / "), named);
}

void OSCTemplateManager::addMasterTemplates()
{
    Services services = m_services;
    auto master = [services]() -> PostshaderListBackend* {
        return from(services.masterShaders);
    };
    // The single scope takes no captures of its own, so the shader is the first and last capture
    // of both the address and the command name.
    const std::vector<ListScope> scopes{
        {QStringLiteral("/master/"), [master](const QStringList&) { return master(); },
         [](const QStringList&) { return QStringLiteral("/master/"); }}};
    addPostshaderForms(scopes, {{0, true}, {0, false}}, QStringLiteral("Master / Shader (\\d+) / "),
                       [master](const QStringList&) { return master(); });
    addFixed(QStringLiteral("/master/opacity/value"), QStringLiteral("Master / Opacity / Value"),
             [services](const QStringList&, float v) {
                 // The value is passed on unscaled.
                 if (ProjectionManager* p = from(services.projection))
                     p->setMasterOpacity(v);
             });
    // The by-name pattern of the shaders above fits this address too, with "all" as the name. It
    // finds a shader there only if a file is called so.
    addFixed(QStringLiteral("/master/shaders/all/toggle"), QStringLiteral("Master / AllShaders / Toggle"),
             [master](const QStringList&, float v) {
                 if (PostshaderListBackend* list = master())
                     list->activateAllShaders(pressed(v));
             });
}

// ---- shape centres

void OSCTemplateManager::addCenterTemplates(const QString& addressPrefix, CenterFinder find, CenterFeedback feedback)
{
    // Two axes and six rows make twelve templates per call. The axis is kept in the handler, so
    // one finder serves both coordinates.
    for (const int axis : {0, 1}) {
        const QString a = axis == 0 ? QStringLiteral("x") : QStringLiteral("y");
        for (const CenterRow& row : centerRows) {
            // For x and the minimum this is "/center/x/lfo/min", while the command ends in "Center
            // / X / LFO Min".
            const QString suffix = "/center/" + a + QLatin1String(row.suffix);
            auto apply = row.apply;
            // Only the suffix is escaped here; the prefix is already a pattern and may hold
            // captures. The feedback function is called once, now, and returns the producer that
            // is stored.
            addOwnTemplate(CommandTemplate(
                addressPrefix + escapedName(suffix),
                [find, apply, axis](const QStringList& c, float v) {
                    if (AnimableParameterBackend* p = find(c, axis))
                        apply(*p, v);
                },
                "([^/]+) / ([^/]+) / Center / " + a.toUpper() + QLatin1String(row.command), feedback(axis, suffix)));
        }
    }
}

void OSCTemplateManager::addSelectedShapeCenterTemplates()
{
    auto maps = getter(m_services.maps);
    const QString prefix = QStringLiteral("/sequences/edited/shapes/selected");
    // The handler goes by what is selected in the current map, while the feedback starts from the
    // map and shape named in the command.
    addCenterTemplates(
        escapedName(prefix),
        [maps](const QStringList&, int axis) -> AnimableParameterBackend* {
            AnimableParameterBackend* found = nullptr;
            if (MappingManager* m = maps())
                m->applyToCurrentMapping([&](Mapping& map) {
                    // There are two ways in: the centre point itself is the single selected point,
                    // or a single shape is selected and its centre is taken. The point goes first,
                    // so a selected centre does not depend on the shape selection.
                    if (map.isSingleUnlockedCenterPointSelected()) {
                        found = centerParameter(map.selectedMappingPoints().front(), axis);
                    } else if (map.isSingleSelectedShapeInCurrentGroup()) {
                        const std::vector<MappingGeoObjectID> shapes = map.selectedMappingGeoObjectIDs();
                        // The count is tested again before front() is used, which needs a list
                        // that is not empty.
                        if (shapes.size() == 1)
                            found = centerParameter(centerOf(map.mappingGeoObject(shapes.front())), axis);
                    }
                });
            return found;
        },
        [maps, prefix](int, const QString& suffix) -> FeedbackProducer {
            // The full address is fixed at registration, and only the question whether to send it
            // is left for later.
            return [maps, address = prefix + suffix](const QStringList& d, float v) {
                MappingManager* m = maps();
                Mapping* map = m ? m->findMappingByName(d.at(0)) : nullptr;
                // A missing map, shape or centre ends as null here, so one test covers them and
                // map is known to be set after it.
                MappingPoint* center = centerOf(map ? map->findMappingGeoObjectByName(d.at(1)) : nullptr);
                if (!center)
                    return Messages();
                const auto& selected = map->selectedMappingPoints();
                // Feedback goes out only while the centre point itself is among the selected
                // points; a selected shape alone is not enough.
                return std::find(selected.begin(), selected.end(), center) != selected.end() ? one(address, v)
                                                                                              : Messages();
            };
        });
}

void OSCTemplateManager::addMapShapeCenterTemplates()
{
    Services services = m_services;
    auto maps = getter(services.maps);
    // Addresses by the names of map and shape reach the centre whatever is selected.
    addCenterTemplates(
        QStringLiteral("/maps/([^/]+)/shapes/([^/]+)"),
        [maps](const QStringList& c, int axis) -> AnimableParameterBackend* {
            MappingManager* m = maps();
            Mapping* map = m ? m->findMappingByName(c.at(0)) : nullptr;
            // centerOf and centerParameter both pass null through, so a missing shape or centre
            // needs no test of its own.
            return map ? centerParameter(centerOf(map->findMappingGeoObjectByName(c.at(1))), axis) : nullptr;
        },
        [](int, const QString& suffix) -> FeedbackProducer {
            // Built from the names alone, without asking whether the map or shape exists.
            return [suffix](const QStringList& d, float v) {
                return one("/maps/" + part(d.at(0)) + "/shapes/" + part(d.at(1)) + suffix, v);
            };
        });
}

// ---- sources

namespace {

// The 1-based number of a source in the bin (playlist items not counted);
// 0 for none.
int sourceNumber(const MediaController& media, MediaID id)
{
    // The default id stands for no source and is answered at once. An index of -1 would become 0
    // as well, so callers test for numbers above 0.
    return id == MediaID() ? 0 : media.sourceIndexById(id) + 1;
}

// The first source whose name fits, or the default id. With two sources of one name, the later one
// cannot be reached this way.
MediaID sourceNamed(const MediaController& media, const QString& name)
{
    for (const OV_Source* s : media.sources())
        if (OSCCatalogue::sameAddressName(s->name(), name))
            return s->mediaId();
    return MediaID();
}

// Reads the media id out of a command name. Digits that do not fit 32 bits, such as 4294967296,
// give the default id, which stands for none.
MediaID mediaIdOf(const QString& digits)
{
    bool ok = false;
    const uint id = digits.toUInt(&ok);
    return ok ? MediaID(quint32(id)) : MediaID();
}

// The playlist named so and its number; null when none.
OV_SourcePlaylist* playlistNamed(const MediaController& media, const QString& name, int& number)
{
    // The name is resolved first and the kind checked after it, so another source of the same name
    // that comes first hides the playlist.
    const MediaID id = sourceNamed(media, name);
    OV_SourcePlaylist* playlist = nullptr;
    media.hasSource(id, [&](OV_Source& s) { playlist = qobject_cast<OV_SourcePlaylist*>(&s); });
    // `number` is the output parameter here and not the function of that name. It is set on every
    // path and is 0 when there is no playlist.
    number = playlist ? sourceNumber(media, id) : 0;
    return number > 0 ? playlist : nullptr;
}

// The feedback of a playlist item's command ("Source / <playlist> / <kind>
// <media id>..."): the playlist's number and the item's, from 1.
OSCCatalogue::FeedbackProducer itemFeedback(std::function<MediaController*()> media, const QString& suffix,
                                            std::function<float(const QStringList&, float)> value)
{
    // The captures are playlist, kind, media id and perhaps a last word. The item's place is
    // looked up by its id at sending, so the address follows an item that has moved: the third
    // item of source 2 gives "/sources/2/medias/3" and the suffix. Without a value function v is
    // sent as it is.
    return [media = std::move(media), suffix, value = std::move(value)](const QStringList& d, float v) {
        MediaController* m = media();
        int n = 0;
        OV_SourcePlaylist* playlist = m ? playlistNamed(*m, d.at(0), n) : nullptr;
        const std::optional<int> item = playlist ? playlist->indexOfMember(mediaIdOf(d.at(2))) : std::nullopt;
        if (!item)
            return Messages();
        return one(QStringLiteral("/sources/%1/medias/%2").arg(n).arg(*item + 1) + suffix, value ? value(d, v) : v);
    };
}

// Runs f on the source the 1-based number names, when the service gives a
// media controller that has it.
void onNumberedSource(const std::function<MediaController*()>& service, const QString& text,
                      const std::function<void(OV_Source&)>& f)
{
    MediaController* media = from(service);
    if (!media)
        return;
    // "1" becomes index 0; a number that cannot be used becomes -1. The id is tested before the
    // source is asked for.
    const MediaID id = media->sourceByIndex(number(text) - 1);
    if (id != MediaID())
        media->hasSource(id, f);
}

} // namespace

// Wraps a command on one source so that it can be written without address handling: the number in
// the first capture is resolved and apply is called with the source, or not at all. The service is
// copied, so the handler does not depend on this object.
OSCCatalogue::Handler OSCTemplateManager::makeSourceHandler(std::function<void(OV_Source&, float)> apply) const
{
    return [media = m_services.media, apply = std::move(apply)](const QStringList& c, float v) {
        onNumberedSource(media, c.at(0), [&](OV_Source& s) { apply(s, v); });
    };
}

// The same for an item of a playlist: the first capture is the playlist's number, the second the
// item's, both from 1.
OSCCatalogue::Handler OSCTemplateManager::makePlaylistItemHandler(std::function<void(OV_Source&, float)> apply) const
{
    return [media = m_services.media, apply = std::move(apply)](const QStringList& c, float v) {
        onNumberedSource(media, c.at(0), [&](OV_Source& s) {
            auto* playlist = qobject_cast<OV_SourcePlaylist*>(&s);
            const int item = number(c.at(1)) - 1;
            // The message is dropped when the source is no playlist or has no such item. The sign
            // is tested before the cast, which would turn -1 into a huge index.
            if (playlist && item >= 0 && size_t(item) < playlist->members().size())
                apply(*playlist->members()[size_t(item)], v);
        });
    };
}


void OSCTemplateManager::addSourceTemplates()
{
    auto media = getter(m_services.media);

    // The commands of a numbered source. Their command names name the
    // source by its name ("Source / <name> / ...") and, where `byId`, by its
    // kind's word and media id ("Source / Text 12 / ..."; a playlist only by
    // its name). The feedback value comes from the command name's last
    // word, or is v.
    struct SourceCommand
    {
        const char* suffix;
        void (*apply)(MediaController&, OV_Source&, float);
        const char* command;
        bool byId;
        // Holds back the feedback of a release. It does not concern the handler, which gets every
        // value.
        bool onlyPressed;
        float (*value)(const QString& lastWord, float v);
    };
    // For the playback mode the value is doubled and rounded: 0, 0.5 and 1 give modes 0, 1 and 2.
    // The feedback sends the same three values, so what goes out selects the same mode when it
    // comes back.
    static const SourceCommand commands[] = {
        {"/playbackmode",
         [](MediaController&, OV_Source& s, float v) { s.setRestartMode(SourceRestartMode(rounded(v * 2.0f)), true); },
         " / PlaybackMode / ([^/]+)", true, true,
         [](const QString& word, float) {
             // A word other than "Skip" and "Restart" is sent as 0.
             return word == QLatin1String("Skip") ? 1.0f : word == QLatin1String("Restart") ? 0.5f : 0.0f;
         }},
        // Announced also when it does not change: the panel shows it again.
        {"/restartwithseq", [](MediaController&, OV_Source& s, float v) { s.setRestartWithSequence(pressed(v), true); },
         " / PlaybackMode / Normal / Checkbox", true, false, nullptr},
        {"/next",
         [](MediaController& m, OV_Source& s, float v) {
             // Next, previous and rewind act on a press, on playlists and only when there is a GL
             // manager to carry them out.
             if (pressed(v) && qobject_cast<OV_SourcePlaylist*>(&s) && m.glManager())
                 m.glManager()->playNextPlaylistMember(s.mediaId());
         },
         " / Next Media", false, false, nullptr},
        {"/previous",
         [](MediaController& m, OV_Source& s, float v) {
             if (pressed(v) && qobject_cast<OV_SourcePlaylist*>(&s) && m.glManager())
                 m.glManager()->playPreviousPlaylistMember(s.mediaId());
         },
         " / Previous Media", false, false, nullptr},
        {"/restart",
         [](MediaController& m, OV_Source& s, float v) {
             if (pressed(v) && qobject_cast<OV_SourcePlaylist*>(&s) && m.glManager())
                 m.glManager()->rewindPlaylist(s.mediaId());
         },
         " / Rewind", false, false, nullptr},
    };
    for (const SourceCommand& command : commands) {
        const QString suffix = QLatin1String(command.suffix);
        auto apply = command.apply;
        auto value = command.value;
        const bool onlyPressed = command.onlyPressed;
        // Built by hand because one address can have two command names, by the source's name and
        // by its kind and id.
        CommandTemplate entry(QStringLiteral("/sources/(\\d+)") + suffix,
                              makeSourceHandler([media, apply](OV_Source& s, float v) {
                                  if (MediaController* m = media())
                                      apply(*m, s, v);
                              }));
        for (const bool byId : {false, true}) {
            if (byId && !command.byId)
                continue;
            // A text such as "Source / Text 12" fits both patterns. By name it is searched for as
            // a source called "Text 12", by id as media 12.
            entry.feedbacks.emplace_back(
                (byId ? QStringLiteral("Source / ([^/]+) (\\d+)") : QStringLiteral("Source / ([^/]+)"))
                    + QLatin1String(command.command),
                [media, suffix, value, onlyPressed, byId](const QStringList& d, float v) {
                    MediaController* m = media();
                    // "Playlist" followed by digits is refused in the id form, since playlists go
                    // by their name; the other producer looks that up.
                    if (!m || (onlyPressed && !pressed(v)) || (byId && d.at(0) == QLatin1String("Playlist")))
                        return Messages();
                    // Name and id are both turned into the source's present number, so the
                    // feedback follows the order of the bin.
                    const int n = sourceNumber(*m, byId ? mediaIdOf(d.at(1)) : sourceNamed(*m, d.at(0)));
                    if (n <= 0)
                        return Messages();
                    return one(QStringLiteral("/sources/%1").arg(n) + suffix, value ? value(d.last(), v) : v);
                });
        }
        addOwnTemplate(std::move(entry));
    }
    // An item of a playlist plays when triggered.
    addOwnTemplate(CommandTemplate(QStringLiteral("/sources/(\\d+)/medias/(\\d+)/trigger"),
                                makePlaylistItemHandler([media](OV_Source& item, float v) {
                                    // Playing an item needs the playlist it belongs to, so an item
                                    // without one is ignored, and so is a release.
                                    MediaController* m = media();
                                    if (m && m->glManager() && pressed(v) && item.playlist())
                                        m->glManager()->playPlaylistMember(item.playlist()->mediaId(),
                                                                           item.mediaId());
                                }),
                                QStringLiteral("Source / ([^/]+) / ([^/]+) (\\d+) / Trigger"),
                                itemFeedback(media, QStringLiteral("/trigger"), nullptr)));

    // The uniforms of a shader source, numbered or an item of a playlist:
    // the source's own inputs, which it saves.
    auto shaderOf = [](OV_Source& source) -> std::shared_ptr<ShaderBackend> {
        // A source that is not a shader has no backend; the null result makes the input handlers
        // do nothing.
        ShaderBackend* shader = source.shaderBackend();
        return shader ? borrowed(shader) : nullptr;
    };
    // The address counts sources from 1, while the command name gives the media id. If media 12 is
    // first in the bin, "Source / Shader 12 / amount / Value" is sent as
    // "/sources/1/amount/value".
    addShaderUniformTemplates(
        QStringLiteral("/sources/(\\d+)/"),
        [media, shaderOf](const QStringList& c) {
            std::shared_ptr<ShaderBackend> shader;
            // Filled inside the callback and handed on as a borrowed pointer; it stays null when
            // there is no such source.
            if (MediaController* m = media())
                m->hasSource(m->sourceByIndex(number(c.at(0)) - 1), [&](OV_Source& s) { shader = shaderOf(s); });
            return shader;
        },
        QStringLiteral("Source / Shader (\\d+) / "),
        [media](const QStringList& d) {
            MediaController* m = media();
            const int n = m ? sourceNumber(*m, mediaIdOf(d.at(0))) : 0;
            return n > 0 ? QStringLiteral("/sources/%1/").arg(n) : QString();
        });
    addShaderUniformTemplates(
        QStringLiteral("/sources/(\\d+)/medias/(\\d+)/"),
        [media, shaderOf](const QStringList& c) {
            std::shared_ptr<ShaderBackend> shader;
            MediaController* m = media();
            if (m)
                m->hasSource(m->sourceByIndex(number(c.at(0)) - 1), [&](OV_Source& s) {
                    auto* playlist = qobject_cast<OV_SourcePlaylist*>(&s);
                    const int item = number(c.at(1)) - 1;
                    // The checks of makePlaylistItemHandler again, needed here because a shader
                    // has to be returned and not a command run.
                    if (playlist && item >= 0 && size_t(item) < playlist->members().size())
                        shader = shaderOf(*playlist->members()[size_t(item)]);
                });
            return shader;
        },
        QStringLiteral("Source / ([^/]+) / Shader (\\d+) / "),
        [media](const QStringList& d) {
            MediaController* m = media();
            int n = 0;
            OV_SourcePlaylist* playlist = m ? playlistNamed(*m, d.at(0), n) : nullptr;
            // The id is the second capture here: this command pattern has "Shader" written out,
            // where itemFeedback's has a capture for the kind and the id comes third.
            const std::optional<int> item = playlist ? playlist->indexOfMember(mediaIdOf(d.at(1))) : std::nullopt;
            return item ? QStringLiteral("/sources/%1/medias/%2/").arg(n).arg(*item + 1) : QString();
        });

    // For commands whose feedback repeats the value. It is passed because the producer for sources
    // calls its value function without testing it.
    auto same = [](const QStringList&, float v) { return v; };
    addSourceAndMediaTemplates(
        QStringLiteral("/loop"),
        [](OV_Source& s, float v) {
            // Loop 0, Follow 3, Pause 2, Stop 1, by thirds.
            static const int modes[] = {0, 3, 2, 1};
            // Four modes lie at 0, 1/3, 2/3 and 1. A value of 0.34 gives 1.02, rounded to 1, which
            // is Follow and is passed as mode 3.
            const int r = rounded(v * 3.0f);
            // A value outside 0 to 1 can round to an index beyond the table, so it is dropped.
            if (r >= 0 && r <= 3)
                s.setLoopMode(modes[r], true);
        },
        QStringLiteral(" / Loop Mode / ([^/]+)"),
        [](const QStringList& d, float) {
            // The reverse by word, in the same thirds. A word other than the first three is sent
            // as 1, the value of Stop.
            const QString& word = d.last();
            return word == QLatin1String("Loop")     ? 0.0f
                   : word == QLatin1String("Follow") ? 1.0f / 3.0f
                   : word == QLatin1String("Pause")  ? 2.0f / 3.0f
                                                     : 1.0f;
        });
    // Above one half plays, anything else pauses. The feedback sends 1 or 0 by the word in the
    // command, so v has no part in it.
    addSourceAndMediaTemplates(
        QStringLiteral("/play"), [](OV_Source& s, float v) { s.setPlaybackDirection(pressed(v) ? 2 : 1, true); },
        QStringLiteral(" / (Play|Pause)"),
        [](const QStringList& d, float) { return d.last() == QLatin1String("Pause") ? 0.0f : 1.0f; });
    addSourceAndMediaTemplates(
        QStringLiteral("/rewind"),
        [](OV_Source& s, float v) {
            // Acts on the press. The empty function is the callback restart() asks for; nothing is
            // to follow here.
            if (pressed(v))
                s.restart([] {});
        },
        QStringLiteral(" / Rewind"), same);
    // The middle of the control is a volume of 1 and its end is 2, while the feedback repeats the
    // control's value and not the volume.
    addSourceAndMediaTemplates(
        QStringLiteral("/volume"), [](OV_Source& s, float v) { s.setVolume(double(v) * 2.0, true); },
        QStringLiteral(" / Volume"), same);
    addSourceAndMediaTemplates(
        QStringLiteral("/align"),
        [](OV_Source& s, float v) {
            // The limits lie halfway between the three values that are sent, 0, 0.5 and 1, so each
            // falls inside its own band. Exactly 0.25 is still left and exactly 0.75 still centre.
            const int alignment = v > 0.75f ? int(Qt::AlignRight) : v > 0.25f ? int(Qt::AlignCenter) : int(Qt::AlignLeft);
            s.setTextHorizontalAlignment(alignment, true);
        },
        QStringLiteral(" / Alignment / ([^/]+)"),
        [](const QStringList& d, float) {
            // A word other than "Left" and "Center" is sent as 1, which is right.
            const QString& word = d.last();
            return word == QLatin1String("Left") ? 0.0f : word == QLatin1String("Center") ? 0.5f : 1.0f;
        });
}

// Registers one command twice: for a source of the bin and for an item of a playlist. Both command
// names end in the kind's word and the media id, and the item's has the playlist's name in front.
// The suffix is escaped in the patterns but sent as written. The value function must be callable,
// because the first producer does not test it.
void OSCTemplateManager::addSourceAndMediaTemplates(const QString& suffix, std::function<void(OV_Source&, float)> apply,
                                                    const QString& commandSuffix,
                                                    std::function<float(const QStringList&, float)> feedbackValue)
{
    auto media = getter(m_services.media);
    addOwnTemplate(CommandTemplate(
        "/sources/(\\d+)" + escapedName(suffix), makeSourceHandler(apply), "Source / ([^/]+) (\\d+)" + commandSuffix,
        [media, suffix, feedbackValue](const QStringList& d, float v) {
            MediaController* m = media();
            // The captures are kind and media id. The id is resolved to the source's present
            // number, and 0 sends nothing.
            const int n = m ? sourceNumber(*m, mediaIdOf(d.at(1))) : 0;
            return n > 0 ? one(QStringLiteral("/sources/%1").arg(n) + suffix, feedbackValue(d, v)) : Messages();
        }));
    // Here the captures are playlist, kind and media id, which is the order itemFeedback reads. A
    // word of the suffix still comes last, so the same value function serves both.
    addOwnTemplate(CommandTemplate("/sources/(\\d+)/medias/(\\d+)" + escapedName(suffix), makePlaylistItemHandler(apply),
                                "Source / ([^/]+) / ([^/]+) (\\d+)" + commandSuffix,
                                itemFeedback(media, suffix, feedbackValue)));
}

} // namespace OV2
