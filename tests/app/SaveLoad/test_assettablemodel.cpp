// "Media Loading Error": the table of missing files under Qt's model tester,
// and its QML view in a real engine: a row's "Locate..." opens the file
// dialog filtered to the row's kind, and the located row turns relocated.
#include "app/Interface/qmlfiledialog.h"
#include "app/SaveLoad/assettablemodel.h"
#include "support_assetfixture.h"
#include "support/realclick.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace OV2;
using namespace OV2::test;

namespace {

// Checks the table of missing files alone under Qt's model tester, then inside the dialog with its
// QML view. In the second test the controller's missing files fill the model, the view draws a
// cell for each row, and a click on a row's button opens a file dialog. The chosen file goes back
// through the manager to the controller's factory, and the model marks the row, which changes the
// cell's colour, button and icon. The view builds its items late, so items are waited for before
// they are clicked.
class AssetTableModelTest : public AssetFixture
{
protected:
    // Builds the table a controller would hand over, keyed by path and with the path repeated in
    // the entry. emplace keeps the first entry, so a path given twice yields one row.
    static AssetController::MissingTable table(std::initializer_list<std::pair<QString, AssetKind>> entries)
    {
        AssetController::MissingTable t;
        for (const auto& [path, kind] : entries)
            t.emplace(path, MissingAsset{kind, path});
        return t;
    }

    // The views' delegates have their table as visual parent only: the
    // search follows the item tree.
    static QQuickItem* item(QQuickItem* root, const QString& name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = item(child, name))
                return found;
        return nullptr;
    }

    // Clicks the item: a real click on the X server where xdotool is there.
    static void click(QQuickWidget* view, QQuickItem* target) { ASSERT_TRUE(test::clickItemNow(view, target)); }
};

