/*
 * Holds one process-wide record of the runtime in use, its state and the shared finder, behind a
 * single mutex. Constructing a guard raises the count and, if the current runtime has not been
 * tried yet, initialises it and asks it for a finder. The static queries read back what that left:
 * false and null before the first guard. Installing another runtime clears those results, so the
 * next guard tries again.
 */
#include "src/core/ndilibraryguard.h"

#include <QDebug>

#include <mutex>

namespace OV2 {

namespace {

// This build carries no NDI runtime.
class UnavailableRuntime final : public NdiLibraryGuard::Runtime
{
public:
    bool initialize() override { return false; }
    NdiLibraryGuard::Handle createFinder() override { return nullptr; }
    NdiLibraryGuard::Handle createSender(const QByteArray&, bool, bool) override { return nullptr; }
    void destroySender(NdiLibraryGuard::Handle) override {}
    void addConnectionMetadata(NdiLibraryGuard::Handle, const NdiLibraryGuard::MetadataFrame&) override {}
    int connectionCount(NdiLibraryGuard::Handle, int) override { return 0; }
    void sendVideoAsync(NdiLibraryGuard::Handle, const NdiLibraryGuard::VideoFrame*) override {}
};

struct State
{
    std::mutex mutex;
    UnavailableRuntime builtIn;
    NdiLibraryGuard::Runtime* runtime = &builtIn;
    int count = 0;
    bool initialised = false; // a guard has initialised the current runtime
    bool available = false;
    NdiLibraryGuard::Handle finder = nullptr;
    bool unavailableLogged = false;
};

State& state()
{
    // Built on first use, with thread-safe construction guaranteed by the language, so a guard
    // constructed during static initialisation elsewhere finds it ready.
    static State s;
    return s;
}

} // namespace

NdiLibraryGuard::NdiLibraryGuard()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.count;
    if (s.initialised)
        return;
    // Set before the result is known: a runtime that fails is not retried by later guards until
    // setRuntime clears the flag. The lock is held through both runtime calls, so an
    // implementation must not make or query a guard from them, as the mutex is not recursive.
    s.initialised = true;
    s.available = s.runtime->initialize();
    if (!s.available) {
        if (!s.unavailableLogged) {
            s.unavailableLogged = true;
            qInfo().noquote() << QStringLiteral("NDI is not available on this system : NDI sources and output are off");
        }
        return;
    }
    s.finder = s.runtime->createFinder();
    if (!s.finder)
        qWarning().noquote() << QStringLiteral("Could not create NDI finder !");
}

// The runtime stays initialised for the rest of the process.
NdiLibraryGuard::~NdiLibraryGuard() = default;

NdiLibraryGuard::Runtime* NdiLibraryGuard::runtime() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.runtime;
}

void NdiLibraryGuard::setRuntime(Runtime* runtime)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.runtime = runtime ? runtime : &s.builtIn;
    s.initialised = false;
    s.available = false;
    s.finder = nullptr;
}

bool NdiLibraryGuard::isAvailable()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.available;
}

NdiLibraryGuard::Handle NdiLibraryGuard::finder()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.finder;
}

int NdiLibraryGuard::referenceCount()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

} // namespace OV2
