/*
 * Holds one sequence: its name, colour, map, settings and bindable actions, and the list of its
 * groups, front group first. Groups are created in two stages, a render group made on the render
 * side and then a content object placed in the list on the GUI thread, so most building methods
 * answer through completions and watch with a QPointer whether the sequence still exists. Records
 * go the other way: blueprint writes the state out and initializeFromBlueprint rebuilds it, ending
 * in initializeNew. m_mutex guards the list and the current group, and m_initialized keeps set-up
 * from marking the project modified.
 */
#include "app/sequences/sequencebackend.h"

#include "app/projectloadnotes.h"

#include "app/Actions/sequenceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/canvassnapshot.h"
#include "app/canvasinvalidation.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/layerspanellink.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingmanager.h"

#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesgrid.h"
#include "app/Groups/groupcontent.h"
#include "app/sharedconstants.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace OV2 {

namespace {

// The base keeps the groups as plain groups; this sequence makes only
// group contents.
OV_GroupContent* contentOf(const std::unique_ptr<AbstractGroup>& group)
{
    // The cast is unchecked: whatever is put into m_groups has to be an OV_GroupContent.
    return static_cast<OV_GroupContent*>(group.get());
}

} // namespace

SequenceBackend::SequenceBackend(SceneID id, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_color(SharedConstants::sequenceColorList.last())
    , m_actionServices(SequenceActions::defaultServices())
    , m_settings(std::make_unique<SequenceSettings>(id, this, false))
{
    resetColourPool();
    // The displayed and edited states are the displayer's and the
    // manager's; the sequence mirrors their changes.
    if (SequenceManager::exists()) {
        // These connections are made just when the manager exists at construction; a sequence made
        // before it would not follow the edited state. For the displayer, followDisplayer can be
        // called again later.
        SequenceManager* manager = SequenceManager::instance();
        connect(manager, &SequenceManager::editedSequenceChanged, this, &SequenceBackend::onEditedSequenceChanged);
        connect(manager, &SequenceManager::sequenceUnedited, this, &SequenceBackend::onSequenceUnedited);
    }
    if (SequenceDisplayer::exists())
        followDisplayer(SequenceDisplayer::instance());
}

void SequenceBackend::followDisplayer(SequenceDisplayer* displayer)
{
    if (!displayer)
        return;
    // UniqueConnection makes a repeated call harmless: without it, following the same displayer
    // twice would run each slot twice and send the feedback double. It works with member
    // functions, not with lambdas.
    connect(displayer, &SequenceDisplayer::displayedSequenceChanged, this, &SequenceBackend::onDisplayedSequenceChanged,
            Qt::UniqueConnection);
    connect(displayer, &SequenceDisplayer::sequenceUndisplayed, this, &SequenceBackend::onSequenceUndisplayed,
            Qt::UniqueConnection);
}

void SequenceBackend::markModified() const
{
    // The set-up of a new or loaded sequence is no edit of the project.
    if (m_initialized)
        SequenceManager::markProjectModified();
}

// Renames without an undo step; setName, the undo steps themselves and the set-up all come through
// here. The manager may answer with another name than the requested one, so the comparison is made
// with its answer.
void SequenceBackend::assignName(const QString& requested)
{
    const QString name = SequenceManager::exists() ? SequenceManager::instance()->uniqueSequenceName(requested, m_id)
                                                   : requested;
    if (name == m_name)
        return;
    m_name = name;
    // The groups keep their own copy of the sequence's name, so it is renewed before the signal
    // lets listeners read it.
    for (const std::unique_ptr<AbstractGroup>& held : m_groups)
        if (GroupBackend* backend = contentOf(held)->groupBackend())
            backend->setKnownSequenceName(m_name);
    emit nameChanged();
    markModified();
}

void SequenceBackend::setName(const QString& requested)
{
    const QString before = m_name;
    assignName(requested);
    // The steps hold the name actually given, not the requested one, so redo asks for the name the
    // operator saw. If the name came out unchanged, no step is pushed.
    const QString after = m_name;
    if (after == before || !UndoRedoStack::exists())
        return;
    // Each step finds the sequence again; the edited sequence stays.
    const SceneID sceneId = m_id;
    auto rename = [sceneId](const QString& name) {
        return [sceneId, name] {
            if (SequenceBackend* s = SequenceManager::exists() ? SequenceManager::instance()->sequence(sceneId) : nullptr)
                s->assignName(name);
        };
    };
    UndoRedoStack::instance()->pushAction(UndoRedoLambdaAction::immediate(rename(after), rename(before)), true);
}

void SequenceBackend::setComment(const QString& comment)
{
    if (comment == m_comment)
        return;
    m_comment = comment;
    emit commentChanged();
    markModified();
}

void SequenceBackend::setColor(const QColor& color)
{
    // An invalid colour leaves the present one, which spares callers a test of their own.
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    // The Play LED shows the colour while the sequence is neither displayed nor edited, so a new
    // colour has to be sent.
    updateFeedback();
    markModified();
}

bool SequenceBackend::isDisplayed() const
{
    return SequenceDisplayer::exists() && SequenceDisplayer::instance()->displayedSequence() == this;
}

bool SequenceBackend::isEdited() const
{
    return SequenceManager::exists() && SequenceManager::instance()->editedSequence() == this;
}

void SequenceBackend::createAssignableInterface(SequencesGridID grid)
{
    // An unknown grid gives a null holder; the actions are made all the same, but don't follow a
    // grid's renaming.
    SequencesGrid* holder = SequenceManager::exists() ? SequenceManager::instance()->grid(grid) : nullptr;
    // The old interface drops its bindings as it goes.
    m_assignableInterface = SequenceActions::createInterface(this, holder, m_actionServices);
    emit assignableInterfaceChanged();
}

void SequenceBackend::updateFeedback() const
{
    if (m_assignableInterface)
        SequenceActions::updateFeedback(*m_assignableInterface, isDisplayed(), isEdited(), m_color, m_actionServices);
}

void SequenceBackend::sendActionFeedback(SharedConstants::SequenceAction action, float value) const
{
    if (m_assignableInterface)
        SequenceActions::sendActionFeedback(*m_assignableInterface, action, value, m_actionServices);
}

// Only asks for the change. The state and its feedback follow when the displayer reports back
// through onDisplayedSequenceChanged.
void SequenceBackend::setAsDisplayed()
{
    if (m_actionServices.displayQuantized)
        m_actionServices.displayQuantized(this, Beats {4, 1});
}

void SequenceBackend::setAsEdited()
{
    if (m_actionServices.setEditedSequence)
        m_actionServices.setEditedSequence(m_id);
}

void SequenceBackend::setAsEditedAndDisplayed()
{
    // The same order as in the Play action: edited first, then displayed.
    setAsEdited();
    setAsDisplayed();
}

void SequenceBackend::onDisplayedSequenceChanged()
{
    // The signal names no sequence and reaches every follower, so each asks whether it is the one.
    // Only that one announces itself, while the LEDs are refreshed in any case.
    if (isDisplayed()) {
        m_settings->setDisplayed(true);
        emit displayedChanged();
        sendActionFeedback(SharedConstants::SequenceAction::Play, 1.0f);
    }
    updateFeedback();
}

void SequenceBackend::onSequenceUndisplayed(SceneID id)
{
    // The sequence that stops being displayed is known by its identifier here, since the displayer
    // may already hold the next one.
    if (id == m_id) {
        m_settings->setDisplayed(false);
        emit displayedChanged();
        sendActionFeedback(SharedConstants::SequenceAction::Play, 0.0f);
    }
    updateFeedback();
}

void SequenceBackend::onEditedSequenceChanged()
{
    if (isEdited()) {
        emit editedChanged();
        sendActionFeedback(SharedConstants::SequenceAction::Edit, 1.0f);
    }
    updateFeedback();
}

void SequenceBackend::onSequenceUnedited(SceneID id)
{
    if (id == m_id) {
        emit editedChanged();
        sendActionFeedback(SharedConstants::SequenceAction::Edit, 0.0f);
    }
    updateFeedback();
}

SequenceBackend::~SequenceBackend()
{
    // Cleared first, so that nothing that happens while the groups go can mark the project
    // modified. The current group is forgotten next, before the object it points to is destroyed.
    m_initialized = false;
    clearCurrentGroup();
    // Newest first, so that the first group goes last.
    while (!m_groups.empty())
        m_groups.pop_back();
}

// Puts the group at the back, where placeGroup puts new ones at the front, and neither renumbers
// nor makes it current. A refused group is destroyed with the parameter.
OV_GroupContent* SequenceBackend::addGroupContent(std::unique_ptr<OV_GroupContent> group)
{
    if (!ov_verify(group != nullptr, OV_CHECK_MSG("app/sequences/sequencebackend", "Tried to add a null group")))
        return nullptr;
    if (!ov_verify(!hasGroupContent(group->groupId),
                   OV_CHECK_MSG("app/sequences/sequencebackend", "A group with this id is already in the sequence")))
        return nullptr;
    m_groups.push_back(std::move(group));
    OV_GroupContent* added = contentOf(m_groups.back());
    if (GroupBackend* backend = added->groupBackend())
        backend->setKnownSequenceName(m_name);
    return added;
}

// Asks the render side for a render group and builds the content on the GUI thread when the answer
// is there. The callback gets null if there is no GL manager, if the render group came back as 0,
// if the sequence has gone meanwhile or if the id is taken.
void SequenceBackend::createGroupContent(GroupID id, const QColor& color, GroupCallback done)
{
    GLManager* manager = mappingGLManager();
    if (!ov_verify(manager != nullptr,
                   OV_CHECK_MSG("app/sequences/sequencebackend", QStringLiteral("No GL manager to create a group with")))) {
        if (done)
            done(nullptr);
        return;
    }
    const QPointer<SequenceBackend> target(this);
    const SceneID scene = m_id;
    manager->addRenderGroup(
        [target, scene, id, color, done](RenderGroupID renderGroup) {
            GuiThreadPoster::deliver([target, scene, id, color, done, renderGroup] {
                OV_GroupContent* group = nullptr;
                if (target && renderGroup.value() != 0)
                    group = target->addGroupContent(
                        std::make_unique<OV_GroupContent>(id, color, scene, renderGroup, target->mappingId()));
                if (done)
                    done(group);
            });
        },
        scene);
}

void SequenceBackend::removeGroupContent(quint32 groupId)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [groupId](const std::unique_ptr<AbstractGroup>& g) { return g->groupId == groupId; });
    if (it == m_groups.end())
        return;
    // Done while the group still exists, since m_currentGroup is a plain pointer into the list.
    if (m_currentGroup == it->get())
        clearCurrentGroup();
    // Ownership moves to a local first, so the group is destroyed only after it has left the list,
    // and code run by its destructor finds the list consistent. Unlike removeGroup, this leaves
    // the render group, the colour pool and the orders untouched.
    std::unique_ptr<OV_GroupContent> removed(contentOf(*it));
    it->release();
    m_groups.erase(it);
}

