#pragma once

// "Audio Analysis Settings": the analysis's switch, its input device (the
// capture devices the audio backend lists, and the program's own output),
// the global and per-band gains (0 to 4), each band's frequency range and
// the power spectrum while the dialog is shown. The device list is read
// again each time it opens and closes. Its "Close" button, Escape and the
// window's close button hide it; closing stops the spectrum. GUI thread.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QPushButton;

namespace OV2 {

class AudioAnalysis;
class AudioAnalysisBand;

class AudioAnalysisSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    AudioAnalysisSettingsDialog(AudioAnalysis* analysis, QWidget* parent);
    ~AudioAnalysisSettingsDialog() override;
    // The analysis's settings dialog maker: closing the dialog it makes
    // stops the analysis's spectrum.
    static QWidget* make(AudioAnalysis* analysis, QWidget* parent);

    QCheckBox* activationSwitch() const { return m_activated; }
    QComboBox* deviceList() const { return m_devices; }
    // Global, lows, mids, highs.
    QDoubleSpinBox* gain(int index) const { return m_gains[index]; }
    QPushButton* closeButton() const { return m_close; }

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillDevices();
    void addBandRow(QGridLayout* grid, int row, const QString& label, AudioAnalysisBand* band, int gainIndex);

    AudioAnalysis* m_analysis = nullptr;
    QCheckBox* m_activated = nullptr;
    QComboBox* m_devices = nullptr;
    QDoubleSpinBox* m_gains[4] = {};
    QPushButton* m_close = nullptr;
    bool m_filling = false;
};

} // namespace OV2
