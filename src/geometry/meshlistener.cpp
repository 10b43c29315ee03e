/*
 * One atomic pointer holds the listener, so installing and reading it need no lock.
 */
#include "src/geometry/meshlistener.h"

#include <atomic>

namespace OV2 {

namespace {

std::atomic<MeshListener*> g_listener{nullptr};

} // namespace

void setMeshListener(MeshListener* listener)
{
    g_listener.store(listener);
}

MeshListener* meshListener()
{
    return g_listener.load();
}

} // namespace OV2