bool SequenceBackend::hasGroupContent(quint32 groupId) const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [groupId](const std::unique_ptr<AbstractGroup>& g) { return g->groupId == groupId; });
}

OV_GroupContent* SequenceBackend::getGroupContent(quint32 groupId) const
{
    for (OV_GroupContent* g : groupContents())
        if (g->groupId == groupId)
            return g;
    // A missing id counts as a caller's mistake and is reported; hasGroupContent asks without a
    // report.
    ov_verify(false, OV_CHECK_MSG("app/sequences/sequencebackend", "Could not find such groupContent"));
    return nullptr;
}

std::vector<OV_GroupContent*> SequenceBackend::groupContents() const
{
    // A fresh list of plain pointers, front group first. The sequence keeps the ownership, so an
    // entry is good only while its group stays in m_groups.
    std::vector<OV_GroupContent*> out;
    out.reserve(m_groups.size());
    for (const std::unique_ptr<AbstractGroup>& g : m_groups)
        out.push_back(contentOf(g));
    return out;
}

// Last stage of every set-up, for new sequences and restored ones alike. It fills in what is still
// missing, a map, a name or a first group, and then turns m_initialized on. premade is a render
// group made beforehand, or null to have one made.
void SequenceBackend::initializeNew(MappingID mapping, const std::function<void()>& completion, RenderGroupID premade)
{
    m_initialized = false;
    // A record's transition, when it named one, stays.
    m_settings->askDefaultTransition();
    // Groups rebuilt from a record keep their objects.
    if (mapping != m_mappingId)
        setMappingId(mapping);
    // "Seq n", n its place in the manager's list from 1.
    if (m_name.isEmpty()) {
        int place = 0;
        if (SequenceManager::exists()) {
            const std::vector<SceneID> ids = SequenceManager::instance()->sequenceIds();
            // A sequence that isn't listed yet gets the end position. With its id third in the
            // list, place is 2 and the name "Seq 3"; with three others listed and its own id
            // absent, place is 3 and the name "Seq 4".
            place = int(std::find(ids.begin(), ids.end(), m_id) - ids.begin());
        }
        assignName(QStringLiteral("Seq %1").arg(place + 1));
    }
    const QPointer<SequenceBackend> self(this);
    // The one place where this method turns m_initialized on. The completion runs even if the
    // sequence went in the meantime, so that a caller counting answers is not left waiting.
    auto finish = [self, completion] {
        if (self) {
            self->m_initialized = true;
            emit self->initialized();
        }
        if (completion)
            completion();
    };
    // Groups are already there, as after a restore, so no first group is needed, and a render
    // group made for it would be left without content.
    if (!m_groups.empty()) {
        if (!premade.isNull())
            removeRenderGroups({premade});
        finish();
        return;
    }
    // One group, current, showing every shape of the map in the map's order.
    auto fill = [self, mapping, finish](OV_GroupContent* group) {
        std::vector<MappingGeoObjectID> shapes;
        if (self && group && MappingManager::exists())
            if (const Mapping* map = MappingManager::instance()->mapping(mapping))
                shapes = map->mappingGeoObjects().ids();
        // No shapes means no callbacks below, so finish has to be called here or the set-up would
        // never end. A null group and a sequence that has gone take this way too.
        if (shapes.empty()) {
            finish();
            return;
        }
        // The count lives on the heap because the callbacks can outlast this call. It is set to
        // the full number before the first request, so a callback that answers at once can't
        // finish early: three shapes count 3, 2, 1, 0 and the last one finishes.
        auto left = std::make_shared<std::size_t>(shapes.size());
        for (MappingGeoObjectID shape : shapes)
            group->addGroupObject(shape, [left, finish] {
                if (--*left == 0)
                    finish();
            });
    };
    if (!premade.isNull()) {
        fill(placeGroup(-1, premade));
        return;
    }
    addGroup(fill, -1, RenderGroupID());
}

