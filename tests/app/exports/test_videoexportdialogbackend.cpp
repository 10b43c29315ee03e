// The video export dialog's backend and the controller's status rules: a
// value is stored and told only when it changes (a NaN never replaces it);
// the first progress record turns Started into Running and later ones leave
// the status alone; an ending after an abort stays Aborted.
#include "app/exports/videoexportdialogbackend.h"

#include "app/qml/qmldialog.h"
#include "app/exports/videoexportcontroller.h"
#include "support_exportscenes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OV2;

namespace {

TEST(VideoExportDialogBackend, ValuesAreToldOnlyWhenTheyChange)
{
    VideoExportDialogBackend b;
    EXPECT_EQ(b.numberOfSequencesToExport(), -1);
    EXPECT_EQ(b.sequenceIndex(), -1);
    EXPECT_EQ(b.status(), SharedConstants::Stopped);
    EXPECT_FALSE(b.videoExportAllowed());
    QSignalSpy number(&b, &VideoExportDialogBackend::numberOfSequencesToExportChanged);
    QSignalSpy index(&b, &VideoExportDialogBackend::sequenceIndexChanged);
    QSignalSpy current(&b, &VideoExportDialogBackend::currentSequenceProgressChanged);
    QSignalSpy progress(&b, &VideoExportDialogBackend::progressChanged);
    QSignalSpy status(&b, &VideoExportDialogBackend::statusChanged);
    for (int i = 0; i < 2; ++i) {
        b.setNumberOfSequencesToExport(3);
        b.setSequenceIndex(0);
        b.setEditedSequenceProgress(0.5f);
        b.setProgress(0.25f);
        b.setStatus(SharedConstants::Running);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    b.setEditedSequenceProgress(nan);
    b.setProgress(nan);
    EXPECT_EQ(number.count(), 1);
    EXPECT_EQ(number.at(0).at(0).toInt(), 3);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(status.count(), 1);
    EXPECT_FLOAT_EQ(b.currentSequenceProgress(), 0.5f);
    EXPECT_FLOAT_EQ(b.progress(), 0.25f);
}

class VideoExportStatusTest : public test::ExportScenes
{
protected:
    void SetUp() override
    {
        registerDialogTypes();
        controller = std::make_unique<VideoExportController>(nullptr, VideoExporter::Services(), nullptr);
        b = controller->backend();
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override
    {
        controller.reset();
        ExportScenes::TearDown();
    }
    void progress(int index, double done)
    {
        VideoExportProgress p;
        p.numberOfSequencesToExport = 2;
        p.sequenceIndex = index;
        p.progress = done;
        p.currentSequenceProgress = done;
        ASSERT_TRUE(QMetaObject::invokeMethod(controller.get(), "onProgressChanged", Q_ARG(OV2::VideoExportProgress, p)));
    }
    void call(const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(controller.get(), slot)); }

    std::unique_ptr<VideoExportController> controller;
    VideoExportDialogBackend* b = nullptr;
};

TEST_F(VideoExportStatusTest, OnlyTheFirstProgressMovesTheStatus)
{
    controller->openVideoExportDialog();
    progress(1, 0.1);
    // Not started: the numbers move, the status stays.
    EXPECT_EQ(b->status(), SharedConstants::Stopped);
    EXPECT_EQ(b->sequenceIndex(), 1);
    b->setStatus(SharedConstants::Started);
    progress(1, 0.2);
    EXPECT_EQ(b->status(), SharedConstants::Running);
    call("onFinalizing");
    progress(2, 0.9);
    EXPECT_EQ(b->status(), SharedConstants::Finalizing);
    EXPECT_EQ(b->sequenceIndex(), 2);
    call("onExportAborted");
    progress(2, 1.0);
    EXPECT_EQ(b->status(), SharedConstants::Aborted);
    // A success told after the abort does not hide it.
    call("onExportSucceeded");
    EXPECT_EQ(b->status(), SharedConstants::Aborted);
    EXPECT_TRUE(controller->dialog()->isClosable());
    // The next opening starts over.
    controller->openVideoExportDialog();
    EXPECT_EQ(b->status(), SharedConstants::Stopped);
}

} // namespace
