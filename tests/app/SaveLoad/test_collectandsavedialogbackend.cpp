// The collect dialog in a real QML engine: its label follows the copy file by
// file ("Copying file %1/%2 (%3%)"), an empty collection reads 0%, and its
// Cancel stops the copy.
#include "app/SaveLoad/collectandsavedialogbackend.h"
#include "app/SaveLoad/filecopier.h"
#include "support_assetfixture.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QThread>

using namespace OV2;
using namespace OV2::test;

namespace {

// Takes down every text the label shows.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QQuickItem* label = nullptr;
    QStringList texts;
public slots:
    // Reads the text back from the label, so label must be set before the first change arrives.
    void record() { texts << label->property("text").toString(); }
};

class CollectDialogTest : public AssetFixture
{
protected:
    void SetUp() override
    {
        AssetFixture::SetUp();
        // Must come before the dialog is made, as its view is loaded from a qrc address.
        loadSaveLoadResources();
        dialog = std::make_unique<QmlDialogWithBackend<CollectAndSaveDialogBackend>>(
            QUrl("qrc:/ui_qml/CollectAndSave/CollectAndSaveDialog.qml"), nullptr);
        ASSERT_NE(dialog->backend(), nullptr) << "the view declares its backend";
        label = dialog->view()->rootObject()->findChild<QQuickItem*>("collectLabel", Qt::FindChildrenRecursively);
        ASSERT_NE(label, nullptr);
        // Connected by name because textChanged belongs to the label's own type, which C++ sees
        // here only as a QQuickItem. The slot leaves out the argument.
        QObject::connect(label, SIGNAL(textChanged(QString)), &recorder, SLOT(record()));
        recorder.label = label;
    }

    std::unique_ptr<QmlDialogWithBackend<CollectAndSaveDialogBackend>> dialog;
    QQuickItem* label = nullptr;
    // Declared last and so destroyed first: its connection ends before the dialog and the label
    // go.
    Recorder recorder;
};

} // namespace

TEST_F(CollectDialogTest, TheLabelCountsTheFilesAsTheyAreCopied)
{
    EXPECT_EQ(label->property("text").toString(), "Copying file 0/1 (0%)");
    EXPECT_EQ(dialog->view()->rootObject()->property("title").toString(), "Collect Media Files & Save...");
    for (int i = 1; i <= 4; ++i) {
        const QString path = file(QStringLiteral("media/clip%1.mp4").arg(i), 1000);
        assets.push_back(std::make_unique<FileAsset>(path, VideoAssetKind));
    }
    ASSERT_TRUE(collect(dir.filePath("project/show.ov")));
    // Each text once, in order, from the start to the last file.
    QStringList distinct;
    // Only neighbouring repeats are joined, so a count that went back to an earlier text would
    // still show.
    for (const QString& t : recorder.texts)
        if (distinct.isEmpty() || distinct.last() != t)
            distinct << t;
    const QStringList expected = {"Copying file 0/4 (0%)", "Copying file 1/4 (25%)", "Copying file 2/4 (50%)",
                                  "Copying file 3/4 (75%)", "Copying file 4/4 (100%)"};
    // Texts from before the total was set to 4 may come first and are skipped.
    const int from = distinct.indexOf(expected.first());
    ASSERT_GE(from, 0) << distinct.join('|').toStdString();
    EXPECT_EQ(distinct.mid(from), expected) << distinct.join('|').toStdString();
}

// A total of zero must not turn into a division by zero in the percentage or the progress.
TEST_F(CollectDialogTest, NothingToCopyReadsNoProgress)
{
    ASSERT_TRUE(collect(dir.filePath("project/show.ov")));
    EXPECT_EQ(label->property("text").toString(), "Copying file 0/0 (0%)");
    EXPECT_EQ(dialog->view()->rootObject()->property("progress").toDouble(), 0.0);
}

TEST_F(CollectDialogTest, CancelStopsTheCopyAndAStoppedCollectionReportsIt)
{
    for (int i = 1; i <= 3; ++i)
        assets.push_back(std::make_unique<FileAsset>(
            file(QStringLiteral("media/clip%1.mp4").arg(i), FileCopier::BufferSize * 64), VideoAssetKind));
    // The first file's start holds the worker until the cancel is in.
    std::atomic<bool> cancelled{false};
    // Direct, so the wait runs on the copying thread and holds it; a queued call would block the
    // test's own thread instead.
    QObject::connect(manager->fileCopier(), &FileCopier::fileCopyStarted, manager.get(), [&] {
        OV2::test::waitFor([&] { return cancelled.load(); }, 30000);
    }, Qt::DirectConnection);
    bool finished = false, result = true;
    manager->collectAssets(dir.filePath("project/show.ov"), [&](bool ok) {
        finished = true;
        result = ok;
    });
    ASSERT_TRUE(spinUntil([&] { return manager->isCollecting(); }));
    // The request goes in before the worker is let go, so the copy cannot run to its end first.
    QMetaObject::invokeMethod(dialog->backend(), "cancelCollect");
    cancelled = true;
    // The callback writes to locals of this test, so it has to have run before the test returns.
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_FALSE(result);
    // Neither a finished nor a partial file may stay; a folder that was never made gives an empty
    // list too.
    EXPECT_TRUE(QDir(dir.filePath("project/MediaFiles")).entryList(QDir::Files).isEmpty());
    // Cancelling when nothing runs does nothing.
    manager->abortCollect();
}

#include "test_collectandsavedialogbackend.moc"
