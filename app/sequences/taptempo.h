#pragma once

// Turns taps in rhythm into a tempo estimate. From the third tap of a series
// each tap emits 60000 / the mean interval (whole milliseconds); a tap whose
// interval deviates from the mean by more than a third breaks the rhythm and
// forgets the series, and so do 3 s without a tap. GUI thread.

#include <QObject>
#include <QTimer>

#include <vector>

namespace OV2 {

class TapTempo : public QObject
{
    Q_OBJECT

public:
    static constexpr int resetIntervalMs = 3000;

    TapTempo();

    // One tap now (steady clock).
    void tap();
    // One tap at a moment of the steady clock, in nanoseconds.
    void tapAt(qint64 nanoseconds);
    // Mean interval of the series in whole milliseconds; 0 under two taps.
    qint64 averageTapIntervalMs() const;
    std::size_t tapCount() const { return m_taps.size(); }

signals:
    void tempoEstimationChanged(int bpm);

private slots:
    void onTapTimeout();

private:
    std::vector<qint64> m_taps;
    QTimer m_resetTimer;
};

} // namespace OV2
