#pragma once

// The typed identifiers shared across the program. Each owner tag is an empty
// struct, so identifiers of different kinds never convert into one another.

#include "Quill/id.h"

#include <QMetaType>
#include <QtGlobal>

namespace OV2 {

namespace idtags {
struct Mapping {};
struct MappingGeoObject {};
struct GeoObject {};
struct Handle {};
struct Scene {};
struct RenderGroup {};
struct SceneObject {};
struct GLAppearance {};
struct Ressource {};
struct Media {};
} // namespace idtags

using MappingID = Quill::ID<idtags::Mapping, quint32>;
using MappingGeoObjectID = Quill::ID<idtags::MappingGeoObject, quint32>;
using GeoObjectID = Quill::ID<idtags::GeoObject, quint32>;
using HandleID = Quill::ID<idtags::Handle, quint32>;
using SceneID = Quill::ID<idtags::Scene, quint32>;
using RenderGroupID = Quill::ID<idtags::RenderGroup, quint32>;
using SceneObjectID = Quill::ID<idtags::SceneObject, quint32>;
using GLAppearanceID = Quill::ID<idtags::GLAppearance, quint32>;
using RessourceID = Quill::ID<idtags::Ressource, quint32>;
using MediaID = Quill::ID<idtags::Media, quint32>;

// A media as the creation commands report it: the low 32 bits hold the
// RessourceID of its texture, the high 32 bits its MediaID. 0 when default.
using OpaqueMediaID = quint64;

inline OpaqueMediaID makeOpaqueMediaID(MediaID media, RessourceID texture)
{
    return (static_cast<quint64>(media.value()) << 32) | texture.value();
}
inline MediaID mediaIdOf(OpaqueMediaID id) { return MediaID(static_cast<quint32>(id >> 32)); }
inline RessourceID ressourceIdOf(OpaqueMediaID id) { return RessourceID(static_cast<quint32>(id & 0xffffffffu)); }

static_assert(sizeof(SceneID) == 4, "identifiers are 4 bytes");
static_assert(sizeof(OpaqueMediaID) == 8, "the opaque media identifier is 8 bytes");

} // namespace OV2

Q_DECLARE_METATYPE(OV2::MappingID)
Q_DECLARE_METATYPE(OV2::MappingGeoObjectID)
Q_DECLARE_METATYPE(OV2::GeoObjectID)
Q_DECLARE_METATYPE(OV2::HandleID)
Q_DECLARE_METATYPE(OV2::SceneID)
Q_DECLARE_METATYPE(OV2::RenderGroupID)
Q_DECLARE_METATYPE(OV2::SceneObjectID)
Q_DECLARE_METATYPE(OV2::GLAppearanceID)
Q_DECLARE_METATYPE(OV2::RessourceID)
Q_DECLARE_METATYPE(OV2::MediaID)
