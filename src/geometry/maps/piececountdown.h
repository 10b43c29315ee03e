#pragma once

// Ends an operation made of posted pieces: the completion runs once, when
// the last piece counted has reported. Every piece is counted before the
// first is posted, so a piece that completes at once (no render thread)
// cannot end the operation early. Counting is atomic; the completion runs
// on the thread of the last report.

#include <atomic>
#include <functional>
#include <memory>

namespace OV2 {

class PieceCountdown
{
public:
    // Starts with pending pieces outstanding (one for the caller's own
    // share by default, given back with done()).
    static std::shared_ptr<PieceCountdown> create(std::function<void()> completion, int pending = 1);

    explicit PieceCountdown(std::function<void()> completion, int pending);

    void add(int pieces = 1) { m_pending.fetch_add(pieces); }
    void done();
    // A closure that reports one piece, for the posted commands.
    static std::function<void()> piece(const std::shared_ptr<PieceCountdown>& countdown);

private:
    std::atomic<int> m_pending;
    std::function<void()> m_completion;
};

} // namespace OV2
