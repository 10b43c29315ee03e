#pragma once

// Identifier of a projection (0 = none). The projection manager hands it out
// and keeps it while a projection is closed and re-created.

#include "Quill/id.h"

#include <QMetaType>
#include <QtGlobal>

namespace OV2 {

namespace idtags {
struct Projection {};
} // namespace idtags

using ProjectionID = Quill::ID<idtags::Projection, quint32>;

} // namespace OV2

Q_DECLARE_METATYPE(OV2::ProjectionID)
