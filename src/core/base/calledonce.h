#pragma once

// A completion that may reach several paths (a finished step and a failed
// one, a redo run again after an undo) but must run once: the returned
// function runs f the first time it is called, by any of its copies, and
// does nothing afterwards. f is let go before it runs, so a call made from
// inside f does nothing either. An empty f gives a function that does
// nothing.

#include <functional>
#include <memory>

namespace OV2 {

inline std::function<void()> calledOnce(std::function<void()> f)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(f));
    return [pending] {
        if (!*pending)
            return;
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
}

} // namespace OV2