// Picks the records that can be rebuilt and puts them in building order. Null records, ids below
// 1, repeats and those past the limit are dropped. Records with ids 1, 2, 2, 3 leave 1, 2, 3 and
// are returned as 3, 2, 1; each is then inserted at the front, so the list ends as 1, 2, 3 again.
std::vector<std::shared_ptr<GroupContentBlueprint>> SequenceBackend::restorableGroups(const SequenceBlueprint& blueprint)
{
    std::vector<std::shared_ptr<GroupContentBlueprint>> groups;
    groups.reserve(std::min(blueprint.groups.size(), std::size_t(SequenceBlueprint::maxGroups)));
    // A sequence holds a few dozen groups at most: a scan finds a repeat.
    auto seen = [&groups](int id) {
        return std::any_of(groups.begin(), groups.end(), [id](const auto& g) { return g->groupId == id; });
    };
    for (const std::shared_ptr<GroupContentBlueprint>& g : blueprint.groups) {
        if (!g || g->groupId < 1 || int(groups.size()) >= SequenceBlueprint::maxGroups || seen(g->groupId))
            continue;
        groups.push_back(g);
    }
    // Each new group goes in front: the last record first.
    std::reverse(groups.begin(), groups.end());
    return groups;
}

// Restores the plain values at once, then the groups, then the settings, and leaves the end to
// initializeNew. The render groups in made belong to the records by index, in the order
// restorableGroups returns them. The blueprint is only read during the call; what is needed later
// is held by shared pointers.
void SequenceBackend::initializeFromBlueprint(const SequenceBlueprint& blueprint, const std::function<void()>& completion,
                                              const std::optional<std::vector<RenderGroupID>>& made)
{
    m_initialized = false;
    if (!blueprint.name.isEmpty())
        assignName(blueprint.name);
    markAsDraft(blueprint.draft);
    setComment(blueprint.comment);
    if (blueprint.color.isValid())
        setColor(blueprint.color);
    // The map has to be set before any group is placed: setMappingId empties the groups it finds,
    // and placeGroup gives new groups m_mappingId. It also lets initializeNew see an unchanged map
    // and leave the rebuilt objects alone.
    setMappingId(blueprint.mappingId);
    // A damaged record is reported; the groups that fit are rebuilt.
    const QString error = blueprint.loadingError();
    if (!error.isEmpty()) {
        qWarning().noquote() << "Loading error:" << error;
        if (ProjectLoadNotes* notes = ProjectLoadNotes::installed())
            notes->addLeftOut(error);
    }
    std::vector<std::shared_ptr<GroupContentBlueprint>> groups = restorableGroups(blueprint);
    const QPointer<SequenceBackend> self(this);
    const MappingID map = blueprint.mappingId;
    std::shared_ptr<SequenceSettingsBlueprint> settings = blueprint.settings;
    // Runs once the groups are in. The settings are loaded before initializeNew, so that its
    // request for the default transition comes after the recorded one was read.
    auto finish = [self, map, settings, completion] {
        if (!self) {
            if (completion)
                completion();
            return;
        }
        if (!settings) {
            self->initializeNew(map, completion);
            return;
        }
        self->m_settings->loadBlueprint(*settings, [self, map, completion] {
            if (self)
                self->initializeNew(map, completion);
            else if (completion)
                completion();
        });
    };
    // With no usable record, initializeNew makes the first group. If groups exist already, they
    // are kept and the records are not built on top of them.
    if (groups.empty() || !m_groups.empty()) {
        // Render groups made for records that are not rebuilt go again.
        if (made)
            removeRenderGroups(*made);
        finish();
        return;
    }
    // Shared: each group's answer holds the one count, not a copy of finish.
    struct Pending
    {
        std::size_t left;
        std::function<void()> finish;
    };
    auto pending = std::make_shared<Pending>(Pending {groups.size(), std::move(finish)});
    // While this count is above 0, placeGroup neither renumbers nor changes the current group. It
    // is raised before the call because, with render groups made beforehand, groups are placed
    // before the call returns.
    ++m_bulkRestores;
    addGroupsFromBlueprints(std::move(groups), [self, pending](OV_GroupContent*) {
        // Refused records answer too, with null, so the count reaches 0 even when some groups
        // could not be made.
        if (--pending->left != 0)
            return;
        if (self) {
            --self->m_bulkRestores;
            {
                const ThreadAwareLocker guard(self->m_mutex);
                self->renumberGroups(false);
            }
            // The front group, the last one in, is current.
            if (!self->m_groups.empty()) {
                OV_GroupContent* front = contentOf(self->m_groups.front());
                self->setCurrentGroupContent(front, front->renderGroupID());
            }
        }
        pending->finish();
    }, made);
}

