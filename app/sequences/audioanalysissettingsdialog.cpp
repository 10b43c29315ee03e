/*
 * Builds the settings dialog of the audio analysis: an on/off switch, a device list, a global
 * gain, three band rows and a live spectrum. Edits go straight to the analysis or its bands, and
 * their change signals update the controls with signals blocked, so nothing is echoed back. The
 * dialog keeps plain pointers to the analysis, which must outlive it. Device changes are funnelled
 * through fillDevices(), which rebuilds the whole list.
 */
#include "app/sequences/audioanalysissettingsdialog.h"

#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// The 513 bins as bars on a logarithmic axis from 20 Hz to 22050 Hz, in
// dBFS from -60 to 0.
class SpectrumView : public QWidget
{
public:
    explicit SpectrumView(AudioAnalysis* analysis, QWidget* parent) : QWidget(parent), m_analysis(analysis)
    {
        setMinimumHeight(60);
        connect(analysis, &AudioAnalysis::powerSpectrumChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(30, 30, 30));
        if (!m_analysis->isSpectrumAnalysisEnabled())
            return;
        const double lo = std::log10(20.0);
        const double hi = std::log10(22050.0);
        const double w = width();
        const double h = height();
        // The bins are the analysed input's: 1024 points at its rate.
        const double rate = m_analysis->sampleRate();
        for (uint k = 0; k < 513; ++k) {
            // The half step places a bar at its bin's middle. At 44100 Hz bin 0 lies at 21.5 Hz
            // and is drawn, where 0 Hz would have no logarithm, and bin 512 lies at about 22071 Hz
            // and is skipped.
            const double hz = (k + 0.5) * rate / 1024.0;
            if (hz < 20.0 || hz > 22050.0)
                continue;
            const double x = (std::log10(hz) - lo) / (hi - lo) * w;
            const float power = m_analysis->getSpectrumPowerForBin(k);
            // The bins already hold power, hence the factor 10 and not 20. Zero has no logarithm
            // and is put on the floor; a power of 0.001 is -30 dB and fills half the height.
            const double db = power > 0.0f ? 10.0 * std::log10(double(power)) : -60.0;
            const double level = std::clamp((db + 60.0) / 60.0, 0.0, 1.0);
            p.fillRect(QRectF(x, h * (1.0 - level), 2.0, h * level), QColor(90, 170, 255));
        }
    }

private:
    AudioAnalysis* m_analysis;
};

QDoubleSpinBox* gainBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    // The box limits and rounds only what it shows: a band gain of 5 appears as 4.00, and the band
    // keeps 5 until the user edits the box.
    box->setRange(0.0, 4.0);
    box->setDecimals(2);
    box->setSingleStep(0.05);
    return box;
}

QDoubleSpinBox* frequencyBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(20.0, 22050.0);
    box->setDecimals(0);
    box->setSuffix(QStringLiteral(" Hz"));
    return box;
}

QString asJson(const QVariant& value)
{
    // Gives two device descriptions a comparable text: a QVariantMap is sorted by key, so the
    // order of insertion does not matter. A value that is no map becomes an empty object.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
}

} // namespace

AudioAnalysisSettingsDialog::AudioAnalysisSettingsDialog(AudioAnalysis* analysis, QWidget* parent)
    : QDialog(parent), m_analysis(analysis)
{
    setWindowTitle(QStringLiteral("Audio Analysis Settings"));
    setObjectName(QStringLiteral("audioAnalysisSettingsDialog"));
    preparePlainDialog(this);
    resize(685, 260);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_activated = new QCheckBox(QStringLiteral("Audio Analysis"), this);
    m_activated->setChecked(analysis->isActivated());
    top->addWidget(m_activated);
    top->addWidget(new QLabel(QStringLiteral("Input device"), this));
    m_devices = new QComboBox(this);
    m_devices->setMinimumWidth(260);
    top->addWidget(m_devices, 1);
    top->addWidget(new QLabel(QStringLiteral("Gain"), this));
    // Index 0 is the global gain; addBandRow() fills 1 to 3 for the bands.
    m_gains[0] = gainBox(this);
    m_gains[0]->setValue(analysis->globalGain());
    top->addWidget(m_gains[0]);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    AudioAnalysisPrivate* bands = analysis->privateObject();
    addBandRow(grid, 0, QStringLiteral("Lows"), bands->low(), 1);
    addBandRow(grid, 1, QStringLiteral("Mids"), bands->mid(), 2);
    addBandRow(grid, 2, QStringLiteral("Highs"), bands->high(), 3);
    layout->addLayout(grid);
    layout->addWidget(new SpectrumView(analysis, this), 1);
    m_close = addDialogCloseButton(this, layout);

    // Connected only after the controls have their first values, so opening the dialog does not
    // write rounded or limited numbers back to the analysis.
    connect(m_activated, &QCheckBox::toggled, analysis, &AudioAnalysis::setActivated);
    connect(analysis, &AudioAnalysis::activatedChanged, m_activated, [this](bool on) {
        const QSignalBlocker block(m_activated);
        m_activated->setChecked(on);
    });
    connect(m_gains[0], qOverload<double>(&QDoubleSpinBox::valueChanged), analysis,
            [analysis](double v) { analysis->setGlobalGain(float(v)); });
    connect(analysis, &AudioAnalysis::globalGainChanged, m_gains[0], [this](float g) {
        // Without the blocker a gain of 0.333 set elsewhere would show as 0.33, and the box would
        // send that rounded value back.
        const QSignalBlocker block(m_gains[0]);
        m_gains[0]->setValue(g);
    });
    connect(analysis, &AudioAnalysis::availableInputDevicesChanged, this, &AudioAnalysisSettingsDialog::fillDevices);
    connect(analysis, &AudioAnalysis::currentInputDeviceChanged, this, &AudioAnalysisSettingsDialog::fillDevices);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex(); m_filling
    // additionally shuts out anything arriving during a rebuild.
    connect(m_devices, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_filling && index >= 0)
            m_analysis->setCurrentInputDevice(m_devices->itemData(index));
    });
    analysis->updateAvailableInputDevicesList();
    // Called directly as well, so the list is filled even if the update above announces no change.
    fillDevices();
}

