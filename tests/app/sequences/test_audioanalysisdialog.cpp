// The audio analysis settings dialog over a backend with two capture
// devices: it lists them and the program's own output, selecting an entry
// selects that device, its controls drive the analysis both ways, and the
// spectrum runs only while it is shown; Escape and its Close button close
// it.

#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audioanalysissettingsdialog.h"
#include "app/sequences/audiobackend.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace OV2;

namespace {

// Two capture devices that can be listed, not opened.
struct TwoDevices : AudioBackend
{
    // Tests append to this list after the analysis has been given the backend, which is how a
    // device appears mid-run. The order matters: the first two entries of the dialog's list follow
    // it.
    QStringList names{QStringLiteral("USB Microphone"), QStringLiteral("Line In")};
    QStringList captureDeviceNames() override { return names; }
    // Opening fails for every device, so the selection tests check which device is chosen, not
    // that sound arrives.
    std::unique_ptr<AudioStream> openCapture(const QString&, int, int, int, Callback, QString* error) override
    {
        if (error)
            *error = QStringLiteral("no such card here");
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int, int, int, Callback, QString*) override { return nullptr; }
};

// Each test starts with the dialog already open on a fresh analysis and backend.
class AudioAnalysisDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The analysis is handed a raw pointer to the backend, so the backend is made first and,
        // in TearDown, released last.
        backend = std::make_unique<TwoDevices>();
        analysis = std::make_unique<AudioAnalysis>(nullptr, backend.get());
        analysis->setSettingsDialogMaker(&AudioAnalysisSettingsDialog::make);
        analysis->openAudioAnalysisSettingsDialog(QPoint(10, 10));
        // The cast gives null for a missing dialog or one of another type, and the assertion then
        // keeps the test body from running.
        dialog = qobject_cast<AudioAnalysisSettingsDialog*>(analysis->settingsDialog());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        analysis.reset();
        backend.reset();
    }
    // Texts come in list order, so an index here is also an index into deviceList().
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < dialog->deviceList()->count(); ++i)
            out << dialog->deviceList()->itemText(i);
        return out;
    }

    std::unique_ptr<TwoDevices> backend;
    std::unique_ptr<AudioAnalysis> analysis;
    // Borrowed from the analysis. It stays usable across hide and close because reopening brings
    // back the same dialog.
    AudioAnalysisSettingsDialog* dialog = nullptr;
};

TEST_F(AudioAnalysisDialog, ListsTheDevicesAndSelectsTheChosenOne)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Audio Analysis Settings"));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return dialog->deviceList()->count() == 3; }));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("USB Microphone"), QStringLiteral("Line In"),
                                      QStringLiteral("Orvane Timeline & Sequences Audio")}));

    // Every step differs from the one before, so no pass can succeed on the previous pass's
    // selection. Index 2 is the program's own output, after the two devices.
    for (int index : {1, 2, 0}) {
        // Emitting activated by hand stands in for a user's choice. It does not move the current
        // index itself, so the check on currentIndex() shows that the dialog followed the
        // analysis.
        emit dialog->deviceList()->activated(index);
        ASSERT_TRUE(test::spinUntil([&] { return analysis->currentInputDevice().name == entries().value(index); }))
            << index;
        EXPECT_EQ(dialog->deviceList()->currentIndex(), index) << "the list shows the selection";
        EXPECT_EQ(analysis->isEngineOutputInput(), index == 2);
    }

    // A device plugged in while the dialog was away is there when it comes back.
    dialog->hide();
    backend->names << QStringLiteral("Headset");
    analysis->openAudioAnalysisSettingsDialog(QPoint(10, 10));
    EXPECT_EQ(analysis->settingsDialog(), dialog) << "made once";
    EXPECT_TRUE(test::spinUntil([&] { return entries().contains(QStringLiteral("Headset")); }));
}

TEST_F(AudioAnalysisDialog, ControlsDriveTheAnalysisAndFollowIt)
{
    dialog->activationSwitch()->setChecked(true);
    EXPECT_TRUE(test::spinUntil([&] { return analysis->isActivated(); }));
    analysis->setActivated(false);
    EXPECT_TRUE(test::spinUntil([&] { return !dialog->activationSwitch()->isChecked(); }));

    // Global gain, then each band's, both ways.
    AudioAnalysisPrivate* p = analysis->privateObject();
    // The order must match dialog->gain(i): 0 is global, 1 low, 2 mid and 3 high.
    const std::vector<std::function<float()>> gains = {
        [&] { return analysis->globalGain(); }, [&] { return p->low()->gain(); }, [&] { return p->mid()->gain(); },
        [&] { return p->high()->gain(); }};
    for (int i = 0; i < 4; ++i) {
        dialog->gain(i)->setValue(2.5);
        EXPECT_TRUE(test::spinUntil([&] { return std::abs(gains[i]() - 2.5f) < 1e-6f; })) << i;
        // The spin box clamps 9.0 to its maximum, so each gain control is left at 4.0.
        dialog->gain(i)->setValue(9.0);
        EXPECT_DOUBLE_EQ(dialog->gain(i)->value(), 4.0) << "the range ends at 4";
    }
    // Both values differ from the 4.0 left by the loop and are checked without waiting, so the
    // dialog must update within the setter's call.
    analysis->setGlobalGain(0.75f);
    EXPECT_NEAR(dialog->gain(0)->value(), 0.75, 1e-6);
    p->low()->setGain(1.25f);
    EXPECT_NEAR(dialog->gain(1)->value(), 1.25, 1e-6);
}

TEST_F(AudioAnalysisDialog, TheSpectrumRunsOnlyWhileTheDialogIsShown)
{
    // SetUp has already shown the dialog, so the spectrum should start without further action.
    EXPECT_TRUE(test::spinUntil([&] { return analysis->isSpectrumAnalysisEnabled(); }));
    dialog->close();
    EXPECT_TRUE(test::spinUntil([&] { return !analysis->isSpectrumAnalysisEnabled(); }));
    analysis->openAudioAnalysisSettingsDialog(QPoint(10, 10));
    EXPECT_TRUE(test::spinUntil([&] { return analysis->isSpectrumAnalysisEnabled(); }));
}

TEST_F(AudioAnalysisDialog, EscapeAndTheCloseButtonCloseItAndStopTheSpectrum)
{
    const std::function<void()> closers[] = {
        [&] { QTest::keyClick(dialog, Qt::Key_Escape); },
        [&] {
            // A failed assertion leaves only this lambda; the loop's own checks still run
            // afterwards.
            ASSERT_NE(dialog->closeButton(), nullptr);
            EXPECT_EQ(dialog->closeButton()->text(), QStringLiteral("Close"));
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        },
    };
    for (const auto& close : closers) {
        analysis->openAudioAnalysisSettingsDialog(QPoint(10, 10));
        // Waiting for the spectrum to run first gives the later check meaning: otherwise it could
        // pass because the spectrum had never started.
        ASSERT_TRUE(test::spinUntil([&] { return dialog->isVisible() && analysis->isSpectrumAnalysisEnabled(); }));
        close();
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->isVisible(); }));
        EXPECT_TRUE(test::spinUntil([&] { return !analysis->isSpectrumAnalysisEnabled(); }));
    }
}

} // namespace
