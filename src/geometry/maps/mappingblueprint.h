#pragma once

// The stored state of one map: its name, its shapes in order and the
// identifier it must get. Copying it copies every shape record.

#include "src/core/base/ids.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"

#include <QString>

#include <memory>
#include <vector>

namespace OV2 {

class MappingBlueprint
{
public:
    MappingBlueprint() = default;
    MappingBlueprint(const MappingBlueprint& other);
    // Copies name and id, drops its own shape records and deep-copies the other's.
    MappingBlueprint& operator=(const MappingBlueprint& other);
    MappingBlueprint(MappingBlueprint&&) noexcept = default;
    MappingBlueprint& operator=(MappingBlueprint&&) noexcept = default;
    ~MappingBlueprint();

    QString name;
    std::vector<std::unique_ptr<MappingGeoObjectBlueprint>> mappingGeoObjects;
    // 0 lets the map manager choose.
    MappingID id;

    // Why a record read from a file cannot build a map, or an empty string:
    // the first malformed shape (named by its position), or two shapes that
    // ask for the same identifier.
    QString loadingError() const;
};

// Why a set of map records read from a project cannot be loaded, or an empty
// string. With idsRequired (a project keeps its maps' identifiers) a map
// without identifier is an error; any identifier given twice always is.
QString mappingBlueprintsLoadingError(const std::vector<const MappingBlueprint*>& mappings, bool idsRequired);

} // namespace OV2
