/*
 * Turns each edit of one coordinate of a map point into a call on the edit functions installed in
 * MappingPointQmlBackend. Animation settings go through send, which packs them as a setting number
 * and one double, while a new fixed value goes through moveTo, which builds a record of the point
 * before and after the move. Both paths first pass through onGuiThread and fetch the installed
 * functions only once they run there. When the function they need is not installed, the edit is
 * logged and dropped.
 */
#include "src/geometry/maps/centeranimableparameterbackendimpl.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace OV2 {

namespace {

using Setting = MappingPointQmlBackend::CenterSetting;

void warnMissingCentre(const char* what)
{
    qWarning() << "CenterAnimableParameterBackendImpl: no handler for" << what << "- edit dropped";
}

} // namespace

CenterAnimableParameterBackendImpl::CenterAnimableParameterBackendImpl(MappingPoint* point, int axis)
    : m_point(point)
    , m_axis(axis)
{
}

void CenterAnimableParameterBackendImpl::onGuiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, so the work runs at
    // once on the calling thread.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // Queued on this object, which lives on the GUI thread: Qt drops the
    // call when the object is destroyed first.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CenterAnimableParameterBackendImpl::send(int setting, double value)
{
    // Setting and value are captured by copy, the point only through this, so nothing of the point
    // is read until the work runs.
    onGuiThread([this, setting, value] {
        const MappingPointQmlBackend::Edits& edits = MappingPointQmlBackend::installedEdits();
        if (!edits.setCenterAnimation) {
            warnMissingCentre("centre animation");
            return;
        }
        edits.setCenterAnimation(m_point->mappingId(), m_point->handleId, m_axis, Setting(setting), value);
    });
}

void CenterAnimableParameterBackendImpl::setLeftValue(float v)
{
    send(int(Setting::LeftValue), v);
}

void CenterAnimableParameterBackendImpl::setRightValue(float v)
{
    send(int(Setting::RightValue), v);
}

void CenterAnimableParameterBackendImpl::setAnimationMode(int mode)
{
    send(int(Setting::AnimationType), mode);
}

void CenterAnimableParameterBackendImpl::setTimeMode(bool speedMode)
{
    // Flags travel as 1.0 or 0.0 because send carries a double for every setting.
    send(int(Setting::TimeMode), speedMode ? 1.0 : 0.0);
}

void CenterAnimableParameterBackendImpl::setTempoMultiplier(float v)
{
    send(int(Setting::TempoMultiplier), v);
}

void CenterAnimableParameterBackendImpl::setSpeed(float hz)
{
    send(int(Setting::Speed), hz);
}

void CenterAnimableParameterBackendImpl::setPhase(float v)
{
    send(int(Setting::Phase), v);
}

void CenterAnimableParameterBackendImpl::setInvert(bool v)
{
    send(int(Setting::Invert), v ? 1.0 : 0.0);
}

void CenterAnimableParameterBackendImpl::setValue(float pixels)
{
    onGuiThread([this, pixels] { moveTo(pixels); });
}

void CenterAnimableParameterBackendImpl::moveTo(float pixels)
{
    const MappingPointQmlBackend::Edits& edits = MappingPointQmlBackend::installedEdits();
    if (!edits.moveCenter) {
        warnMissingCentre("centre move");
        return;
    }
    const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
    MovedPointDesc before;
    before.point = m_point->handleId;
    before.position = m_point->coordinates();
    before.animationLeft =
        Coordinates(m_point->xParameter()->leftValue<float>(), m_point->yParameter()->leftValue<float>());
    before.animationRight =
        Coordinates(m_point->xParameter()->rightValue<float>(), m_point->yParameter()->rightValue<float>());
    // Starting from a copy leaves the position and range of the other axis equal in both records.
    MovedPointDesc after = before;
    // The range is in pixels, the position in canvas units: the range
    // follows by the move in pixels.
    const int axis = m_axis == 0 ? 0 : 1;
    float& position = axis == 0 ? after.position.x : after.position.y;
    // Must be taken before the next line overwrites position, which refers into after. With the
    // centre at pixel 100, a range of 80 to 120 and a new value of 130, the shift is 30 and the
    // range becomes 110 to 150.
    const float shift = pixels - frame.toPixel(position, axis);
    position = frame.toGl(pixels, axis);
    (axis == 0 ? after.animationLeft.x : after.animationLeft.y) += shift;
    (axis == 0 ? after.animationRight.x : after.animationRight.y) += shift;
    selectAlone();
    edits.moveCenter(m_point->mappingId(), before, after);
}

// The moved centre becomes the map's only selected point, so that the
// canvas shows what moves.
void CenterAnimableParameterBackendImpl::selectAlone()
{
    Mapping* map = m_point->mapping();
    if (!map || !MappingManager::exists())
        return;
    // A point that is already alone in the selection is left as it is, so a run of edits does not
    // clear and rebuild the selection each time.
    const std::list<MappingPoint*>& selected = map->selectedMappingPoints();
    if (selected.size() == 1 && selected.front() == m_point)
        return;
    MappingManager* manager = MappingManager::instance();
    // Clearing comes first; in the other order the point just selected would be cleared again.
    manager->setAllSelected(m_point->mappingId(), false, false);
    manager->setMappingPointSelected(m_point->mappingId(), m_point->handleId, true, [](MappingPoint*) { return true; },
                                     true);
}

} // namespace OV2