// Writes the groups in list order, front first, which is the order restorableGroups expects.
std::shared_ptr<SequenceBlueprint> SequenceBackend::blueprint() const
{
    auto b = std::make_shared<SequenceBlueprint>();
    b->sceneId = m_id;
    b->name = m_name;
    b->mappingId = m_mappingId;
    b->draft = m_markedAsDraft;
    b->comment = m_comment;
    b->color = m_color;
    b->settings = m_settings->blueprint();
    for (OV_GroupContent* g : groupContents())
        b->groups.push_back(g->blueprint());
    return b;
}

void SequenceBackend::switchToMapping(MappingID mapping, bool rebuildGroups, bool markModified,
                                      const std::function<void()>& completion)
{
    // Without a rebuild the groups themselves stay and only lose their objects; with one they are
    // replaced by a single new group showing the shapes of the new map.
    if (!rebuildGroups) {
        setMappingId(mapping);
        if (markModified)
            this->markModified();
        if (completion)
            completion();
        return;
    }
    // The render groups go before the new one is asked for: both requests
    // reach the render thread in that order.
    clearGroups();
    // Marked before initializeNew, which clears m_initialized; from then until the set-up ends,
    // markModified does nothing.
    if (markModified)
        this->markModified();
    initializeNew(mapping, completion);
}

void SequenceBackend::setMappingId(MappingID id)
{
    // The canvas may be warping a player of the map that goes.
    if (m_initialized && MappingManager::exists() && MappingManager::services().exitWarpingMode)
        MappingManager::services().exitWarpingMode();
    // The objects stand for shapes of the old map, so they are removed before the group learns the
    // new one. This happens even when id is the present map: a caller that wants to keep the
    // objects has to compare first, as initializeNew does.
    for (OV_GroupContent* g : groupContents()) {
        g->removeAllGroupObjects(true);
        g->setMappingID(id);
    }
    m_mappingId = id;
    // The current group is the same one as before, but its contents changed, so the layers panel
    // is told again.
    if (m_currentGroup)
        if (LayersPanelLink* layers = LayersPanelLink::installed())
            layers->activeGroupChanged(m_id.value(), m_currentGroup->groupId);
    emit mappingIdChanged();
    markModified();
}

void SequenceBackend::changeMapping(MappingID id, bool addShapesToCurrentGroup, bool pushUndo,
                                    std::function<void()> completion)
{
    // Nothing of the map that goes stays selected.
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->clearSelection();
    std::shared_ptr<const SequenceBlueprint> before;
    // The record has to be taken before setMappingId empties the groups, or undo would bring back
    // an empty sequence.
    if (pushUndo)
        before = blueprint();
    setMappingId(id);

    const QPointer<SequenceBackend> self(this);
    const SceneID sceneId = m_id;
    // Runs after the last shape was added, so that the record for redo includes the new objects.
    // If the sequence went meanwhile, or no undo was asked for, only the canvas is marked and the
    // completion called.
    auto finish = [self, sceneId, before, completion] {
        if (self && before) {
            std::shared_ptr<const SequenceBlueprint> after = self->blueprint();
            // Each step rebuilds the sequence it finds again by identifier.
            auto restore = [sceneId](std::shared_ptr<const SequenceBlueprint> record) {
                return [sceneId, record](const UndoRedoAction::Completion& done) {
                    SequenceBackend* target = SequenceManager::exists()
                                                  ? SequenceManager::instance()->sequence(sceneId)
                                                  : nullptr;
                    if (!target) {
                        done();
                        return;
                    }
                    target->restoreFromBlueprint(record, [done] { done(); });
                };
            };
            if (UndoRedoStack::exists())
                UndoRedoStack::instance()->pushAction(
                    std::make_unique<SequenceLambdaAction>(sceneId, restore(after), restore(before)), true);
        }
        markCanvasDirty();
        if (completion)
            completion();
    };
    if (!addShapesToCurrentGroup) {
        finish();
        return;
    }
    std::vector<MappingGeoObjectID> shapes;
    bool mapExists = false;
    if (MappingManager::exists())
        mapExists = MappingManager::instance()->applyToMapping(id, [&shapes](Mapping& map) {
            shapes = map.mappingGeoObjects().ids();
        });
    OV_GroupContent* current = m_currentGroup;
    // Nothing to add, or no group to add it to: the change of map stands and is finished at once,
    // since no shape callback would come.
    if (!mapExists || shapes.empty() || !current) {
        finish();
        return;
    }
    // The same countdown as in initializeNew: the last shape added, in whatever order they answer,
    // calls finish.
    auto left = std::make_shared<std::size_t>(shapes.size());
    for (MappingGeoObjectID shape : shapes)
        current->addGroupObject(shape, [left, finish] {
            if (--*left == 0)
                finish();
        });
}

void SequenceBackend::clearGroups()
{
    {
        // The current group is dropped under the lock before the groups go, so that a reader on
        // another thread can't pick up a pointer to one being destroyed.
        const ThreadAwareLocker guard(m_mutex);
        m_currentGroup = nullptr;
        m_currentRenderGroup = RenderGroupID();
    }
    GLManager* manager = mappingGLManager();
    LayersPanelLink* layers = LayersPanelLink::installed();
    while (!m_groups.empty()) {
        // Told while the group is still in the list, so the panel can let go of what it shows of
        // it.
        if (layers)
            layers->groupSoonRemoved(m_id.value(), m_groups.front()->groupId);
        // Takes the group out of the list before destroying it. The render group's id is read
        // beforehand, and the render side is asked to remove it after the content has gone.
        std::unique_ptr<OV_GroupContent> removed(contentOf(m_groups.front()));
        m_groups.front().release();
        m_groups.erase(m_groups.begin());
        const RenderGroupID renderGroup = removed->renderGroupID();
        removed.reset();
        if (manager)
            manager->removeRenderGroup(m_id, renderGroup);
    }
    resetColourPool();
}

void SequenceBackend::restoreFromBlueprint(std::shared_ptr<const SequenceBlueprint> blueprint,
                                           std::function<void()> completion)
{
    if (!blueprint) {
        if (completion)
            completion();
        return;
    }
    // The rebuild runs as set-up, where markModified is silent. Remembering the former state lets
    // the end of the rebuild mark the project once, and only for a sequence that was already in
    // use.
    const bool wasInitialized = m_initialized;
    clearGroups();
    m_initialized = false;
    setMappingId(blueprint->mappingId);
    const QPointer<SequenceBackend> self(this);
    initializeFromBlueprint(*blueprint, [self, wasInitialized, completion] {
        if (self) {
            self->m_initialized = wasInitialized || self->m_initialized;
            markCanvasDirty();
            if (wasInitialized)
                self->markModified();
        }
        if (completion)
            completion();
    });
}