// The signal counts matter as much as the contents: views follow a model by its row signals, and
// the tester stops the test as soon as signals and row counts disagree.
TEST_F(AssetTableModelTest, RowsRolesAndHeadersUnderTheModelTester)
{
    AssetTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    model.setMissingAssets(table({{"/old/clip #1?.mp4", VideoAssetKind}, {"/old/IMG.JPG", ImageAssetKind}}));
    // The model was empty, so there are no rows to remove and no removal may be announced; both
    // rows arrive in a single insertion.
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    // Rows by path: "/old/IMG.JPG" sorts before "/old/clip...".
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "IMG.JPG");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "/old/IMG.JPG");
    EXPECT_EQ(model.data(model.index(0, 0), AssetTableModel::ExtensionsRole).toString(),
              "*.jpeg *.jpg *.png *.tif *.tiff");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "clip #1?.mp4") << "'#' and '?' are part of a file name";
    // The row has not been located yet, so it has no flag and no decoration.
    EXPECT_FALSE(model.data(model.index(1, 0), AssetTableModel::RelocatedRole).toBool());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "File");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Path");
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "");
    EXPECT_EQ(model.roleNames().value(AssetTableModel::RelocatedRole), "relocated");
    EXPECT_EQ(model.roleNames().value(AssetTableModel::ExtensionsRole), "extensions");

    // The next load replaces the rows: one removal, then one insertion.
    model.setMissingAssets(table({{"/x/song.wav", AudioAssetKind}}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(model.rowCount(), 1);
    model.setMissingAssets({});
    EXPECT_EQ(model.rowCount(), 0);
    // Emptying the table announces the removal but no insertion, since there is nothing to insert.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(inserted.count(), 2);

    // A row index outside the rows does nothing.
    model.replaceAsset(0, QUrl::fromLocalFile("/x/y.wav"));
    model.replaceAsset(-1, QUrl::fromLocalFile("/x/y.wav"));
    EXPECT_EQ(model.rowCount(), 0);
}

// Walks through the whole path of one located file while a second missing file stays untouched
// beside it. The order is fixed: the requests fill the controller, the model takes its table, and
// only then is the dialog shown and clicked.
TEST_F(AssetTableModelTest, LocatingARowInTheDialogRelocatesItsFileAndTurnsTheRowRelocated)
{
    const QString gone = dir.filePath("camera/IMG.JPG");
    const QString clip = dir.filePath("old/clip.mp4");
    AssetController controller;
    auto imageFactory = std::make_shared<RecordingFactory>(ImageAssetKind);
    auto clipFactory = std::make_shared<RecordingFactory>(VideoAssetKind);
    controller.createAssetFromFile(gone, imageFactory, {});
    controller.createAssetFromFile(clip, clipFactory, {});
    const QString found = file("card/IMG.JPG", 64);
    // A file of another kind in the same folder, so that the row's filter has something to hide.
    file("card/notes.txt", 10);

    AssetDialog* dialog = assetDialog();
    ASSERT_NE(dialog, nullptr);
    AssetTableModel* model = dialog->backend();
    ASSERT_NE(model, nullptr) << "the view declares its model";
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // No project is loaded in this test, so the rows are handed over directly.
    model->setMissingAssets(controller.missingAssets());
    // Sets the folder the file dialog starts in; nobody has requested this path, so no row
    // changes.
    manager->relocateAsset("/nowhere/start.png", dir.filePath("card/start.png"), {});
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));

    QQuickItem* root = dialog->view()->rootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("title").toString(), "Media Loading Error");
    EXPECT_EQ(int(root->width()), 830);
    EXPECT_EQ(int(root->height()), 364);
    // Row 0 is the picture (paths sort "camera" before "old").
    QQuickItem* cell = nullptr;
    // The view makes its cells some time after it is shown. The two numbers in the name are row
    // and column, so this is the path cell of row 0.
    ASSERT_TRUE(spinUntil([&] { return (cell = item(root, "assetCell_0_1")) != nullptr; }));
    QQuickItem* otherCell = item(root, "assetCell_1_1");
    ASSERT_NE(otherCell, nullptr);
    EXPECT_EQ(cell->property("color").value<QColor>(), QColor("#343434"));
    // Looked up below the cell, because each row has a button of the same name.
    QQuickItem* locate = item(cell, "locateButton");
    ASSERT_NE(locate, nullptr);
    EXPECT_TRUE(locate->isVisible());

    click(dialog->view(), locate);
    auto* loader = root->findChild<QmlFileDialog*>("locateDialog", Qt::FindChildrenRecursively);
    ASSERT_NE(loader, nullptr);
    // The loader has no dialog until it is opened, so both the pointer and its visibility are
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return loader->dialog() && loader->dialog()->isVisible(); }));
    QFileDialog* fileDialog = loader->dialog();
    EXPECT_EQ(fileDialog->windowTitle(), "Locate IMG.JPG");
    EXPECT_EQ(fileDialog->nameFilters(), QStringList{"*.jpeg *.jpg *.png *.tif *.tiff"});
    EXPECT_EQ(QDir(fileDialog->directory()).absolutePath(), dir.filePath("card")) << "the last relocation's folder";
    // The camera's upper-case name shows under the row's filter; a file of
    // another kind does not.
    auto* list = fileDialog->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(list, nullptr);
    // Reads the names below the list's root index, which is the folder shown, as the view offers
    // them after filtering.
    const auto shown = [list] {
        QStringList names;
        const QModelIndex parent = list->rootIndex();
        for (int i = 0; i < list->model()->rowCount(parent); ++i)
            names << list->model()->index(i, 0, parent).data().toString();
        return names;
    };
    // Qt's dialog reads a folder in the background, so the list fills a little after the dialog
    // appears. Once the picture is listed, the absence of the text file means something.
    ASSERT_TRUE(spinUntil([&] { return shown().contains("IMG.JPG"); })) << shown().join(',').toStdString();
    EXPECT_FALSE(shown().contains("notes.txt"));
    // The operator types the name and confirms.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // Typed keys go to the X server, which needs both the tool and the xcb platform. Elsewhere the
    // file is selected through the dialog's own functions.
    if (!xdotool.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The tool sends its keys to whichever window has the focus, so the dialog must be active
        // before any are sent.
        fileDialog->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return fileDialog->isActiveWindow(); }));
        ASSERT_EQ(QProcess::execute(xdotool, {"type", "--delay", "30", "IMG.JPG"}), 0);
        ASSERT_EQ(QProcess::execute(xdotool, {"key", "Return"}), 0);
    } else {
        fileDialog->selectFile(found);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(fileDialog)->accept();
    }

    ASSERT_TRUE(spinUntil([&] { return cell->property("isRelocated").toBool(); }));
    EXPECT_EQ(imageFactory->created, QStringList{found});
    EXPECT_TRUE(clipFactory->created.isEmpty());
    EXPECT_EQ(cell->property("color").value<QColor>(), QColor("#505050"));
    // The same button item as before the click: the cell is updated in place and not built anew.
    EXPECT_FALSE(locate->isVisible());
    QQuickItem* icon = item(cell, "relocatedIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // In QML an Image whose status is 1 is ready, so the icon's file was found and read.
    EXPECT_EQ(icon->property("status").toInt(), 1) << "the icon loads";
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), found);
    EXPECT_TRUE(model->data(model->index(0, 0), AssetTableModel::RelocatedRole).toBool());
    // The other row is as it was.
    EXPECT_EQ(otherCell->property("color").value<QColor>(), QColor("#343434"));
    EXPECT_TRUE(item(otherCell, "locateButton")->isVisible());
    // The located path has left the controller's missing table and the other one is still there.
    EXPECT_TRUE(controller.missingAssets().count(clip) == 1 && controller.missingAssets().count(gone) == 0);

    // "Ok" closes the dialog.
    ASSERT_TRUE(spinUntil([&] { return loader->dialog() == nullptr; }));
    dialog->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    click(dialog->view(), item(root, "okButton"));
    ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
}

} // namespace
