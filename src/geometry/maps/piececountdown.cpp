/*
 * An atomic count gates one stored callback: each report takes one off, and the report that
 * reaches zero runs the callback on its own thread.
 */
#include "src/geometry/maps/piececountdown.h"

namespace OV2 {

std::shared_ptr<PieceCountdown> PieceCountdown::create(std::function<void()> completion, int pending)
{
    return std::make_shared<PieceCountdown>(std::move(completion), pending);
}

PieceCountdown::PieceCountdown(std::function<void()> completion, int pending)
    : m_pending(pending)
    , m_completion(std::move(completion))
{
}

void PieceCountdown::done()
{
    // fetch_sub returns the count before subtracting, so when threads report together exactly one
    // sees 1.
    if (m_pending.fetch_sub(1) == 1 && m_completion)
        m_completion();
}

std::function<void()> PieceCountdown::piece(const std::shared_ptr<PieceCountdown>& countdown)
{
    // The closure's shared_ptr copy keeps the countdown alive until the piece lets go.
    return [countdown] { countdown->done(); };
}

} // namespace OV2
