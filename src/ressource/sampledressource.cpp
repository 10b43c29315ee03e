/*
 * Unregisters a dying ressource, unless its clock died first and cleared m_clock.
 */
#include "src/ressource/sampledressource.h"

#include "src/ressource/sampleclock.h"

namespace OV2 {

SampledRessource::~SampledRessource()
{
    if (m_clock)
        m_clock->removeSampledRessource(this);
}

} // namespace OV2
