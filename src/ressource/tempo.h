#pragma once

// The tempo that LFOs in tempo mode follow, in BPM as exact as its source
// gives it (a Link session's 127.5, not the 128 the sequencer shows). The
// sequencer sets it; the animable parameters retune their LFOs when it
// changes. GUI thread.

#include <QObject>

namespace OV2 {

class Tempo : public QObject
{
    Q_OBJECT

public:
    static Tempo& instance();

    double bpm() const { return m_bpm; }
    // Emits bpmChanged when the value changes.
    void setBpm(double bpm);
    // x beats per second at the current tempo (x times bpm / 60), in single
    // precision.
    float secondsToBeats(float x) const { return x * float(m_bpm) * 0.016666668f; }

signals:
    void bpmChanged(double bpm);

private:
    double m_bpm = 120.0;
};

} // namespace OV2
