// Snapshots: a JPEG of the edited sequence at the canvas size with the
// scene's colour (whichever scene was drawn before it), numbered names within one second, one file for requests
// that come while one is made, a request made while group effects are being
// applied taken once they are, and a save that fails told as a failure.
#include "app/exports/snapshotexportcontroller.h"

#include "app/qml/qmldialog.h"
#include "app/exports/exportnames.h"
#include "app/exports/snapshotexporter.h"
#include "app/Groups/groupeffectsapplications.h"
#include "support_exportscenes.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>

using namespace OV2;
using namespace OV2::test;

namespace {

const QColor kOrange(240, 140, 20);

class SnapshotExportTest : public ExportScenes
{
protected:
    void SetUp() override
    {
        registerDialogTypes();
        QSettings().remove(QLatin1String(SnapshotExportController::DontShowAgainKey));
        setExportProjectPathSource([] { return QStringLiteral("/shows/Gala.ov"); });
        startRendering(QSize(320, 180));
        scene = addColourScene(kOrange);
        // Another scene is on the outputs: the snapshot is the edited one's.
        other = addColourScene(Qt::blue);
        gl->setDisplayedScene(other);
        gl->setRenderingEnabled(true);
        controller = std::make_unique<SnapshotExportController>(gl.get(), [this] { return edited; }, nullptr);
        // The exporter makes the file on the render thread and finishes on
        // this one, with the outcome stored.
        SnapshotExporter* exporter = controller->exporter();
        QObject::connect(exporter, &SnapshotExporter::finished, controller.get(), [this, exporter] {
            EXPECT_FALSE(exporter->isWaiting());
            outcomes.push_back({exporter->succeeded(), exporter->path(), exporter->error()});
        });
    }
    struct Outcome
    {
        bool ok;
        QString path;
        QString error;
    };
    void TearDown() override
    {
        if (QFileInfo(exportFolderPath().chopped(1)).isFile())
            QFile::remove(exportFolderPath().chopped(1));
        controller.reset();
        ExportScenes::TearDown();
    }
    // The paths of the next count snapshots.
    QStringList snapshots(int count)
    {
        QStringList paths;
        outcomes.clear();
        for (int i = 0; i < count; ++i) {
            controller->exportSnapshot();
            EXPECT_TRUE(spinUntil([&] { return int(outcomes.size()) == i + 1; }));
            if (int(outcomes.size()) != i + 1)
                break;
            EXPECT_TRUE(outcomes.back().ok) << outcomes.back().error.toStdString();
            paths << outcomes.back().path;
        }
        return paths;
    }
    QObject* item(const char* name) const { return qmlItem(controller->dialog(), name); }

    SceneID scene;
    SceneID other;
    SceneID edited;
    std::unique_ptr<SnapshotExportController> controller;
    std::vector<Outcome> outcomes;
};

TEST_F(SnapshotExportTest, TheEditedSequenceIsSavedAsAJpegAtTheCanvasSize)
{
    // Without an edited sequence nothing happens.
    controller->exportSnapshot();
    gl->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->exporter()->isWaiting());
    EXPECT_FALSE(controller->dialog()->isVisible());

