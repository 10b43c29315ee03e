/*
 * Keeps one process-wide tempo, stored before the signal so receivers read the new value.
 */
#include "src/ressource/tempo.h"

namespace OV2 {

Tempo& Tempo::instance()
{
    static Tempo tempo;
    return tempo;
}

void Tempo::setBpm(double bpm)
{
    if (bpm == m_bpm)
        return;
    m_bpm = bpm;
    emit bpmChanged(bpm);
}

} // namespace OV2
