/*
 * Maps an old point identifier to a new one. An entry already in the caller's map wins; otherwise
 * the shared generator is asked and its answer is stored for the next lookup.
 */
#include "src/geometry/maps/pointidtranslator.h"

#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappingpoint.h"

#include <mutex>

namespace OV2 {

namespace {

std::mutex g_mutex;
PointIdTranslator::HandleIdGenerator g_generator;

} // namespace

void PointIdTranslator::setHandleIdGenerator(HandleIdGenerator generator)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_generator = std::move(generator);
}

HandleID PointIdTranslator::translate(const MappingPoint& point) const
{
    return translate(point.handleId);
}

HandleID PointIdTranslator::translate(HandleID pointId) const
{
    if (idMap) {
        const auto it = idMap->find(pointId);
        if (it != idMap->end())
            return it->second;
    }
    HandleIdGenerator generator;
    {
        // The generator is copied under the lock and called after its release, so a slow
        // generator, or one that installs another, does not block on this mutex.
        std::lock_guard<std::mutex> guard(g_mutex);
        generator = g_generator;
    }
    if (!ov_verify(bool(generator), OV_CHECK_MSG("src/geometry/maps/pointidtranslator",
                                                 QStringLiteral("No point identifier generator"))))
        return HandleID();
    const HandleID fresh = generator(shape);
    // A null answer is not stored, so the next call for the same point asks again.
    if (idMap && !fresh.isNull())
        idMap->emplace(pointId, fresh);
    return fresh;
}

} // namespace OV2
