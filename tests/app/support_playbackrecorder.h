/*
 * Lambdas connected to an engine's signals append a name, a value and a steady-clock time to one
 * list under a mutex, so a signal may come on one thread while a test reads on another. count()
 * and sequence() work on a snapshot from copy(), so neither holds the lock while it walks the
 * events. FakeTempoSession answers the engine's question about the next quantum with whatever
 * delay the test has set.
 */
#pragma once

// Records the engine's signals, in order and with the time they came, on
// whatever thread emitted them.

#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencebackend.h"
#include "support/testsupport.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct PlaybackRecorder
{
    struct Event
    {
        std::string name;
        int value = 0;
        std::chrono::steady_clock::time_point at;
    };

    explicit PlaybackRecorder(OV2::SequenceDisplayerPrivate& engine)
    {
        using E = OV2::SequenceDisplayerPrivate;
        // A direct connection runs the lambda inside the emit, so order and time are those of the
        // signal; a queued one would stamp the delivery instead. The lambdas hold this recorder's
        // address, so it has to outlive the last signal.
        const auto direct = Qt::DirectConnection;
        QObject::connect(&engine, &E::barReseted, &engine, [this] { add("bar", 0); }, direct);
        QObject::connect(&engine, &E::bpmChanged, &engine, [this](int b) { add("bpm", b); }, direct);
        QObject::connect(&engine, &E::globalBeatChanged, &engine, [this](int b) { add("beat", b); }, direct);
        QObject::connect(&engine, &E::displayedSequenceChanged, &engine, [this] { add("displayed", 0); }, direct);
        QObject::connect(&engine, &E::sequenceUndisplayed, &engine,
                         [this](OV2::SceneID id) { add("undisplayed", int(quint32(id))); }, direct);
        QObject::connect(&engine, &E::sceneAboutToBeDisplayedChanged, &engine,
                         [this](OV2::SceneID id) { add("pending", int(quint32(id))); }, direct);
    }

    void add(const char* name, int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({name, value, std::chrono::steady_clock::now()});
    }
    std::vector<Event> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }
    int count(const std::string& name)
    {
        int n = 0;
        for (const Event& e : copy())
            n += e.name == name;
        return n;
    }
    // "bar bpm:20" style, for the order of the signals other than beats.
    std::string sequence(bool withBeats = false)
    {
        std::string out;
        for (const Event& e : copy()) {
            if (!withBeats && e.name == "beat")
                continue;
            // The events bar, bpm 20, beat 1, displayed give "bar bpm:20 displayed", or "bar
            // bpm:20 beat:1 displayed" with beats.
            out += (out.empty() ? "" : " ") + e.name;
            if (e.name != "bar" && e.name != "displayed")
                out += ":" + std::to_string(e.value);
        }
        return out;
    }

    std::mutex mutex;
    std::vector<Event> events;
};

// A tempo session whose next boundary is as far as the test says.
struct FakeTempoSession : OV2::TempoSession
{
    bool isEnabled() const override { return enabled; }
    std::int64_t timeToNextQuantum(double quantum) const override
    {
        lastQuantum = quantum;
        return delayMs;
    }
    void requestStartStop(bool playing) override { startStop.push_back(playing); }

    std::atomic<bool> enabled {true};
    std::atomic<std::int64_t> delayMs {50};
    // Mutable because the const timeToNextQuantum() notes here which quantum it was asked for.
    mutable std::atomic<double> lastQuantum {0};
    std::vector<bool> startStop;
};
