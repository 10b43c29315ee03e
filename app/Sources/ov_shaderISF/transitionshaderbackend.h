#pragma once

// The shader that blends the outgoing sequence into a sequence: a shader
// backend whose begin and end images and begin flag are the render side's
// own, found again through its sequence's identifier, and whose commands
// are named after the sequence and its grid (renamed when either is).

#include "app/Sources/ov_shaderISF/shaderbackend.h"

namespace OV2 {

class SequenceBackend;

// "Sequencer / <grid> / <sequence> / Transition", "UNKNOWN" for a sequence
// in no grid.
QString transitionCommandPrefix(const SequenceBackend* sequence);

class TransitionShaderBackend : public ShaderBackend
{
    Q_OBJECT

public:
    static const QStringList excludedInputs;

    TransitionShaderBackend(SequenceBackend* sequence, GLShaderEffectId effect);
};

} // namespace OV2
