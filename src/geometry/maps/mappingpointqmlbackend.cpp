/*
 * Presents one map point to QML and turns changes of its tangent mode, or a centre reset, into
 * edits. Such a change is handed, with the map's and the point's ids, to a function from one table
 * shared by all backends; the point's own signals later announce the new mode. A centre also gets
 * two position editors, built in the constructor, while for other kinds both stay null. setEdits
 * has to come before the first edit, or that edit is dropped.
 */
#include "src/geometry/maps/mappingpointqmlbackend.h"

#include "src/geometry/maps/centeranimableparameterbackendimpl.h"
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

} // namespace

void MappingPointQmlBackend::setEdits(Edits e)
{
    edits() = std::move(e);
}

const MappingPointQmlBackend::Edits& MappingPointQmlBackend::installedEdits()
{
    return edits();
}

MappingPointQmlBackend::MappingPointQmlBackend(MappingPoint* point, AnimableParameterClientWrapper* xParameter,
                                               AnimableParameterClientWrapper* yParameter)
    : m_mappingPoint(point)
{
    if (point->kind() == MappingPointKind::Center) {
        m_centerXPosParamBackend = makeCenterBackend(0, xParameter);
        m_centerYPosParamBackend = makeCenterBackend(1, yParameter);
    }
    // tangentMode() is worked out from the symmetry mode and from which tangents are active, so a
    // change of either must reach QML through the one notify signal.
    connect(point, &MappingPoint::tangentSymmetryModeChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    connect(point, &MappingPoint::activeChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    connect(point, &MappingPoint::tangentsActiveChanged, this, &MappingPointQmlBackend::tangentModeChanged);
    // The editors' range ends are computed from the output size, so a new size moves them without
    // any edit and the editor has to be told.
    for (AnimableParameterBackend* backend : {m_centerXPosParamBackend, m_centerYPosParamBackend}) {
        if (backend)
            MappingPoint::connectRenderedSizeChanges(
                backend, [backend](QSize, QSize) { backend->notifyRangeChanged(); });
    }
}

MappingPointQmlBackend::~MappingPointQmlBackend()
{
    // Y goes before X, the reverse of their creation. For a point that is no centre both are null
    // and delete does nothing.
    delete m_centerYPosParamBackend;
    m_centerYPosParamBackend = nullptr;
    delete m_centerXPosParamBackend;
    m_centerXPosParamBackend = nullptr;
}

AnimableParameterBackend* MappingPointQmlBackend::makeCenterBackend(int axis, AnimableParameterClientWrapper* parameter)
{
    MappingPoint* point = m_mappingPoint;
    // Put together at each call, so it follows the current names. A shared centre is named after
    // the shape of its first handle; with no handles that part stays empty.
    auto name = [point]() {
        const MappingPoint::MapAccess& a = MappingPoint::mapAccess();
        const QString map = a.mappingName ? a.mappingName(point->mapping()) : QString();
        QString shape;
        if (!point->handles().empty() && a.shapeName)
            shape = a.shapeName(point->mapping(), point->handles().front().mappingGeoObjectId);
        return map + QStringLiteral(" / ") + shape + QStringLiteral(" / Center");
    };
    // Half an output beyond each edge.
    const RangedSettings range(
        [axis]() {
            // For an output of 1920 by 1080, X runs from -960 to 2880 and Y from -540 to 1620.
            const QSize s = MappingPoint::renderedTextureSize();
            return float(-0.5 * (axis == 0 ? s.width() : s.height()));
        },
        [axis]() {
            const QSize s = MappingPoint::renderedTextureSize();
            return float(1.5 * (axis == 0 ? s.width() : s.height()));
        });
    return new AnimableParameterBackend(std::make_unique<CenterAnimableParameterBackendImpl>(point, axis), parameter, name, nullptr,
                                        &range, this);
}

MappingPointQmlBackend::TangentMode MappingPointQmlBackend::tangentMode() const
{
    if (!m_mappingPoint->isAnyTangentActive())
        return NO_TANGENT;
    // The point's symmetry numbers are not the enum's values: decorrelated is 3 for QML but 0 or 3
    // in the point.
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
    // Writing the mode already shown starts no edit. A point stored with symmetry 3 reads as
    // DECORRELATED, so writing that mode leaves the 3 and does not turn it into 0.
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
