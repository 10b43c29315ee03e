#pragma once

// The tempo that LFOs in tempo mode follow. The sequencer sets it; the
// animable parameters retune their LFOs when it changes. GUI thread.

#include <QObject>

namespace OV2 {

class Tempo : public QObject
{
    Q_OBJECT

public:
    static Tempo& instance();

    int bpm() const { return m_bpm; }
    // Emits bpmChanged when the value changes.
    void setBpm(int bpm);
    // x beats per second at the current tempo (x times bpm / 60), in single
    // precision.
    float secondsToBeats(float x) const { return x * float(m_bpm) * 0.016666668f; }

signals:
    void bpmChanged(int bpm);

private:
    int m_bpm = 120;
};

} // namespace OV2
