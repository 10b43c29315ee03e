#include "src/geometry/maps/mappingpointqmlbackend.h"

#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/ressource/animableparameterclientwrapper.h"

#include <QDebug>

namespace OV2 {

namespace {

MappingPointQmlBackend::Edits& edits()
{
    static MappingPointQmlBackend::Edits e;
    return e;
}

void warnMissing(const char* what)
{
    qWarning() << "MappingPointQmlBackend: no handler for" << what << "- edit dropped";
}

// The vertex a point's handle mode is read from: a tangent answers for its vertex.
const MappingPoint* vertexOf(const MappingPoint* point)
{
    const MappingPoint* p = point;
    while (p->kind() == MappingPointKind::Tangent && p->anchor())
        p = p->anchor();
    return p;
}

// Each edit of a centre's X or Y editor becomes one undoable edit of that
// point's animation on its axis.
class CenterStrategy : public AnimableParameterBackend::Strategy
{
public:
    CenterStrategy(MappingPoint* point, int axis) : m_point(point), m_axis(axis) {}

    void setPhase(float v) override { send(MappingPointQmlBackend::CenterSetting::Phase, v); }
    void setSpeed(float v) override { send(MappingPointQmlBackend::CenterSetting::Speed, v); }
    void setTempoMultiplier(float v) override { send(MappingPointQmlBackend::CenterSetting::TempoMultiplier, v); }
    void setTimeMode(int v) override { send(MappingPointQmlBackend::CenterSetting::TimeMode, v); }
    void setAnimationType(int v) override { send(MappingPointQmlBackend::CenterSetting::AnimationType, v); }
    void setLeftValue(float v) override { send(MappingPointQmlBackend::CenterSetting::LeftValue, v); }
    void setRightValue(float v) override { send(MappingPointQmlBackend::CenterSetting::RightValue, v); }
    void setInvert(bool v) override { send(MappingPointQmlBackend::CenterSetting::Invert, v ? 1.0 : 0.0); }
    // The fixed value moves the centre itself, its animation range with it.
    void setValue(float pixels) override
    {
        if (!edits().moveCenter) {
            warnMissing("centre move");
            return;
        }
        const MappingPoint::PixelFrame frame = MappingPoint::PixelFrame::current();
        MovedPointDesc before;
        before.point = m_point->handleId;
        before.position = m_point->coordinates();
        before.animationLeft = Coordinates(m_point->xParameter()->leftValue<float>(),
                                           m_point->yParameter()->leftValue<float>());
        before.animationRight = Coordinates(m_point->xParameter()->rightValue<float>(),
                                            m_point->yParameter()->rightValue<float>());
        MovedPointDesc after = before;
        // The range is in pixels, the position in canvas units: the range
        // follows by the move in pixels.
        float shift = 0.0f;
        if (m_axis == 0) {
            after.position.x = frame.toGl(pixels, 0);
            shift = pixels - frame.toPixel(before.position.x, 0);
            after.animationLeft.x += shift;
            after.animationRight.x += shift;
        } else {
            after.position.y = frame.toGl(pixels, 1);
            shift = pixels - frame.toPixel(before.position.y, 1);
            after.animationLeft.y += shift;
            after.animationRight.y += shift;
        }
        selectAlone();
        edits().moveCenter(m_point->mappingId(), before, after);
    }

private:
    void send(MappingPointQmlBackend::CenterSetting setting, double value)
    {
        if (!edits().setCenterAnimation) {
            warnMissing("centre animation");
            return;
        }
        edits().setCenterAnimation(m_point->mappingId(), m_point->handleId, m_axis, setting, value);
    }

    // The moved centre becomes the map's only selected point, so that the
    // canvas shows what moves.
    void selectAlone()
    {
        Mapping* map = m_point->mapping();
        if (!map || !MappingManager::exists())
            return;
        const std::list<MappingPoint*>& selected = map->selectedMappingPoints();
        if (selected.size() == 1 && selected.front() == m_point)
            return;
        MappingManager* manager = MappingManager::instance();
        manager->setAllSelected(m_point->mappingId(), false, false);
        manager->setMappingPointSelected(m_point->mappingId(), m_point->handleId, true,
                                         [](MappingPoint*) { return true; }, true);
    }