AudioAnalysisSettingsDialog::~AudioAnalysisSettingsDialog() = default;

void AudioAnalysisSettingsDialog::addBandRow(QGridLayout* grid, int row, const QString& label,
                                             AudioAnalysisBand* band, int gainIndex)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    QDoubleSpinBox* low = frequencyBox(this);
    QDoubleSpinBox* high = frequencyBox(this);
    low->setValue(band->lowFrequency());
    high->setValue(band->highFrequency());
    m_gains[gainIndex] = gainBox(this);
    m_gains[gainIndex]->setValue(band->gain());
    grid->addWidget(low, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), this), row, 2);
    grid->addWidget(high, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("Gain"), this), row, 4);
    grid->addWidget(m_gains[gainIndex], row, 5);
    // The band is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards. The box plays that part in the opposite direction below.
    connect(low, qOverload<double>(&QDoubleSpinBox::valueChanged), band,
            [band](double v) { band->setLowFrequency(float(v)); });
    connect(high, qOverload<double>(&QDoubleSpinBox::valueChanged), band,
            [band](double v) { band->setHighFrequency(float(v)); });
    connect(m_gains[gainIndex], qOverload<double>(&QDoubleSpinBox::valueChanged), band,
            [band](double v) { band->setGain(float(v)); });
    // A band may refuse a value (its limits keep their order): show its own.
    connect(band, &AudioAnalysisBand::lowFrequencyChanged, low, [low](float v) {
        const QSignalBlocker block(low);
        low->setValue(v);
    });
    connect(band, &AudioAnalysisBand::highFrequencyChanged, high, [high](float v) {
        const QSignalBlocker block(high);
        high->setValue(v);
    });
    QDoubleSpinBox* gain = m_gains[gainIndex];
    connect(band, &AudioAnalysisBand::gainChanged, gain, [gain](float v) {
        const QSignalBlocker block(gain);
        gain->setValue(v);
    });
}

void AudioAnalysisSettingsDialog::fillDevices()
{
    m_filling = true;
    m_devices->clear();
    const QString current = asJson(m_analysis->currentInputDeviceVariant());
    // Stays -1 when the current device is not in the list, for instance after it was unplugged;
    // the combo box then shows no selection.
    int selected = -1;
    for (const QVariant& entry : m_analysis->availableInputDevices()) {
        const QVariantMap map = entry.toMap();
        m_devices->addItem(map.value(QStringLiteral("text")).toString(), map.value(QStringLiteral("value")));
        if (asJson(map.value(QStringLiteral("value"))) == current)
            selected = m_devices->count() - 1;
    }
    // Set in either case, because adding the first item to an empty combo box makes that item
    // current.
    m_devices->setCurrentIndex(selected);
    m_filling = false;
}

QWidget* AudioAnalysisSettingsDialog::make(AudioAnalysis* analysis, QWidget* parent)
{
    auto* dialog = new AudioAnalysisSettingsDialog(analysis, parent);
    // Passes the closing on to the analysis, so whoever holds the plain QWidget pointer needs no
    // knowledge of the dialog's own signal.
    connect(dialog, &AudioAnalysisSettingsDialog::closed, analysis, &AudioAnalysis::settingsDialogClosed);
    return dialog;
}

void AudioAnalysisSettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Devices come and go: the list is read again each time.
    m_analysis->updateAvailableInputDevicesList();
}

// Hiding counts as closing, not destruction, so a dialog that is shown again emits closed() again
// at its next hiding.
void AudioAnalysisSettingsDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    emit closed();
}

} // namespace OV2