bool SequenceBackend::sameName(const QString& a, const QString& b)
{
    // Upper and lower case and plain spaces don't count: "Main Group" and "maingroup" match. Only
    // the space character is dropped, so a tab or a non-breaking space still makes a difference.
    auto folded = [](const QString& s) {
        QString out = s.toLower();
        out.remove(QChar(0x20));
        return out;
    };
    return folded(a) == folded(b);
}

RenderGroupID SequenceBackend::findRenderGroupIdByName(const QString& name) const
{
    for (OV_GroupContent* g : groupContents())
        if (sameName(g->name, name))
            return g->renderGroupID();
    return RenderGroupID();
}

// Counts from the back of the list, the reverse of groupPosition: with A, B, C from front to back,
// C is 0 and A is 2. Of several groups with a matching name the rearmost is found, whereas
// findRenderGroupIdByName returns the frontmost.
int SequenceBackend::findGroupPositionByName(const QString& name) const
{
    const int n = int(m_groups.size());
    for (int index = 0; index < n; ++index)
        if (sameName(m_groups[std::size_t(n - 1 - index)]->name, name))
            return index;
    return -1;
}

RenderGroupID SequenceBackend::groupAt(int index) const
{
    const int n = int(m_groups.size());
    // The index counts from the back, as in findGroupPositionByName; one outside the list gives a
    // null id instead of an access out of range.
    if (index < 0 || index >= n)
        return RenderGroupID();
    return contentOf(m_groups[std::size_t(n - 1 - index)])->renderGroupID();
}

int SequenceBackend::groupIdAtOrder(int order) const
{
    // Compares the order number kept in the group, which matches the list position only after
    // renumberGroups has run.
    for (OV_GroupContent* g : groupContents())
        if (g->order == order)
            return int(g->groupId);
    return -1;
}

bool SequenceBackend::hasRenderGroup(RenderGroupID renderGroup) const
{
    return groupIdOf(renderGroup) >= 0;
}

bool SequenceBackend::applyOnGroupBackend(RenderGroupID renderGroup,
                                          const std::function<void(GroupBackend*)>& function) const
{
    // The function runs with the mutex held, so it should be short. It can be handed a null
    // backend, and true means that the group was found, even when the function is empty.
    const ThreadAwareLocker guard(m_mutex);
    for (OV_GroupContent* g : groupContents())
        if (g->renderGroupID() == renderGroup) {
            if (function)
                function(g->groupBackend());
            return true;
        }
    return false;
}

bool SequenceBackend::applyGroupEffectsBlueprint(RenderGroupID renderGroup,
                                                 std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                                 std::function<void(bool)> completion)
{
    auto done = [completion](bool ok) {
        if (completion)
            completion(ok);
    };
    GroupEffectsBackend* effects = nullptr;
    // Only the pointer is fetched under the lock. The effects are applied after it is released,
    // because that can take long and calls the completion.
    const bool found = blueprint && applyOnGroupBackend(renderGroup, [&effects](GroupBackend* backend) {
        if (backend)
            effects = backend->groupEffectsBackend();
    });
    if (!effects) {
        done(false);
        return false;
    }
    effects->applyBlueprint(blueprint, done);
    return found;
}

void SequenceBackend::setObjectsFlag(RenderGroupID renderGroup, const std::vector<MappingGeoObjectID>& shapes,
                                     bool visible)
{
    for (OV_GroupContent* g : groupContents())
        if (g->renderGroupID() == renderGroup) {
            g->setObjectsVisible(shapes, visible);
            return;
        }
}

std::vector<AbstractGroupObject*> SequenceBackend::selectedObjects() const
{
    std::vector<AbstractGroupObject*> out;
    // Front group first. An object that is not a GroupObject has no selection to ask for and is
    // left out.
    for (OV_GroupContent* g : groupContents())
        for (AbstractGroupObject* object : g->allGroupObjects())
            if (const auto* o = dynamic_cast<const GroupObject*>(object); o && o->isSelected())
                out.push_back(object);
    return out;
}

namespace {

// The post-shader list of the first player of that name.
PostshaderListBackend* playerPostshaders(const std::vector<OV_GroupContent*>& groups,
                                         const QString& playerName)
{
    for (const OV_GroupContent* g : groups)
        for (AbstractGroupObject* object : g->allGroupObjects())
            if (const auto* player = dynamic_cast<const PlayerGroupObject*>(object);
                player && SequenceBackend::sameName(player->name(), playerName))
                return player->backend() ? player->backend()->postshaderListBackend() : nullptr;
    return nullptr;
}

} // namespace

const PostshaderEntry* SequenceBackend::findPlayerPostshader(const QString& playerName, GLShaderEffectId effect) const
{
    // The first player with a matching name decides: if it has no backend the result is null, even
    // if a later player bears the same name.
    const PostshaderListBackend* list = playerPostshaders(groupContents(), playerName);
    return list ? list->entry(effect) : nullptr;
}

const PostshaderEntry* SequenceBackend::findPlayerPostshaderByName(const QString& playerName,
                                                                   const QString& shaderName) const
{
    const PostshaderListBackend* list = playerPostshaders(groupContents(), playerName);
    return list ? list->shaderByName(shaderName) : nullptr;
}

Scene* SequenceBackend::scene(ThreadAwareLocker& guard) const
{
    GLManager* manager = mappingGLManager();
    return manager ? manager->scene(m_id, guard) : nullptr;
}

SequencesGrid* SequenceBackend::sequencesGrid() const
{
    // The grid is looked up at each call rather than stored, so the answer follows a sequence that
    // was moved to another cell. It is null for a sequence without a cell.
    if (!SequenceManager::exists())
        return nullptr;
    SequenceManager* manager = SequenceManager::instance();
    const auto cell = manager->cellOfSequence(m_id);
    return cell ? manager->grid(cell->grid) : nullptr;
}

std::vector<BindingDescription> SequenceBackend::bindings() const
{
    std::vector<BindingDescription> out;
    // The order is the sequence's own actions, then its settings, then the groups from the front.
    if (m_assignableInterface)
        out = m_assignableInterface->bindingDescriptions();
    for (BindingDescription& d : m_settings->collectBindings())
        out.push_back(std::move(d));
    for (OV_GroupContent* g : groupContents())
        if (const GroupBackend* backend = g->groupBackend())
            for (BindingDescription& d : backend->bindingDescriptions())
                out.push_back(std::move(d));
    return out;
}