    MappingPoint* m_point;
    int m_axis;
};

} // namespace

void MappingPointQmlBackend::setEdits(Edits e)
{
    edits() = std::move(e);
}

MappingPointQmlBackend::MappingPointQmlBackend(MappingPoint* point, AnimableParameterClientWrapper* xParameter,
                                               AnimableParameterClientWrapper* yParameter)
    : m_mappingPoint(point)
{
    if (point->kind() == MappingPointKind::Center) {
        m_centerXPosParamBackend = makeCenterBackend(0, xParameter);
        m_centerYPosParamBackend = makeCenterBackend(1, yParameter);
    }
    connect(point, &MappingPoint::tangentSymmetryModeChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    connect(point, &MappingPoint::activeChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    connect(point, &MappingPoint::tangentsActiveChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    for (AnimableParameterBackend* backend : {m_centerXPosParamBackend, m_centerYPosParamBackend}) {
        if (backend)
            MappingPoint::connectRenderedSizeChanges(
                backend, [backend](QSize, QSize) { emit backend->rangedSettingsChanged(); });
    }
}

MappingPointQmlBackend::~MappingPointQmlBackend()
{
    delete m_centerYPosParamBackend;
    m_centerYPosParamBackend = nullptr;
    delete m_centerXPosParamBackend;
    m_centerXPosParamBackend = nullptr;
}

AnimableParameterBackend* MappingPointQmlBackend::makeCenterBackend(int axis, AnimableParameterClientWrapper* parameter)
{
    MappingPoint* point = m_mappingPoint;
    auto name = [point]() {
        const MappingPoint::MapAccess& a = MappingPoint::mapAccess();
        const QString map = a.mappingName ? a.mappingName(point->mapping()) : QString();
        QString shape;
        if (!point->handles().empty() && a.shapeName)
            shape = a.shapeName(point->mapping(), point->handles().front().mappingGeoObjectId);
        return map + QStringLiteral(" / ") + shape + QStringLiteral(" / Center");
    };
    // Half an output beyond each edge.
    AnimableParameterBackend::ValueRange range;
    range.decimals = 0;
    range.minimum = [axis]() {
        const QSize s = MappingPoint::renderedTextureSize();
        return -0.5 * (axis == 0 ? s.width() : s.height());
    };
    range.maximum = [axis]() {
        const QSize s = MappingPoint::renderedTextureSize();
        return 1.5 * (axis == 0 ? s.width() : s.height());
    };
    return new AnimableParameterBackend(std::make_unique<CenterStrategy>(point, axis), parameter, name, nullptr,
                                        std::move(range), this);
}

MappingPointQmlBackend::TangentMode MappingPointQmlBackend::tangentMode() const
{
    if (!m_mappingPoint->isAnyTangentActive())
        return NO_TANGENT;
    switch (vertexOf(m_mappingPoint)->tangentSymmetryMode()) {
    case 0:
    case 3:
        return DECORRELATED;
    case 2:
        return COLINEAR;
    default:
        return MIRRORED;
    }
}

void MappingPointQmlBackend::setTangentMode(TangentMode mode)
{
    const MappingID map = m_mappingPoint->mappingId();
    const HandleID point = m_mappingPoint->handleId;
    const bool anyActive = m_mappingPoint->isAnyTangentActive();
    if (mode == NO_TANGENT) {
        if (!anyActive)
            return;
        if (!edits().removeTangents)
            return warnMissing("tangent removal");
        edits().removeTangents(map, point);
        return;
    }
    int symmetry = 0;
    switch (mode) {
    case MIRRORED:
        symmetry = 1;
        break;
    case COLINEAR:
        symmetry = 2;
        break;
    case DECORRELATED:
        symmetry = 0;
        break;
    default:
        qWarning() << "MappingPointQmlBackend: unknown tangent mode" << int(mode);
        return;
    }
    if (anyActive && tangentMode() == mode)
        return;
    if (!edits().setTangentsSymmetry)
        return warnMissing("tangent symmetry");
    edits().setTangentsSymmetry(map, point, symmetry);
}

void MappingPointQmlBackend::resetCenter()
{
    if (!edits().resetCustomCenter)
        return warnMissing("centre reset");
    edits().resetCustomCenter(m_mappingPoint->mappingId(), m_mappingPoint->handleId);
}

} // namespace OV2
