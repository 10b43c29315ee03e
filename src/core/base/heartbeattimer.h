#pragma once

// Renews the calling thread's heartbeat in the watchdog's table each time its
// event loop comes round to this object's timer: a thread busy in one task
// for seconds does not beat, one resting in its loop does (a wake-up per
// interval, nothing else).

#include <QObject>

#include <chrono>

class QTimer;

namespace OV2 {

class HeartbeatTimer final : public QObject
{
public:
    // Enlists the calling thread under name (a string of static storage);
    // the object lives on this thread and must be deleted on it.
    explicit HeartbeatTimer(const char* name, std::chrono::milliseconds interval = std::chrono::milliseconds(500),
                            QObject* parent = nullptr);
    ~HeartbeatTimer() override;

    // A heartbeat for the calling QThread that deletes itself when the
    // thread finishes (from the thread's finished signal, on the thread).
    static void startForCurrentThread(const char* name,
                                      std::chrono::milliseconds interval = std::chrono::milliseconds(500));

private:
    int m_entry = -1;
    QTimer* m_timer = nullptr;
};

} // namespace OV2