void SequenceBackend::markAsDraft(bool draft)
{
    // exchange sets the new value and returns the old one in a single step, so the signal goes out
    // only when the mark really changed.
    if (m_markedAsDraft.exchange(draft) != draft)
        emit markedAsDraftChanged();
}

// The swap happens in the locked block, the notifications after it. removeGroup calls this with
// m_mutex already held, so the lock has to be one that the same thread can take again.
void SequenceBackend::setCurrentGroupContent(OV_GroupContent* group, RenderGroupID renderGroup)
{
    if (!ov_verify(group != nullptr,
                   OV_CHECK_MSG("app/sequences/sequencebackend", "Tried to set nullptr as current group")))
        return;
    RenderGroupID before;
    {
        ThreadAwareLocker guard(m_mutex);
        // Choosing the current group again sends no signal and no feedback.
        if (group == m_currentGroup && renderGroup == m_currentRenderGroup)
            return;
        before = m_currentRenderGroup;
        m_currentGroup = group;
        m_currentRenderGroup = renderGroup;
    }
    emit currentGroupChanged(before, renderGroup);
    // The Select feedback of the group that stops being current and of the
    // one that becomes so, in the order the sequence holds its groups.
    for (const std::unique_ptr<AbstractGroup>& held : m_groups) {
        // If no group was current, before is null and only the new group is told. The group that
        // stops being current has to be in the list still, or its feedback would stay on.
        const OV_GroupContent* g = contentOf(held);
        GroupBackend* backend = g->groupBackend();
        const RenderGroupID mine = g->renderGroupID();
        if (backend && mine == before)
            backend->showCurrent(false);
        else if (backend && mine == renderGroup)
            backend->showCurrent(true);
    }
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->activeGroupChanged(m_id.value(), group->groupId);
}

void SequenceBackend::clearCurrentGroup()
{
    // Silent, unlike setCurrentGroupContent: no signal, no Select feedback and no word to the
    // layers panel.
    ThreadAwareLocker guard(m_mutex);
    m_currentGroup = nullptr;
    m_currentRenderGroup = RenderGroupID();
}

// ---- the group list

