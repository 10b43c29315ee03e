/*
 * Serves reads and writes of one group's properties by calling the group content, the render side
 * and the layers panel link. Reads come from the group's fields, its object lists or its effects
 * backend. Writes of the name, the colour and the render-group properties pass through
 * editProperty, whose undo step finds the group again and lets it, or its effects backend, make
 * the change. Lock and visibility writes go to the layers panel link by group identifier. The
 * opacity parameter and its wrapper are made in the constructor, the post-shader list and the
 * Select action on first need. Callbacks that can run late carry m_alive, a guard or plain
 * identifiers.
 */
#include "app/Groups/groupbackend.h"

#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/grouppresetslink.h"
#include "app/Groups/layerspanellink.h"
#include "app/Groups/sequenceslink.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "src/core/glmanager.h"
#include "src/core/rendergroup.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/assignableaction.h"

#include <algorithm>

namespace OV2 {

namespace {

// An object that is not a GroupObject counts as unlocked, so one such entry keeps its whole list
// from reading as locked.
bool isLockedObject(AbstractGroupObject* o)
{
    auto* g = dynamic_cast<GroupObject*>(o);
    return g && g->isLocked();
}

// True for an empty list, as std::all_of is. The lock getters therefore test for emptiness
// themselves, while the visibility getters rely on this answer.
template<class P>
bool allOf(const std::list<AbstractGroupObject*>& list, P p)
{
    return std::all_of(list.begin(), list.end(), p);
}

// One undo step of a property of the group, run at once: redo writes
// after, undo before, each on the group found again and through write
// (group, value, completion).
template<class Value, class Write>
void editProperty(OV_GroupContent& group, const Value& before, const Value& after, Write write)
{
    // The value is taken by copy on purpose: before is often a reference to the group's live
    // member, such as m_group->name, which the redo overwrites. A step that kept the reference
    // would undo to the new value.
    auto step = [write](Value value) {
        return [write, value](OV_GroupContent& g, std::function<void()> done) { write(g, value, std::move(done)); };
    };
    // False means not yet done: pushing runs the redo, so the callers do not write the value
    // themselves.
    group.pushGroupUndoAction(step(after), step(before), false);
}

// The writes of the effects backend's render-group properties.
template<void (GroupEffectsBackend::*Set)(bool, std::function<void()>)>
void writeFlag(OV_GroupContent& g, bool on, std::function<void()> done)
{
    // The completion is handed on or called on both paths. A step that never completes would hold
    // up whoever waits for it.
    if (GroupEffectsBackend* effects = g.groupEffectsBackend())
        (effects->*Set)(on, std::move(done));
    else
        done();
}

} // namespace

// Runs inside the group's own constructor, once its identifiers and lists exist but before its
// default name is set. A prefix taken as text here would lack the name, so it is passed on as a
// function.
GroupBackend::GroupBackend(OV_GroupContent* group, std::list<AbstractGroupObject*>* shapes)
    : QObject(nullptr)
    , m_group(group)
{
    // Made first and kept until the destructor: the blend mode and flag getters use it without a
    // null check, and the group's constructor switches an effect on through it right after this
    // one returns.
    m_effects = new GroupEffectsBackend(group, *shapes);

    const SceneID scene = group->sceneID();
    const RenderGroupID renderGroup = group->renderGroupID();
    // A value equal to what the render group already holds is dropped. Without a render group the
    // comparison is with the default opacity, so pushing the default then does nothing.
    auto pushOpacity = [this, scene, renderGroup](const AnyValue& value) {
        const float opacity = anyCast<float>(value);
        if (opacity == currentOpacity())
            return;
        if (GLManager* manager = mappingGLManager())
            manager->setRenderGroupOpacity(scene, renderGroup, opacity, [] {});
    };
    auto bindOpacity = [scene, renderGroup](RessourceID ressource) {
        if (GLManager* manager = mappingGLManager())
            manager->registerRenderGroupClientForRessource(ressource, scene, renderGroup);
    };
    // A group is made on a render group just made, at its default opacity
    // (a record's own comes with its restore): nothing to read back.
    m_opacityWrapper = new AnimableParameterClientWrapper("Opacity", 0, pushOpacity, bindOpacity,
                                                          AnyValue(RenderGroup::defaultOpacity), AnyValue(0.0f),
                                                          AnyValue(100.0f));
    // A copy of the shared pointer, so that the flag can still be read after this object is gone.
    // The destructor sets it to false, and the callbacks test it before they touch this.
    const std::shared_ptr<bool> alive = m_alive;
    const std::function<QString()> prefix = learnablePrefixFunction();
    const std::function<void(AssignableAction*)> renameOnChanges = renamer();
    m_opacity = new AnimableParameterBackend(
        std::make_unique<DirectAnimableStrategy>(m_opacityWrapper,
                                                 [wrapper = m_opacityWrapper](float v) { wrapper->setValue(AnyValue(v)); }),
        m_opacityWrapper, prefix, renameOnChanges, 0.0f, 100.0f, this);
    // The properties panel's opacity edits: one undo step each, whose undo
    // and redo bring the whole parameter back to its record.
    m_opacity->setEditRecorder([this](const std::function<void()>& edit) {
        // The whole parameter is recorded on both sides of the edit. For an edit from 40 to 60,
        // undo applies the record taken at 40 and redo the one taken at 60, along with whatever
        // else the records hold.
        const AnimableParameterBlueprint before = m_opacity->blueprint();
        edit();
        const AnimableParameterBlueprint after = m_opacity->blueprint();
        auto apply = [](AnimableParameterBlueprint record) {
            return [record](OV_GroupContent& g, std::function<void()> done) {
                if (GroupBackend* backend = g.groupBackend())
                    backend->opacity()->applyBlueprint(record);
                done();
            };
        };
        // True because edit() has already made the change: the after record is not applied a
        // second time when the step is pushed.
        m_group->pushGroupUndoAction(apply(after), apply(before), true);
    });

    // Whether sublists show is the panel's setting, not the group's, so its changes are passed on
    // as this object's signal.
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->followShowSubLists(this, [this](bool shown) { emit showSublistsChanged(shown); });

    // The Select action is registered now and made when first asked for (a
    // binding, the bindings dialog, a lookup): most groups are never bound.
    m_interface = new AssignableInterface<SharedConstants::GroupAction>();
    const int select = int(SharedConstants::GroupAction::Select);
    m_interface->setActionsMaker({select}, [this, alive, prefix, renameOnChanges, select] {
        AssignableInterfaceBase::Actions actions;
        // The handler ignores all three of its arguments: a call with the value 0 selects the
        // group just as one with 1 does.
        actions[select] = std::make_unique<FloatAssignableAction>(
            [this, alive](SceneID, int, float) {
                if (*alive)
                    triggerSelect();
            },
            [prefix]() { return QStringLiteral("%0 / Select").arg(prefix()); },
            std::make_unique<RangedSettings>(0.0f, 1.0f), renameOnChanges);
        return actions;
    });
}

std::function<QString()> GroupBackend::learnablePrefixFunction() const
{
    // The function returned may be kept by actions and shader lists that outlive this object, so
    // it holds its own reference to the flag and gives an empty prefix afterwards.
    const std::shared_ptr<bool> alive = m_alive;
    return [this, alive]() { return *alive ? learnablePrefix() : QString(); };
}

std::function<void(AssignableAction*)> GroupBackend::renamer() const
{
    GroupBackend* self = const_cast<GroupBackend*>(this);
    return [self](AssignableAction* action) {
        if (!action)
            return;
        // With the action as context, Qt drops the connection when either end is destroyed. The
        // name is asked for anew at each signal, and the group refreshes its known prefix before
        // it emits, so the name read here is already the new one.
        connect(self, &GroupBackend::nameChanged, action, [action] { emit action->nameChanged(action->name()); });
    };
}

// Calling this makes the list if there is none, although the method is const. Code that only wants
// to look must use madePostshadersList, or every group it visits would gain a list.
PostshaderListBackend* GroupBackend::postshadersListBackend() const
{
    if (m_postshaders)
        return m_postshaders;
    const SceneID scene = m_group->sceneID();
    const RenderGroupID renderGroup = m_group->renderGroupID();
    const GroupID groupId = m_group->groupId;
    // Finds the list by identifiers at each call instead of holding a pointer. It must not run
    // while the list is being constructed: m_postshaders is still null then, and the getter would
    // start making another one.
    auto finder = [scene, groupId]() -> PostshaderListBackend* {
        PostshaderListBackend* list = nullptr;
        SequencesLink::applyOnGroupOfSequence(scene, groupId, [&](OV_GroupContent& g) {
            list = g.groupBackend() ? g.groupBackend()->postshadersListBackend() : nullptr;
        });
        return list;
    };
    auto add = [scene, renderGroup](const QString& path, GLShaderEffectId requested,
                                    std::function<void(GLShaderEffectId)> completion) {
        GLManager* manager = mappingGLManager();
        // Without a manager no effect can be made. The completion still runs, with a default
        // identifier, so the caller is not left waiting.
        if (!manager) {
            completion(GLShaderEffectId());
            return;
        }
        manager->addRenderGroupShaderEffect(scene, renderGroup, path, requested, std::move(completion));
    };
    auto remove = [scene, renderGroup](GLShaderEffectId effect) {
        if (GLManager* manager = mappingGLManager())
            manager->removeRenderGroupShaderEffect(scene, renderGroup, effect);
    };
    const ObjectGuard<OV_GroupContent> guarded = m_group->guard();
    // The answer 0 stands both for the first effect and for a group or render group that is gone.
    // The lock is taken before the lookup and held while the render group is read.
    auto position = [guarded](GLShaderEffectId effect) -> unsigned {
        OV_GroupContent* g = guarded.get();
        if (!g)
            return 0;
        ThreadAwareLocker lock;
        RenderGroup* rg = g->renderGroup(lock);
        return rg ? rg->shaderEffectIndex(effect) : 0;
    };
    auto move = [scene, renderGroup](unsigned from, unsigned to) {
        if (GLManager* manager = mappingGLManager())
            manager->moveRenderGroupShaderEffect(scene, renderGroup, from, to);
    };
    // The prefix ends in a space, as in "Show / Group 3 / Effect ", and is built at each call so
    // that it follows renames.
    auto shaderPrefix = [prefix = learnablePrefixFunction()]() { return QStringLiteral("%0 / Effect ").arg(prefix()); };
    m_postshaders = new PostshaderListBackend(finder, add, remove, position, move, shaderPrefix, renamer(), true, {},
                                              nullptr);
    // A QObject lives in the thread that made it, and the first request can come from another
    // thread than this object's. Qt allows the move only from the thread the object lives in,
    // which is the calling one here.
    if (m_postshaders->thread() != thread())
        m_postshaders->moveToThread(thread());
    return m_postshaders;
}

void GroupBackend::showCurrent(bool current)
{
    if (m_interface)
        m_interface->feedback(int(SharedConstants::GroupAction::Select), QVariant(current ? 1 : 0));
}

// The flag falls before anything is deleted, so a Select or prefix callback that arrives during
// the deletions does nothing. Each pointer is cleared once its object is gone, because several
// methods here test them for null.
GroupBackend::~GroupBackend()
{
    *m_alive = false;
    delete m_interface;
    m_interface = nullptr;
    // The parameter goes before the wrapper it points to. Left to its QObject parent, it would be
    // destroyed only after this destructor's body, when the wrapper no longer exists.
    delete m_opacity;
    m_opacity = nullptr;
    delete m_opacityWrapper;
    m_opacityWrapper = nullptr;
    delete m_postshaders;
    m_postshaders = nullptr;
    delete m_effects;
    m_effects = nullptr;
}

QString GroupBackend::learnablePrefix() const
{
    // Both names go into a single arg call, which replaces the markers in one pass. With chained
    // calls, a sequence whose name contains %1 would have the group's name put inside it.
    return m_knownPrefix.read(
        [this] { return QStringLiteral("%0 / %1").arg(SequencesLink::sequenceNameOf(m_group->sceneID()), m_group->name); });
}

void GroupBackend::setKnownSequenceName(const QString& name)
{
    m_knownSequenceName = name;
    refreshKnownPrefix();
}

void GroupBackend::refreshKnownPrefix()
{
    // Must run after a change of either name. Until the sequence's name is given the text starts
    // with the separator, as in " / Group 3".
    m_knownPrefix.keep(QStringLiteral("%0 / %1").arg(m_knownSequenceName, m_group->name));
}

AssignableInterfaceBase* GroupBackend::assignableInterface() const
{
    return m_interface;
}

int GroupBackend::order() const { return m_group->order; }
// Not an undo step. The true asks the group to tell the panel and emit orderChanged, besides
// moving its render group.
void GroupBackend::setOrder(int order)
{
    if (order != m_group->order)
        m_group->setOrder(order, true);
}
int GroupBackend::id() const { return int(m_group->groupId); }
QString GroupBackend::name() const { return m_group->name; }
void GroupBackend::setName(const QString& name)
{
    // Writing the present name again adds no undo step. The group's setName emits the signal, so
    // undo and redo notify the panels in the same way as the first edit.
    if (name != m_group->name)
        editProperty(*m_group, m_group->name, name, [](OV_GroupContent& g, const QString& v, std::function<void()> done) {
            g.setName(v);
            done();
        });
}
QColor GroupBackend::color() const { return m_group->color; }
void GroupBackend::setColor(const QColor& color)
{
    // An invalid colour is ignored, so it reaches neither the group nor the undo history.
    if (color.isValid() && color != m_group->color)
        editProperty(*m_group, m_group->color, color, [](OV_GroupContent& g, const QColor& v, std::function<void()> done) {
            g.setColor(v);
            done();
        });
}
bool GroupBackend::folded() const { return m_group->folded; }
// Folding is written straight to the group without an undo step, unlike the name and the colour;
// this holds for the two sublist setters below as well.
void GroupBackend::setFolded(bool folded) { m_group->setFolded(folded); }
bool GroupBackend::masksFolded() const { return m_group->masksFolded; }
void GroupBackend::setMasksFolded(bool folded) { m_group->setMasksFolded(folded); }
bool GroupBackend::shapesFolded() const { return m_group->shapesFolded; }
void GroupBackend::setShapesFolded(bool folded) { m_group->setShapesFolded(folded); }

// An empty list reads as unlocked.
bool GroupBackend::shapesLocked() const
{
    return !m_group->shapes.empty() && allOf(m_group->shapes, isLockedObject);
}

bool GroupBackend::masksLocked() const
{
    return !m_group->masks.empty() && allOf(m_group->masks, isLockedObject);
}

// One object of either kind is enough to be able to read as locked. With two locked shapes and no
// masks this is true, while masksLocked is false because its list is empty.
bool GroupBackend::locked() const
{
    return !m_group->objects.empty() && allOf(m_group->shapes, isLockedObject)
           && allOf(m_group->masks, isLockedObject);
}

// An empty list reads as visible, so a group without objects is visible and unlocked.
bool GroupBackend::shapesVisible() const
{
    return allOf(m_group->shapes, [](AbstractGroupObject* o) { return o->visible; });
}

bool GroupBackend::masksVisible() const
{
    return allOf(m_group->masks, [](AbstractGroupObject* o) { return o->visible; });
}

bool GroupBackend::visible() const
{
    return shapesVisible() && masksVisible();
}

// The whole group at once: one undo step.
void GroupBackend::setLocked(bool locked)
{
    // Without an installed panel link the write is dropped, here and in the five setters below.
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setGroupLocked(m_group->groupId, locked);
}

void GroupBackend::setMasksLocked(bool locked)
{
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setMasksLocked(m_group->groupId, locked);
}

void GroupBackend::setShapesLocked(bool locked)
{
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setShapesLocked(m_group->groupId, locked);
}

void GroupBackend::setVisible(bool visible)
{
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setGroupVisible(m_group->groupId, visible);
}

void GroupBackend::setMasksVisible(bool visible)
{
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setMasksVisible(m_group->groupId, visible);
}

void GroupBackend::setShapesVisible(bool visible)
{
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->setShapesVisible(m_group->groupId, visible);
}

bool GroupBackend::showSublists() const
{
    LayersPanelLink* c = LayersPanelLink::installed();
    return c && c->showSubLists();
}

// The panel's writes: one undo step each.
int GroupBackend::blendMode() const { return m_effects->blendMode(); }
void GroupBackend::setBlendMode(int mode)
{
    // The completion goes on to the effects backend instead of being called at once, so the undo
    // step lasts until that write reports back.
    if (mode != blendMode())
        editProperty(*m_group, blendMode(), mode, [](OV_GroupContent& g, int v, std::function<void()> done) {
            if (GroupEffectsBackend* effects = g.groupEffectsBackend())
                effects->setBlendMode(v, std::move(done));
            else
                done();
        });
}
bool GroupBackend::msaaCorrection() const { return m_effects->msaaCorrection(); }
void GroupBackend::editMsaaCorrection(bool on)
{
    // The test has just shown that the current value differs from on, so !on is the value to undo
    // to. The other two flag edits rely on the same reasoning.
    if (on != msaaCorrection())
        editProperty(*m_group, !on, on, writeFlag<&GroupEffectsBackend::setMsaaCorrection>);
}
bool GroupBackend::shadersClipped() const { return m_effects->shadersClipped(); }
void GroupBackend::editShadersClipped(bool on)
{
    if (on != shadersClipped())
        editProperty(*m_group, !on, on, writeFlag<&GroupEffectsBackend::setShadersClipped>);
}
bool GroupBackend::effectsClipped() const { return m_effects->effectsClipped(); }
void GroupBackend::editEffectsClipped(bool on)
{
    if (on != effectsClipped())
        editProperty(*m_group, !on, on, writeFlag<&GroupEffectsBackend::setEffectsClipped>);
}

float GroupBackend::currentOpacity() const
{
    // An identifier of 0 means there is no scene or no render group, which is answered before
    // taking the lock.
    if (m_group->sceneID().value() == 0 || m_group->renderGroupID().value() == 0)
        return RenderGroup::defaultOpacity;
    ThreadAwareLocker guard;
    RenderGroup* group = m_group->renderGroup(guard);
    return group ? group->opacity() : RenderGroup::defaultOpacity;
}

// Flags arrive as integers, where anything but 0 is true. A property number outside 0 to 3 is
// ignored.
void GroupBackend::onRenderGroupPropertyChanged(int property, int value)
{
    switch (property) {
    case 0:
        emit blendModeChanged(value);
        break;
    case 1:
        emit msaaCorrectionChanged(value != 0);
        break;
    case 2:
        emit effectsClippedChanged(value != 0);
        break;
    case 3:
        emit shadersClippedChanged(value != 0);
        break;
    default:
        break;
    }
}

void GroupBackend::triggerSelect()
{
    // Controller input arrives off the GUI thread: the selection is made there.
    const ObjectGuard<OV_GroupContent> guarded = m_group->guard();
    GuiThreadPoster::deliver([guarded] {
        // The group can be destroyed between the trigger and this call, so the guard is resolved
        // here and not before the hand-over.
        OV_GroupContent* group = guarded.get();
        if (group)
            SequencesLink::selectInEditedSequence(*group);
    });
}

void GroupBackend::previewBlendMode(int mode)
{
    // A preview leaves no undo step, and does nothing when the group is not in the edited
    // sequence. The mode goes straight to the manager, past the effects backend, which is
    // therefore told first that the render group changes by another route.
    SequencesLink::applyOnGroupOfEditedSequence(m_group->groupId, [mode](OV_GroupContent& g) {
        if (GroupEffectsBackend* effects = g.groupEffectsBackend())
            effects->renderGroupChangedElsewhere();
        if (GLManager* manager = mappingGLManager())
            manager->setRenderGroupBlendMode(g.sceneID(), g.renderGroupID(), mode, [] {});
    });
}

std::vector<BindingDescription> GroupBackend::bindingDescriptions() const
{
    // The post-shaders' toggles first, in list order, then the list's own
    // switch for all when it has one.
    std::vector<BindingDescription> out;
    // Reads the member and not the getter: gathering the bindings of a group must not make a
    // post-shader list for it.
    if (m_postshaders) {
        for (int i = 0; i < m_postshaders->count(); ++i)
            if (const auto* shader = m_postshaders->shaderAssignableInterface(i))
                for (BindingDescription& d : shader->bindingDescriptions())
                    out.push_back(std::move(d));
        if (const AssignableInterfaceBase* list = m_postshaders->assignableInterface())
            for (BindingDescription& d : list->bindingDescriptions())
                out.push_back(std::move(d));
    }
    if (m_opacity && m_opacity->assignableInterface())
        for (BindingDescription& d : m_opacity->assignableInterface()->bindingDescriptions())
            out.push_back(std::move(d));
    if (m_interface)
        for (BindingDescription& d : m_interface->bindingDescriptions())
            out.push_back(std::move(d));
    return out;
}

void GroupBackend::openPropertiesPresetsMenuAt(QPoint coords)
{
    // The last argument alone tells the two preset menus apart: true for the properties, false for
    // the group as a whole.
    GroupPresetsLink::openMenu(coords, *m_group, true);
}

void GroupBackend::openGlobalPresetsMenuAt(QPoint coords)
{
    GroupPresetsLink::openMenu(coords, *m_group, false);
}

} // namespace OV2
