#pragma once

// Identifiers of the sequencer's own objects: grids of sequences and
// timeline cues. 0 means none.

#include "Quill/id.h"

#include <QMetaType>
#include <QtGlobal>

namespace OV2 {

namespace idtags {
struct SequencesGrid {};
struct TimelineCue {};
} // namespace idtags

using SequencesGridID = Quill::ID<idtags::SequencesGrid, quint32>;
using TimelineCueID = Quill::ID<idtags::TimelineCue, unsigned int>;

} // namespace OV2

Q_DECLARE_METATYPE(OV2::SequencesGridID)
Q_DECLARE_METATYPE(OV2::TimelineCueID)