namespace {

// The render side answers on its thread: the rest runs on the GUI thread,
// queued on the application object (it never drops a call).
void backOnGuiThread(std::function<void()> fun)
{
    // On the GUI thread the function runs at once, so a completion can be called before the method
    // that took it returns.
    if (GuiThreadPoster::onGuiThread()) {
        fun();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
}

} // namespace

void SequenceBackend::resetColourPool()
{
    // The pool is used from its back. Filling it downwards leaves 2, 1, 0 at the end, so the first
    // three groups take the palette's entries 0, 1 and 2.
    m_colourPool.clear();
    for (int i = SequenceBlueprint::maxGroups - 1; i >= 0; --i)
        m_colourPool.push_back(i);
}

int SequenceBackend::groupCount() const
{
    return int(m_groups.size());
}

int SequenceBackend::groupPosition(GroupID id) const
{
    // Position 0 is the front group; -1 means that no group has this id.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->groupId == id)
            return int(i);
    return -1;
}

int SequenceBackend::groupIdOf(RenderGroupID renderGroup) const
{
    for (OV_GroupContent* g : groupContents())
        if (g->renderGroupID() == renderGroup)
            return int(g->groupId);
    // -1 can't be confused with a group made by placeGroup, whose ids start at 1; hasRenderGroup
    // relies on this.
    return -1;
}

// Makes a new front group, with the requested id or, for -1, the lowest free one. The completion
// gets null for a full list, a missing GL manager, a taken id or a sequence that has gone.
void SequenceBackend::addGroup(GroupCallback completion, int requestedGroupId, RenderGroupID renderGroup)
{
    auto done = [completion](OV_GroupContent* g) {
        if (completion)
            completion(g);
    };
    GLManager* manager = mappingGLManager();
    // Requests still on their way count as groups. Otherwise, with one place left, two calls in a
    // row would both pass this test and the list would grow beyond the limit.
    if (int(m_groups.size()) + m_pendingGroupAdds >= SequenceBlueprint::maxGroups || !manager) {
        done(nullptr);
        return;
    }
    if (!groupIdFree(requestedGroupId)) {
        done(nullptr);
        return;
    }
    ++m_pendingGroupAdds;
    const QPointer<SequenceBackend> self(this);
    manager->addRenderGroup(
        [self, done, requestedGroupId](RenderGroupID created) {
            backOnGuiThread([self, done, requestedGroupId, created] {
                if (!self) {
                    done(nullptr);
                    return;
                }
                // The reservation ends just before the group takes its real place in the list, so
                // it is never counted twice.
                --self->m_pendingGroupAdds;
                done(self->placeGroup(requestedGroupId, created));
            });
        },
        m_id, renderGroup);
}

bool SequenceBackend::groupIdFree(int requestedGroupId) const
{
    // -1 asks for no particular id and skips the check; any other value has to be positive and
    // unused, or it is reported.
    return requestedGroupId == -1
        || ov_verify(requestedGroupId > 0 && !hasGroupContent(GroupID(requestedGroupId)),
                     OV_CHECK_MSG("app/sequences/sequencebackend",
                                  QStringLiteral("Trying to add a group with already-existing groupID %1")
                                      .arg(requestedGroupId)));
}

OV_GroupContent* SequenceBackend::placeGroup(int requestedGroupId, RenderGroupID created)
{
    // A value of 0 means that the render side made no group, so there is nothing to place or to
    // remove.
    if (created.value() == 0)
        return nullptr;
    // The id may have been taken while the render group was made.
    if (requestedGroupId != -1 && hasGroupContent(GroupID(requestedGroupId))) {
        ov_verify(false, OV_CHECK_MSG("app/sequences/sequencebackend",
                                      QStringLiteral("Trying to add a group with already-existing groupID %1")
                                          .arg(requestedGroupId)));
        // Nothing will own the render group that was just made, so it is removed again.
        if (GLManager* m = mappingGLManager())
            m->removeRenderGroup(m_id, created);
        return nullptr;
    }
    OV_GroupContent* group = nullptr;
    {
        const ThreadAwareLocker guard(m_mutex);
        // Finds the lowest unused id: with groups 1, 2 and 4 in the list the new one becomes 3. A
        // removed group's id is therefore given out again.
        GroupID id = 1;
        if (requestedGroupId != -1)
            id = GroupID(requestedGroupId);
        else
            while (hasGroupContent(id))
                ++id;
        // The palette's names, parsed once.
        static const std::vector<QColor> palette = [] {
            std::vector<QColor> colours;
            for (const QString& name : SharedConstants::groupColorList)
                colours.emplace_back(name);
            return colours;
        }();
        int colour = 0;
        // The pool holds one index for each possible group, which may be more than the palette has
        // colours, so the index wraps: with 12 colours, index 13 would give colour 1. An empty
        // pool gives colour 0.
        if (!m_colourPool.empty()) {
            colour = m_colourPool.back() % int(palette.size());
            m_colourPool.pop_back();
        }
        auto made = std::make_unique<OV_GroupContent>(id, palette[std::size_t(colour)], m_id, created, m_mappingId);
        group = made.get();
        // The newest group goes in front, which moves each of the others one place back; hence the
        // renumbering.
        m_groups.insert(m_groups.begin(), std::move(made));
        // During a bulk restore the numbering waits for the end: renumbering after each of three
        // groups would touch 1 + 2 + 3 entries instead of 3.
        if (m_bulkRestores == 0)
            renumberGroups(false);
    }
    group->groupBackend()->setKnownSequenceName(m_name);
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->groupAdded(m_id.value(), group->groupBackend());
    // Records restored together make the front one current once all are in.
    if (m_bulkRestores == 0)
        setCurrentGroupContent(group, group->renderGroupID());
    return group;
}

void SequenceBackend::addGroupFromBlueprint(std::shared_ptr<GroupContentBlueprint> blueprint, GroupCallback completion)
{
    if (!blueprint) {
        if (completion)
            completion(nullptr);
        return;
    }
    // Asks for the recorded group id and the recorded render group id, so that references to
    // either still fit after an undo.
    addGroup(
        [blueprint, completion](OV_GroupContent* group) { restoreGroup(group, blueprint, completion); },
        blueprint->groupId, blueprint->renderGroupID);
}

void SequenceBackend::restoreGroup(OV_GroupContent* group, const std::shared_ptr<GroupContentBlueprint>& blueprint,
                                   const GroupCallback& completion)
{
    if (!group) {
        if (completion)
            completion(nullptr);
        return;
    }
    // The group can be removed before its restoring ends. The completion therefore gets what the
    // guard still holds, not the pointer from this call.
    const ObjectGuard<OV_GroupContent> guard = group->guard();
    group->restoreFromBlueprint(blueprint, [guard, completion] {
        if (completion)
            completion(guard.get());
    });
}

void SequenceBackend::addGroupsFromBlueprints(std::vector<std::shared_ptr<GroupContentBlueprint>> blueprints,
                                              const GroupCallback& completion,
                                              const std::optional<std::vector<RenderGroupID>>& made)
{
    // Callers count the answers, so each record that isn't built has to be answered with null as
    // well.
    auto refuse = [&completion](std::size_t count) {
        for (std::size_t i = 0; i < count && completion; ++i)
            completion(nullptr);
    };
    GLManager* manager = mappingGLManager();
    if (!manager) {
        refuse(blueprints.size());
        return;
    }
    // The records that fit, each checked as addGroup checks it; the others
    // are answered at once, their render groups made beforehand removed.
    std::vector<std::shared_ptr<GroupContentBlueprint>> accepted;
    std::vector<RenderGroupID> renderGroups;
    std::vector<RenderGroupID> unused;
    for (std::size_t i = 0; i < blueprints.size(); ++i) {
        std::shared_ptr<GroupContentBlueprint>& b = blueprints[i];
        const RenderGroupID premade = made && i < made->size() ? (*made)[i] : RenderGroupID();
        // The records accepted so far count towards the limit too: with room for two, the third is
        // refused. Two records with the same new id both pass here, since neither is in the list
        // yet; placeGroup then refuses the second and removes its render group.
        if (!b || int(m_groups.size()) + m_pendingGroupAdds + int(accepted.size()) >= SequenceBlueprint::maxGroups
            || !groupIdFree(b->groupId)) {
            unused.push_back(premade);
            refuse(1);
            continue;
        }
        // Stays in step with accepted, so that index i means the same group in both. Without
        // premade groups, the id in the record is the one asked for.
        renderGroups.push_back(made ? premade : b->renderGroupID);
        accepted.push_back(std::move(b));
    }
    if (made)
        removeRenderGroups(unused);
    if (accepted.empty())
        return;
    // The groups are built here in the order addGroup would, from the render
    // groups made by one render-side task (or the one that made the scene).
    const QPointer<SequenceBackend> self(this);
    auto build = [self, completion](const std::vector<std::shared_ptr<GroupContentBlueprint>>& records,
                                    const std::vector<RenderGroupID>& created) {
        // If the sequence has gone, or fewer render groups came back than were asked for, the
        // group is null and restoreGroup passes that on as the answer.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::shared_ptr<GroupContentBlueprint>& record = records[i];
            OV_GroupContent* group =
                self && i < created.size() ? self->placeGroup(record->groupId, created[i]) : nullptr;
            restoreGroup(group, record, completion);
        }
    };
    // The render groups exist, so the groups are placed before this method returns; restoring
    // their contents can still end later.
    if (made) {
        build(accepted, renderGroups);
        return;
    }
    // Reserves the places until the render side answers, as addGroup does for one group. The
    // reservation is given back in one go before the groups are built.
    m_pendingGroupAdds += int(accepted.size());
    auto records = std::make_shared<std::vector<std::shared_ptr<GroupContentBlueprint>>>(std::move(accepted));
    manager->addRenderGroups(
        [self, records, build](std::vector<RenderGroupID> created) {
            backOnGuiThread([self, records, build, created] {
                if (self)
                    self->m_pendingGroupAdds -= int(records->size());
                build(*records, created);
            });
        },
        m_id, std::move(renderGroups));
}

void SequenceBackend::removeRenderGroups(const std::vector<RenderGroupID>& groups) const
{
    GLManager* manager = mappingGLManager();
    // Null ids are skipped, so callers can pass lists with gaps.
    for (RenderGroupID g : groups)
        if (manager && !g.isNull())
            manager->removeRenderGroup(m_id, g);
}

