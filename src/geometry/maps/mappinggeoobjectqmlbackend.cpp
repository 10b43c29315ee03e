/*
 * Gives QML a view of one map shape without keeping values of its own. Reads go straight to the
 * shape. Writes go to an installed forwarder, or to the shape when there is none, and the new
 * value returns through the relayed signals. The forwarders are shared by all backends and guarded
 * by one mutex.
 */
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"

#include "src/geometry/maps/mappinggeoobject.h"

#include <mutex>

namespace OV2 {

namespace {

// A local static is built on first use, and the language makes that safe between threads, so the
// store can be used during start-up of other globals.
std::mutex& forwardersMutex()
{
    static std::mutex m;
    return m;
}

MappingGeoObjectQMLBackend::Forwarders& forwarders()
{
    static MappingGeoObjectQMLBackend::Forwarders f;
    return f;
}

// Returns a copy, made while the lock is held, so that the forwarder itself runs unlocked. A
// forwarder that called setForwarders under the lock would block on itself.
MappingGeoObjectQMLBackend::Forwarders currentForwarders()
{
    std::lock_guard<std::mutex> guard(forwardersMutex());
    return forwarders();
}

} // namespace

void MappingGeoObjectQMLBackend::setForwarders(Forwarders f)
{
    std::lock_guard<std::mutex> guard(forwardersMutex());
    forwarders() = std::move(f);
}

// The shape must not be null and must outlive every read, because the getters use the pointer
// unchecked.
MappingGeoObjectQMLBackend::MappingGeoObjectQMLBackend(MappingGeoObject* shape)
    : m_shape(shape)
{
    // Relays; automatic connections bring the ones the shape emits on the
    // "Graphics Thread" to QML on this thread.
    connect(shape, &MappingGeoObject::nameChanged, this, &MappingGeoObjectQMLBackend::nameChanged);
    connect(shape, &MappingGeoObject::lockedChanged, this, &MappingGeoObjectQMLBackend::lockedChanged);
    connect(shape, &MappingGeoObject::selectedChanged, this, &MappingGeoObjectQMLBackend::selectedChanged);
    connect(shape, &MappingGeoObject::clippedChanged, this, &MappingGeoObjectQMLBackend::clippedChanged);
    connect(shape, &MappingGeoObject::maskChanged, this, &MappingGeoObjectQMLBackend::maskChanged);
    connect(shape, &MappingGeoObject::accurateRenderingChanged, this,
            &MappingGeoObjectQMLBackend::accurateRenderingChanged);
    connect(shape, &MappingGeoObject::isPolygonChanged, this, &MappingGeoObjectQMLBackend::isPolygonChanged);
}

MappingGeoObjectQMLBackend::~MappingGeoObjectQMLBackend() = default;

QString MappingGeoObjectQMLBackend::name() const
{
    return m_shape->name();
}

bool MappingGeoObjectQMLBackend::locked() const
{
    return m_shape->locked();
}

bool MappingGeoObjectQMLBackend::selected() const
{
    return m_shape->selected();
}

bool MappingGeoObjectQMLBackend::clipped() const
{
    return m_shape->clipped();
}

bool MappingGeoObjectQMLBackend::mask() const
{
    return m_shape->mask();
}

bool MappingGeoObjectQMLBackend::accurateRendering() const
{
    return m_shape->accurateRendering();
}

bool MappingGeoObjectQMLBackend::isPlayer() const
{
    return m_shape->kind() == MappingGeoObjectKind::Player;
}

bool MappingGeoObjectQMLBackend::isPolygon() const
{
    return m_shape->isPolygon();
}

// Compares the kind only. A curve that remembers being an ellipse has the kind Curve, so it
// answers false here and true in isCurve.
bool MappingGeoObjectQMLBackend::isEllipsis() const
{
    return m_shape->kind() == MappingGeoObjectKind::Ellipsis;
}

bool MappingGeoObjectQMLBackend::isCurve() const
{
    return m_shape->kind() == MappingGeoObjectKind::Curve;
}

void MappingGeoObjectQMLBackend::setClipped(bool clipped)
{
    // An unchanged value stops here, so a QML binding that writes back what it has just read
    // causes no edit. setAccurateRendering has no such test and passes every write on.
    if (clipped == m_shape->clipped())
        return;
    const Forwarders f = currentForwarders();
    if (f.setMappingGeoObjectClipped)
        f.setMappingGeoObjectClipped(m_shape->mappingId(), m_shape->id(), clipped);
    else
        m_shape->setClipped(clipped);
}

void MappingGeoObjectQMLBackend::setAccurateRendering(bool accurateRendering)
{
    const Forwarders f = currentForwarders();
    if (f.setAccurateRendering)
        f.setAccurateRendering(m_shape->mappingId(), m_shape->id(), accurateRendering);
    else
        m_shape->setAccurateRendering(accurateRendering);
}

} // namespace OV2
