/*
 * Destroys the groups last to first, an order std::vector leaves unspecified.
 */
#include "app/sequences/abstractscene.h"

namespace OV2 {

AbstractScene::~AbstractScene()
{
    while (!m_groups.empty())
        m_groups.pop_back();
}

} // namespace OV2