void SequenceBackend::removeGroup(GroupID id, bool removeShapes)
{
    const int position = groupPosition(id);
    if (position < 0)
        return;
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->groupSoonRemoved(m_id.value(), id);
    std::unique_ptr<OV_GroupContent> removed;
    {
        const ThreadAwareLocker guard(m_mutex);
        OV_GroupContent* group = contentOf(m_groups[std::size_t(position)]);
        // The colour goes to the end of the pool the next group draws from, so a new group takes
        // the colour just freed. One that isn't in the palette is returned as index 0.
        const int colour = SharedConstants::groupColorList.indexOf(group->color.name(QColor::HexRgb).toUpper());
        m_colourPool.push_back(colour < 0 ? 0 : colour);
        // The successor is chosen while the group is still in the list, so that
        // setCurrentGroupContent can switch its Select feedback off.
        if (m_currentGroup == group) {
            OV_GroupContent* next = nullptr;
            // Removing the front group makes the one behind it current; removing any other current
            // group makes the front one current. From A, B, C, the removal of A leads to B and the
            // removal of B to A.
            if (m_groups.size() > 1)
                next = position == 0 ? contentOf(m_groups[1]) : contentOf(m_groups[0]);
            if (next)
                setCurrentGroupContent(next, next->renderGroupID());
            else
                clearCurrentGroup();
        }
        // Only the list change needs the lock; the group itself is destroyed further down, after
        // the lock is released.
        removed.reset(contentOf(m_groups[std::size_t(position)]));
        m_groups[std::size_t(position)].release();
        m_groups.erase(m_groups.begin() + position);
    }
    if (removeShapes)
        removed->deleteShapesFromMap();
    // Read before the reset below destroys the group.
    const RenderGroupID renderGroup = removed->renderGroupID();
    removed.reset();
    if (GLManager* manager = mappingGLManager())
        manager->removeRenderGroup(m_id, renderGroup);
    renumberGroups(true);
}

void SequenceBackend::moveGroup(GroupID id, int position)
{
    {
        const ThreadAwareLocker guard(m_mutex);
        const int from = groupPosition(id);
        if (from < 0 || m_groups.empty())
            return;
        // A position outside the list is drawn to the nearest end. It means the place after the
        // move: in A, B, C, D, moving A to 2 gives B, C, A, D.
        const int to = std::clamp(position, 0, int(m_groups.size()) - 1);
        if (from == to)
            return;
        std::unique_ptr<AbstractGroup> moved = std::move(m_groups[std::size_t(from)]);
        m_groups.erase(m_groups.begin() + from);
        m_groups.insert(m_groups.begin() + to, std::move(moved));
    }
    renumberGroups(true);
}

void SequenceBackend::renumberGroups(bool notify)
{
    // One render-side task for every order that changed.
    std::vector<std::pair<RenderGroupID, int>> changed;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        OV_GroupContent* group = contentOf(m_groups[i]);
        // takeOrder tells whether the number changed, so only those groups go to the render side:
        // after A, B, C, D became B, C, A, D, three orders are sent and D's is not. notify is
        // false while groups are being added and true for a removal or a move.
        if (group->takeOrder(int(i), notify))
            changed.emplace_back(group->renderGroupID(), int(i));
    }
    if (!changed.empty())
        if (GLManager* manager = mappingGLManager())
            manager->setRenderGroupOrders(m_id, std::move(changed));
}

void SequenceBackend::setCurrentGroup(GroupID id)
{
    // An unknown id leaves the current group as it is.
    const int position = groupPosition(id);
    if (position < 0)
        return;
    OV_GroupContent* group = contentOf(m_groups[std::size_t(position)]);
    setCurrentGroupContent(group, group->renderGroupID());
}

void SequenceBackend::applyGroupBlueprint(GroupID id, std::shared_ptr<GroupContentBlueprint> blueprint,
                                          std::function<void()> completion)
{
    const int position = groupPosition(id);
    if (position < 0 || !blueprint) {
        if (completion)
            completion();
        return;
    }
    // An empty function is replaced by one that does nothing, so applyBlueprint gets something it
    // can call without a test.
    contentOf(m_groups[std::size_t(position)])->applyBlueprint(blueprint, completion ? std::move(completion) : [] {});
}

void SequenceBackend::moveSelectedFaceForward()
{
    if (m_currentGroup)
        m_currentGroup->moveSelectionForward();
}

void SequenceBackend::moveSelectedFaceBackward()
{
    if (m_currentGroup)
        m_currentGroup->moveSelectionBackward();
}

void SequenceBackend::moveSelectedFaceToFront()
{
    if (m_currentGroup)
        m_currentGroup->moveSelectionToFront();
}

void SequenceBackend::moveSelectedFaceToBack()
{
    if (m_currentGroup)
        m_currentGroup->moveSelectionToBack();
}

namespace {
std::function<glm::vec2()>& canvasCursorSource()
{
    // A static inside the function is made at first use, so it exists however early it is asked
    // for. All sequences share this one source.
    static std::function<glm::vec2()> source;
    return source;
}
} // namespace

void SequenceBackend::setCanvasCursor(std::function<glm::vec2()> cursor)
{
    canvasCursorSource() = std::move(cursor);
}

std::vector<AbstractGroupObject*> SequenceBackend::objectsUnderCursor() const
{
    const std::function<glm::vec2()>& source = canvasCursorSource();
    // Until a cursor source is set, the point asked for is the origin.
    return groupObjectsAt(source ? source() : glm::vec2(0.0f));
}

std::vector<AbstractGroupObject*> SequenceBackend::groupObjectsAt(const glm::vec2& canvasPosition) const
{
    std::vector<AbstractGroupObject*> found;
    if (!MappingManager::exists())
        return found;
    // Hits are tested in this sequence's own map; without it there are no shapes and the list
    // stays empty.
    const Mapping* map = MappingManager::instance()->mapping(m_mappingId);
    if (!map)
        return found;
    for (const OV_GroupContent* group : groupContents()) {
        for (AbstractGroupObject* object : group->allGroupObjects()) {
            const auto* view = dynamic_cast<const MappingGeoObjectView*>(object);
            // An object that carries its own shape is tested with that one, others with the map's
            // shape of the same id. One whose shape is missing or belongs to another map is
            // skipped.
            const MappingGeoObject* shape =
                view && view->mappingGeoObject() ? view->mappingGeoObject() : map->mappingGeoObject(object->shapeID());
            if (!shape || shape->mappingId() != m_mappingId)
                continue;
            CanvasShapeData data = takeShapeData(*shape, *map, false);
            // The object's own visibility is the menu's business.
            data.visible = true;
            // The result keeps the order of the list, so objects of the front group come first,
            // and one point can return several objects.
            if (shapeEncloses(data, canvasPosition))
                found.push_back(object);
        }
    }
    return found;
}

} // namespace OV2
