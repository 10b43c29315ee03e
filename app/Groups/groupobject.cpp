/*
 * Ties one map shape to one scene object. Visibility and order are stored here first, then passed
 * to the GLManager if there is one, then announced by signal. Lock, selection, name and clipping
 * are never stored: they are read from the shape at each call, with a neutral answer once it is
 * gone. Deletion is announced once, by whichever comes first of the shape's notice, an explicit
 * call and the destructor. A mask change makes the group content build the object anew.
 */
#include "app/Groups/groupobject.h"

#include "app/Effects/effect.h"
#include "app/Groups/groupcontent.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QDebug>

#include <QPointer>
#include <QTimer>


namespace OV2 {

namespace {

// Asks for the instance only when one exists; otherwise the view is built on a null manager.
MappingManager* currentMappingManager()
{
    return MappingManager::exists() ? MappingManager::instance() : nullptr;
}

} // namespace

GroupObject::GroupObject(OV_GroupContent* groupContent, Locator locator, const MappingGeoObjectID& mappingGeoObjectID,
                         const MappingID& mappingID, const SceneID& sceneID, const RenderGroupID& renderGroupID,
                         const SceneObjectID& sceneObjectID, const quint32& groupID, const quint32& order,
                         bool visible)
    : QObject(nullptr)
    , AbstractGroupObject(sceneID, renderGroupID, sceneObjectID, groupID, order, true)
    , MappingGeoObjectView(currentMappingManager(), mappingGeoObjectID, mappingID)
    , m_groupContent(groupContent)
    , m_locator(std::move(locator))
    , m_shapeId(mappingGeoObjectID)
{
    // Shares ownership of the flag, so it can still be read after the group content is destroyed,
    // when m_groupContent itself must not be touched.
    if (m_groupContent)
        m_groupDestroyed = m_groupContent->guard().destroyed;
    applyShapeState();
    // The scene object takes the object's place in the render group.
    setOrder(order, false, true);
    // The base was constructed with true, so setVisible(false) sees a change and really hides the
    // scene object. Passing the argument to the base would make this call return early.
    if (!visible)
        setVisible(false);
}

// If the notice goes out only here, the parts of a derived class are already destroyed: a listener
// calling type() gets this class's 0.
GroupObject::~GroupObject()
{
    notifyAboutToBeDeleted();
}

int GroupObject::type() const
{
    return 0;
}

// Uses the stored shape identifier, so a record can be made after the shape is gone. type() is
// virtual, which lets a derived object put its own number in.
std::unique_ptr<GroupObjectBlueprint> GroupObject::blueprint() const
{
    auto record = std::make_unique<GroupObjectBlueprint>();
    record->type = type();
    record->visible = visible;
    record->sceneID = sceneID;
    record->sceneObjectID = sceneObjectID;
    record->renderGroupID = renderGroupID;
    record->groupID = groupID;
    record->mappingGeoObjectID = m_shapeId;
    return record;
}

// A null record is reported and leaves the visibility alone, but done is still called, before this
// method returns, so a caller waiting on it goes on.
void GroupObject::initFromBlueprint(std::shared_ptr<const GroupObjectBlueprint> blueprint, std::function<void()> done)
{
    if (ov_verify(blueprint != nullptr, OV_CHECK_MSG("app/Groups/groupobject",
                                                     QStringLiteral("Trying to init GroupObject from a non-existing blueprint"))))
        setVisible(blueprint->visible);
    if (done)
        done();
}

namespace {
// name() returns a reference, so the empty answer needs a string that outlives the call.
const QString& noName()
{
    static const QString empty;
    return empty;
}
} // namespace

bool GroupObject::isLocked() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape && shape->locked();
}

bool GroupObject::isSelected() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape && shape->selected();
}

bool GroupObject::isMask() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape && shape->mask();
}

bool GroupObject::isClipped() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape && shape->clipped();
}

const QString& GroupObject::name() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape ? shape->name() : noName();
}

int GroupObject::kind() const
{
    const MappingGeoObject* shape = mappingGeoObject();
    return shape ? int(shape->kind()) : 0;
}