    edited = scene;
    const QStringList paths = snapshots(1);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths.front().startsWith(exportFolderPath() + QStringLiteral("Gala_"))) << paths.front().toStdString();
    EXPECT_TRUE(paths.front().endsWith(QStringLiteral(".jpg")));
    const QImage image(paths.front(), "JPG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 180));
    for (QPoint p : {QPoint(160, 90), QPoint(3, 3), QPoint(316, 176), QPoint(3, 176)}) {
        const QColor c = image.pixelColor(p);
        EXPECT_NEAR(c.red(), kOrange.red(), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(c.green(), kOrange.green(), 12) << p.x() << "," << p.y();
        EXPECT_NEAR(c.blue(), kOrange.blue(), 12) << p.x() << "," << p.y();
    }
    ASSERT_TRUE(spinUntil([&] { return controller->dialog()->isVisible(); }));
    EXPECT_TRUE(item("messageLabel")->property("text").toString().startsWith(QStringLiteral("Done !")));
    QMetaObject::invokeMethod(item("okButton"), "clicked");
    EXPECT_FALSE(controller->dialog()->isVisible());
}

TEST_F(SnapshotExportTest, EachFileHoldsItsOwnScenesPictureWhicheverSceneWasDrawnBefore)
{
    // Every scene draws into one render texture whose images take turns as
    // the picture: a second effect, painting the blue scene green, ends its
    // frame in another image than the orange scene's one effect does, and
    // leaves the blue in the image it read.
    const QColor green(30, 200, 60);
    paintScene(scene, QStringLiteral("green over orange"),
               QStringLiteral("vec4(%1, %2, %3, 1.0)").arg(green.redF()).arg(green.greenF()).arg(green.blueF()));
    for (const auto& [shown, colour] : {std::pair {scene, green}, {other, QColor(Qt::blue)}, {scene, green}}) {
        edited = shown;
        const QStringList paths = snapshots(1);
        ASSERT_EQ(paths.size(), 1);
        const QColor c = QImage(paths.front(), "JPG").pixelColor(160, 90);
        EXPECT_NEAR(c.red(), colour.red(), 12) << "scene " << shown.value();
        EXPECT_NEAR(c.green(), colour.green(), 12) << "scene " << shown.value();
        EXPECT_NEAR(c.blue(), colour.blue(), 12) << "scene " << shown.value();
    }
}

// A sequence that draws nothing is saved as what it shows, black at the
// canvas size, however little its picture holds.
TEST_F(SnapshotExportTest, ASequenceThatDrawsNothingIsSavedBlackAtTheCanvasSize)
{
    std::atomic<quint32> id{0};
    gl->addScene([&](SceneID s) { id = s.value(); });
    ASSERT_TRUE(spinUntil([&] { return id.load() != 0; }));
    std::atomic<quint32> group{0};
    gl->addRenderGroup([&](RenderGroupID g) { group = g.value(); }, SceneID(id.load()));
    ASSERT_TRUE(spinUntil([&] { return group.load() != 0; }));
    edited = SceneID(id.load());
    const QStringList paths = snapshots(1);
    ASSERT_EQ(paths.size(), 1);
    const QImage image(paths.front(), "JPG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 180));
    for (QPoint p : {QPoint(160, 90), QPoint(3, 3), QPoint(316, 176)}) {
        const QColor c = image.pixelColor(p);
        EXPECT_LE(std::max({c.red(), c.green(), c.blue()}), 8) << p.x() << "," << p.y();
    }
}

TEST_F(SnapshotExportTest, SnapshotsOfOneSecondAreNumberedAndAWaitingOneIsNotRepeated)
{
    edited = scene;
    // Two snapshots of the same second: the second one is numbered.
    const QDateTime second(QDate(2024, 3, 5), QTime(9, 5, 3));
    setExportClock([second] { return second; });
    const QStringList paths = snapshots(2);
    setExportClock({});
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(QFileInfo(paths[0]).fileName(), QStringLiteral("Gala_2024-03-05_09-05-03.jpg"));
    EXPECT_EQ(QFileInfo(paths[1]).fileName(), QStringLiteral("Gala_2024-03-05_09-05-03 (1).jpg"));

    // A request while one is being made adds nothing.
    QDir(exportFolderPath()).removeRecursively();
    outcomes.clear();
    controller->exportSnapshot();
    controller->exportSnapshot();
    controller->exportSnapshot();
    ASSERT_TRUE(spinUntil([&] { return !outcomes.empty(); }));
    gl->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(QDir(exportFolderPath()).entryList(QDir::Files).size(), 1);
}

TEST_F(SnapshotExportTest, ASnapshotAskedWhileGroupEffectsAreAppliedIsTakenOnceTheyAre)
{
    edited = scene;
    using Applications = GroupEffectsApplications;
    ASSERT_EQ(Applications::underWay(), 0);
    {
        // A completion dropped uncalled ends its application too.
        const std::function<void(bool)> dropped = Applications::countedUntilDone({});
        EXPECT_EQ(Applications::underWay(), 1);
    }
    EXPECT_EQ(Applications::underWay(), 0);

    // As a preset menu does: a preview's completion queues the entry the
    // user chose, which starts an application of its own.
    std::function<void(bool)> chosen;
    std::function<void(bool)> preview = Applications::countedUntilDone([&](bool) {
        QMetaObject::invokeMethod(
            qApp, [&] { chosen = Applications::countedUntilDone({}); }, Qt::QueuedConnection);
    });
    controller->exportSnapshot();
    preview(true);
    ASSERT_TRUE(spinUntil([&] { return bool(chosen); }));
    // What the request had sent the render thread would be done by now.
    gl->waitForPendingTasks();
    QCoreApplication::processEvents();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(controller->exporter()->isWaiting());

    // What the chosen entry draws is in the file.
    const QColor green(30, 200, 60);
    paintScene(scene, QStringLiteral("chosen"),
               QStringLiteral("vec4(%1, %2, %3, 1.0)").arg(green.redF()).arg(green.greenF()).arg(green.blueF()));
    chosen(true);
    ASSERT_TRUE(spinUntil([&] { return !outcomes.empty(); }));
    ASSERT_TRUE(outcomes.front().ok) << outcomes.front().error.toStdString();
    const QColor c = QImage(outcomes.front().path, "JPG").pixelColor(160, 90);
    EXPECT_NEAR(c.red(), green.red(), 12);
    EXPECT_NEAR(c.green(), green.green(), 12);
    EXPECT_NEAR(c.blue(), green.blue(), 12);
    EXPECT_EQ(Applications::underWay(), 0);
}

TEST_F(SnapshotExportTest, AFailedSaveIsToldEvenWhenTheDialogIsSwitchedOff)
{
    edited = scene;
    // Switched off: a written snapshot shows nothing.
    QMetaObject::invokeMethod(controller->backend(), "toggleDontShowThisDialogAgain", Q_ARG(bool, true));
    EXPECT_TRUE(QSettings().value(QLatin1String(SnapshotExportController::DontShowAgainKey)).toBool());
    ASSERT_EQ(snapshots(1).size(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->dialog()->isVisible());

    // The export folder cannot be made: a file has its name.
    const QString folder = exportFolderPath().chopped(1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeAll(folder, QByteArray("not a folder"));
    outcomes.clear();
    controller->exportSnapshot();
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 1; }));
    EXPECT_FALSE(outcomes.front().ok);
    EXPECT_FALSE(outcomes.front().error.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return controller->dialog()->isVisible(); }));
    const QString message = item("messageLabel")->property("text").toString();
    EXPECT_FALSE(message.contains(QStringLiteral("Done")));
    EXPECT_TRUE(message.contains(QStringLiteral("could not be saved"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo(outcomes.front().path).isFile());
}

} // namespace
