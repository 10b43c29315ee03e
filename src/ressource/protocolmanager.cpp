/*
 * Holds the process's single ressource adder with its owner under one mutex; callers get a copy
 * and run it after the lock is released.
 */
#include "src/ressource/protocolmanager.h"

#include <mutex>

namespace OV2 {

namespace {

std::mutex& adderMutex()
{
    static std::mutex m;
    return m;
}

struct Installed
{
    ProtocolManagerBase::RessourceAdder adder;
    const void* owner = nullptr;
};

Installed& installed()
{
    static Installed slot;
    return slot;
}

} // namespace

void ProtocolManagerBase::setRessourceAdder(RessourceAdder adder, const void* owner)
{
    std::lock_guard<std::mutex> lock(adderMutex());
    installed() = {std::move(adder), owner};
}

void ProtocolManagerBase::resetRessourceAdder(const void* owner)
{
    std::lock_guard<std::mutex> lock(adderMutex());
    // If another owner has installed its adder in the meantime, a late reset by the previous one
    // leaves it in place.
    if (installed().owner == owner)
        installed() = {};
}

ProtocolManagerBase::RessourceAdder ProtocolManagerBase::ressourceAdder()
{
    std::lock_guard<std::mutex> lock(adderMutex());
    return installed().adder;
}

} // namespace OV2
