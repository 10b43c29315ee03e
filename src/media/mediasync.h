#pragma once

// How media keep in step with the other computers of a network session: a
// media registers named functions (a video's resume position, a timed
// media's next run, a playlist's shown member) and calls them; the session
// runs each call here and on every computer that registered the same name.
//
// The media layer only sees this interface; the program installs the one
// that goes through its network synchroniser. With none installed, media
// register nothing and every change stays on this computer.
//
// install and installed may be called from any thread.

#include "netsync/datagram.h"

#include <QString>

#include <functional>
#include <memory>

namespace OV2 {

class MediaSync
{
public:
    using Args = netsync::Args;
    using Handler = std::function<void(const Args&)>;

    // One registered name. Calling it runs the handler wherever the name is
    // registered; destroying it unregisters the name.
    class Function
    {
    public:
        virtual ~Function() = default;
        virtual void call(const Args& args) const = 0;
    };

    virtual ~MediaSync() = default;

    // The handler may run on a thread of the session's.
    virtual std::unique_ptr<Function> registerDistributedFunction(const QString& name, bool leaderOnly,
                                                                  Handler handler) = 0;

    // The program's; null: none.
    static std::shared_ptr<MediaSync> installed();
    // Gives back the one installed before.
    static std::shared_ptr<MediaSync> install(std::shared_ptr<MediaSync> sync);
    // Registers through the installed one; null when none is installed.
    static std::unique_ptr<Function> registerFunction(const QString& name, Handler handler);
};

} // namespace OV2
