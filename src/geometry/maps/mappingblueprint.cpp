/*
 * Deep-copies the record of a map and finds out why records cannot be loaded. The list check looks
 * for repeated map identifiers and asks each map in turn, which asks its shapes; the first problem
 * found is returned as text, and an empty string means none.
 */
#include "src/geometry/maps/mappingblueprint.h"

#include <unordered_set>

namespace OV2 {

MappingBlueprint::MappingBlueprint(const MappingBlueprint& other) : name(other.name), id(other.id)
{
    mappingGeoObjects.reserve(other.mappingGeoObjects.size());
    // A null entry stays null, so the shapes keep their positions in the copy.
    for (const auto& shape : other.mappingGeoObjects)
        mappingGeoObjects.push_back(shape ? std::make_unique<MappingGeoObjectBlueprint>(*shape) : nullptr);
}

MappingBlueprint& MappingBlueprint::operator=(const MappingBlueprint& other)
{
    if (this != &other) {
        // The rvalue selects the defaulted move assignment, not this function again. If copying
        // throws, this record is still unchanged.
        MappingBlueprint copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MappingBlueprint::~MappingBlueprint() = default;

QString MappingBlueprint::loadingError() const
{
    std::unordered_set<quint32> ids;
    for (size_t i = 0; i < mappingGeoObjects.size(); ++i) {
        const auto& shape = mappingGeoObjects[i];
        if (!shape)
            return QStringLiteral("map \"%1\": shape %2 is missing").arg(name).arg(i + 1);
        const QString e = shape->loadingError();
        if (!e.isEmpty())
            return QStringLiteral("map \"%1\", shape %2: %3").arg(name).arg(i + 1).arg(e);
        // Identifier 0 asks for none and may repeat: 0, 0, 7 passes, 7, 7 fails.
        if (shape->id.value() != 0 && !ids.insert(shape->id.value()).second)
            return QStringLiteral("map \"%1\": shape identifier %2 is given twice").arg(name).arg(shape->id.value());
    }
    return {};
}

QString mappingBlueprintsLoadingError(const std::vector<const MappingBlueprint*>& mappings, bool idsRequired)
{
    std::unordered_set<quint32> ids;
    for (const MappingBlueprint* m : mappings) {
        if (!m)
            return QStringLiteral("a map is missing");
        if (m->id.value() == 0) {
            if (idsRequired)
                return QStringLiteral("map \"%1\" has no identifier").arg(m->name);
        } else if (!ids.insert(m->id.value()).second) {
            return QStringLiteral("map identifier %1 is given twice").arg(m->id.value());
        }
        const QString e = m->loadingError();
        if (!e.isEmpty())
            return e;
    }
    return {};
}

} // namespace OV2
