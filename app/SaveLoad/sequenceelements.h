#pragma once

// The grid, sequence and master-shader blocks of a project file: "grids",
// "sequences", "masterShaders" and "masterShadersClipped", read into one
// record for the sequence manager and written back in the same form.

#include "app/sequences/sequenceblueprint.h"

#include <memory>
#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

struct PostShaderBlueprint;

struct SequencesLoadRecord
{
    std::vector<SequencesGridBlueprint> grids;
    std::vector<std::shared_ptr<SequenceBlueprint>> sequences;
    std::vector<std::shared_ptr<PostShaderBlueprint>> masterPostShaders;
    bool masterShadersClipped = false;
};

// The grid a file without "grids" puts its sequences on.
SequencesGridBlueprint defaultSequencesGrid();

// The cursor's parent holds the blocks (the document's root); it is there
// again on return. Sequences without a position fill the first grid's cells
// row by row. Throws std::runtime_error when a required element is missing,
// or when such a sequence has no first grid of at least one column to go to.
SequencesLoadRecord readSequences(QXmlGet& reader);
// "grids", "sequences", "masterShaders" and "masterShadersClipped" at the
// writer's position.
void writeSequences(QXmlPut& put, const SequencesLoadRecord& record);

} // namespace OV2