void GroupObject::setVisible(bool v)
{
    if (v == visible)
        return;
    // Stored before the signal, so a slot that calls back with the same value returns at once.
    visible = v;
    if (GLManager* manager = mappingGLManager())
        manager->setSceneObjectHidden(sceneID, renderGroupID, sceneObjectID, !v);
    emit visibleChanged(v);
}

// With order 4 stored, asking for 4 does nothing, but with force the move to 4 is sent again. The
// constructor relies on this, since the base already holds the order when the scene object has yet
// to be placed.
void GroupObject::setOrder(quint32 o, bool notify, bool force)
{
    if (o == order && !force)
        return;
    order = o;
    if (GLManager* manager = mappingGLManager())
        manager->moveSceneObject(sceneID, renderGroupID, sceneObjectID, int(o));
    if (notify)
        emit orderChanged(uint(o));
}

GLAppearanceID GroupObject::getAppearanceID(int effect) const
{
    if (!ov_verify(hasEffect(effect), OV_CHECK_MSG("app/Groups/groupobject",
                                                   QStringLiteral("Could not getAppearanceID of effect ")
                                                       + QString::number(effect)
                                                       + QStringLiteral(", no such effect in groupObject"))))
        return GLAppearanceID();
    return AbstractGroupObject::getAppearanceID(effect);
}

// To change a look, remove the entry first. With 7 stored, setting 9 logs and keeps 7; a stored 0
// is kept as well, without a log line.
void GroupObject::setAppearanceID(int effect, GLAppearanceID id)
{
    if (hasEffect(effect)) {
        if (AbstractGroupObject::getAppearanceID(effect).value() != 0)
            qWarning() << "GLAppearance leak !";
        return;
    }
    AbstractGroupObject::setAppearanceID(effect, id);
}

// The first effect found in the listed order wins. Testing hasEffect() first keeps
// getAppearanceID() from reporting the effects that are absent; specialAppearanceID() works the
// same way.
GLAppearanceID GroupObject::colorAppearanceID() const
{
    for (Effect e : {Effect::PlainColorNormal, Effect::PlainColorGradient, Effect::PlainColorRandom})
        if (hasEffect(e))
            return getAppearanceID(e);
    return GLAppearanceID();
}

GLAppearanceID GroupObject::specialAppearanceID() const
{
    for (Effect e : {Effect::FillHypno, Effect::FillCorner, Effect::FillInside, Effect::FillMosaic, Effect::FillStairs,
                     Effect::FillOutside, Effect::FillStripes, Effect::FillSwipeSolo, Effect::FillSwipeGlobal,
                     Effect::FillDoubleStripes})
        if (hasEffect(e))
            return getAppearanceID(e);
    return GLAppearanceID();
}

void GroupObject::notifyAboutToBeDeleted()
{
    if (m_aboutToBeDeletedSent)
        return;
    // Set before emitting, so a slot that leads back here does not announce the deletion twice.
    m_aboutToBeDeletedSent = true;
    emit aboutToBeDeleted(*this);
}

void GroupObject::onSoonDeleted()
{
    notifyAboutToBeDeleted();
}

void GroupObject::onMaskChanged(std::function<void()> completion)
{
    // The flag decides whether the raw group pointer may still be used; the pointer does not
    // become null by itself.
    const bool groupGone = !m_groupContent || (m_groupDestroyed && *m_groupDestroyed);
    if (groupGone || m_aboutToBeDeletedSent) {
        // Nothing will be rebuilt, so the completion runs right here; otherwise whoever waits for
        // it would never hear back.
        if (completion)
            completion();
        return;
    }
    // The group files the object again on a later turn of the event loop;
    // this object is deleted on the way.
    m_groupContent->rebuildGroupObjectLater(m_shapeId, std::move(completion));
}

// Sends the value read from the shape at this moment, false if the shape is gone; the handlers
// below do likewise.
void GroupObject::onLockedChanged()
{
    emit lockedChanged(isLocked());
}

void GroupObject::onSelectedChanged()
{
    emit selectedChanged(isSelected());
}

void GroupObject::onNameChanged()
{
    emit nameChanged(name());
}

void GroupObject::onClippedChanged()
{
    emit clippedChanged(isClipped());
}

} // namespace OV2
