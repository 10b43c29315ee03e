// The shared constants: the static tables QML and native code read, and the
// swatch, folder and screen services of the singleton.
#include "app/sharedconstants.h"
#include "app/controllersfabric.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace OV2;

namespace {

// Exercises one SharedConstants object at a time: its fixed tables, its folder URLs, its saved
// swatches, and the screen and window geometry it reports. The fixture tests build the object
// directly as a member, and that alone makes it the live singleton. The last test leaves the
// fixture out and lets a MainWindow bring the object up through the controllers fabric, then
// follows its geometry signal. The swatch and folder tests write to settings that outlive the
// object, so they clear what they stored.
class SharedConstantsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // gtest runs this once, before the first fixture object exists, so the names are in place
        // before any SharedConstants is built. QSettings made without arguments takes its location
        // from them.
        QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    }
    SharedConstants constants;
};

TEST_F(SharedConstantsTest, BeatLabels)
{
    const char* expected[] = {"1/8 beat", "1/4 beat", "1/2 beat", "1 beat", "2 beats",
                              "4 beats", "8 beats", "16 beats", "32 beats", "64 beats"};
    const QStringList labels = constants.beatDurationsStringList();
    ASSERT_EQ(labels.size(), 10);
    // The size is asserted first because at(i) must not be called past the end of the list.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(labels.at(i), QString::fromLatin1(expected[i])) << i;
    }
    // The two arguments are numerator and denominator, so lengths outside the list get a label
    // too.
    EXPECT_EQ(SharedConstants::beatDurationLabel(3, 16), QStringLiteral("3/16 beat"));
}

TEST_F(SharedConstantsTest, TempoMultipliersKeepIntegersForWholeValues)
{
    const QVariantList list = constants.tempoMultipliers();
    ASSERT_EQ(list.size(), 10);
    // indexOf compares whole maps, so text and value must both match. Numeric variants of
    // different types can still compare equal, which is why the loop below checks the stored type
    // as well.
    const QVariantMap x1{{QStringLiteral("text"), QStringLiteral("x1")}, {QStringLiteral("value"), 1}};
    EXPECT_EQ(list.indexOf(x1), 7);
    // The fractions are powers of two and exact in a double: 1/64 is 0.015625. Whole factors must
    // be stored as int, so x2 is 2 and not 2.0.
    const struct { int index; const char* text; double value; bool integer; } cases[] = {
        {0, "x0", 0, true}, {1, "x1/64", 0.015625, false}, {6, "x1/2", 0.5, false},
        {7, "x1", 1, true}, {8, "x2", 2, true}, {9, "x4", 4, true},
    };
    for (const auto& c : cases) {
        const QVariantMap entry = list.at(c.index).toMap();
        EXPECT_EQ(entry.value(QStringLiteral("text")).toString(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("value")).toDouble(), c.value);
        EXPECT_EQ(entry.value(QStringLiteral("value")).userType() == QMetaType::Int, c.integer) << c.text;
    }
}

TEST_F(SharedConstantsTest, MidiColoursCarryTheirVelocity)
{
    const QList<QVariantMap> colors = constants.midiColors();
    ASSERT_EQ(colors.size(), 128);
    for (int i = 0; i < colors.size(); ++i) {
        // Position and velocity are the same number, which lets the samples below index the list
        // by their value.
        EXPECT_EQ(colors.at(i).value(QStringLiteral("value")).toInt(), i);
        // A missing or unreadable colour converts to an invalid QColor, so this catches a bad row
        // anywhere in the table.
        EXPECT_TRUE(colors.at(i).value(QStringLiteral("color")).value<QColor>().isValid()) << i;
    }
    const struct { int value; const char* color; } samples[] = {
        {0, "#000000"}, {3, "#FFFFFF"}, {41, "#0055FF"}, {81, "#7A00FF"}, {100, "#392B00"}, {127, "#4B1502"}};
    for (const auto& s : samples) {
        EXPECT_EQ(colors.at(s.value).value(QStringLiteral("color")).value<QColor>(), QColor(QLatin1String(s.color))) << s.value;
    }
}

TEST_F(SharedConstantsTest, SequenceColoursAndTheirLedValues)
{
    const QStringList sequence = constants.sequenceColors();
    ASSERT_EQ(sequence.size(), 7);
    // The default is tied to the end of the list: a colour appended after #707070 would break this
    // pair of checks.
    EXPECT_EQ(constants.defaultSequenceColor(), QColor(sequence.last()));
    EXPECT_EQ(constants.defaultSequenceColor(), QColor(QStringLiteral("#707070")));
    const struct { const char* key; int value; } cases[] = {
        {"#7031A1", 81}, {"#0270C1", 41}, {"#00AF52", 122}, {"#FF6600", 60},
        {"#FD0101", 72}, {"#111111", 1}, {"#707070", 2},
        {"#7031a1", -1}, // lower case finds nothing
        {"#123456", -1},
    };
    for (const auto& c : cases) {
        // constFind tells an absent key from a stored zero, which value() would not. Absent keys
        // become -1 here, a number none of the expected LED values uses.
        const auto it = SharedConstants::sequenceColorLedValues.constFind(QString::fromLatin1(c.key));
        EXPECT_EQ(it == SharedConstants::sequenceColorLedValues.constEnd() ? -1 : int(*it), c.value) << c.key;
    }
    // The seven keys found above are distinct, so a size of seven leaves no room for an entry the
    // cases don't cover.
    EXPECT_EQ(SharedConstants::sequenceColorLedValues.size(), sequence.size());
}

TEST_F(SharedConstantsTest, PalettesLfosAndFixedTexts)
{
    // Anchored and upper case only: "#FF58DD" matches, while "#ff58dd" or a colour with an alpha
    // part does not.
    const QRegularExpression hex(QStringLiteral("^#[0-9A-F]{6}$"));
    for (const QStringList& palette : {constants.groupColors(), SharedConstants::groupColorChoicePalette}) {
        ASSERT_EQ(palette.size(), 30);
        for (const QString& color : palette) {
            EXPECT_TRUE(hex.match(color).hasMatch()) << color.toStdString();
        }
    }
    EXPECT_EQ(constants.groupColors().first(), QStringLiteral("#FF58DD"));
    EXPECT_EQ(constants.groupColors().last(), QStringLiteral("#4D4D4D"));

    const QList<QVariantMap> lfos = constants.lfos();
    ASSERT_EQ(lfos.size(), 11);
    // The icon path keeps a %1 where the colour goes, and the reader fills it with arg(). Entry 10
    // below shows the raw form.
    EXPECT_EQ(lfos.at(1).value(QStringLiteral("icon")).toString().arg(QStringLiteral("e6e6e6")),
              QStringLiteral("qrc:/icones/lfos/sine_e6e6e6_38x18.png"));
    EXPECT_EQ(lfos.at(5).value(QStringLiteral("text")).toString(), QStringLiteral("Saw Up"));
    EXPECT_EQ(lfos.at(10).value(QStringLiteral("icon")).toString(), QStringLiteral("qrc:/icones/lfos/high_%1_38x18.png"));

    EXPECT_EQ(constants.projectExtension(), QStringLiteral(".ov"));
    EXPECT_EQ(constants.noTransitionFilename(), QStringLiteral("(none).fs"));
    EXPECT_EQ(constants.deleteShortcut(), QStringLiteral("Ctrl+Backspace"));
}

TEST_F(SharedConstantsTest, FoldersAsUrls)
{
    const QUrl exportFolder = constants.exportFolder();
    EXPECT_TRUE(exportFolder.isLocalFile());
    // "Export/" is appended directly, so documentsFolderPath() has to end with a slash, and the
    // URL has to keep the trailing one.
    EXPECT_EQ(exportFolder.toLocalFile(), documentsFolderPath() + QStringLiteral("Export/"));
    EXPECT_EQ(constants.homeLocation().toLocalFile(), QDir::homePath());

    // A value left in the store would hide the unset case, which must give an empty URL.
    currentSettings().store().remove(QStringLiteral("savedDir"));
    EXPECT_TRUE(constants.savedDir().isEmpty());
    // The store holds a plain path and savedDir() turns it into a file URL.
    currentSettings().store().setValue(QStringLiteral("savedDir"), QStringLiteral("/tmp/projects"));
    EXPECT_EQ(constants.savedDir(), QUrl::fromLocalFile(QStringLiteral("/tmp/projects")));
    // Removed again so that tests running later in this process find no saved folder.
    currentSettings().store().remove(QStringLiteral("savedDir"));
}

TEST_F(SharedConstantsTest, SaveAndRemoveSwatchesEmitOnce)
{
    QSignalSpy spy(&constants, &SharedConstants::savedColorsChanged);
    constants.saveColor(3, QColor(Qt::red));
    EXPECT_EQ(spy.count(), 1);
    QVariantList saved = constants.savedColors();
    // The list has one entry per slot, used or not, so an index is a slot number.
    ASSERT_EQ(saved.size(), Settings::savedColorCount);
    EXPECT_EQ(saved.at(3).value<QColor>(), QColor(Qt::red));

    constants.removeAssignedColor(3);
    EXPECT_EQ(spy.count(), 2);
    // A cleared slot stays in the list as an empty variant, so the slots after it keep their
    // numbers.
    EXPECT_FALSE(constants.savedColors().at(3).isValid());

    // Slots QML may call with any number: out of range changes nothing.
    test::MessageCapture capture;
    // savedColorCount is the first index past the end, and -1 lies just below the start. The count
    // stays at 2 because neither call may emit.
    constants.saveColor(Settings::savedColorCount, QColor(Qt::blue));
    constants.removeAssignedColor(-1);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(capture.contains(QStringLiteral("No saved colour slot")));
}

TEST_F(SharedConstantsTest, AvailableScreenGeometryOfAnItem)
{
    EXPECT_TRUE(constants.getAvailableScreenGeometry(nullptr).isNull());
    // An item that belongs to no window has no screen to ask, and gets the same null rectangle as
    // a null pointer.
    QQuickItem orphan;
    EXPECT_TRUE(constants.getAvailableScreenGeometry(&orphan).isNull());

    QQuickWindow window;
    // Parenting to the content item is enough to put the item in the window, without showing it.
    // It is declared after the window so that it is destroyed first; the other way round, the
    // window's content item would delete a stack object.
    QQuickItem item(window.contentItem());
    ASSERT_NE(window.screen(), nullptr);
    EXPECT_EQ(constants.getAvailableScreenGeometry(&item), window.screen()->availableGeometry());
    // Keeps the comparison above from passing with two null rectangles.
    EXPECT_FALSE(constants.getAvailableScreenGeometry(&item).isNull());
}

TEST_F(SharedConstantsTest, IsTheInitialisedSingletonWithoutAMainWindow)
{
    EXPECT_EQ(SharedConstants::instance(), &constants);
    EXPECT_TRUE(constants.isInitialized());
    EXPECT_TRUE(constants.mainWindowGeometry().isNull());
}

// A plain TEST, because the fixture's own constants member would be a second SharedConstants
// beside the one created with the window.
TEST(SharedConstantsMainWindow, FollowsTheMainWindowOnceItIsInitialised)
{
    // Set again here because the fixture's suite set-up does not run when this test is run alone.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    char program[] = "orvane";
    char* argv[] = {program, nullptr};
    // The window's controllers, its shared constants among them, live in the
    // fabric and go after it.
    struct Fabric
    {
        Fabric() { installControllersFabric(); }
        ~Fabric() { controllersFabricInstance.reset(); }
    } fabric;
    MainWindow window(nullptr, 1, argv);
    ASSERT_TRUE(SharedConstants::exists());
    SharedConstants& constants = *SharedConstants::instance();
    QSignalSpy spy(&constants, &SharedConstants::mainWindowGeometryChanged);

    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.isInitialized(); }));
    EXPECT_EQ(spy.count(), 0) << "moves before the window is initialised emit nothing";

    window.resize(640, 480);
    // Geometry changes arrive through the event loop, possibly with intermediate sizes, so the
    // wait is for the wanted size and not for the first signal. isEmpty() guards last() on an
    // empty spy.
    ASSERT_TRUE(test::spinUntil([&] { return !spy.isEmpty() && spy.last().at(0).toRect().size() == QSize(640, 480); }));
    EXPECT_EQ(spy.last().at(0).toRect(), window.geometry());
    EXPECT_EQ(constants.mainWindowGeometry(), window.geometry());

    // Counted before the move, so that signals from the resize cannot satisfy the wait.
    const int before = spy.count();
    window.move(window.pos() + QPoint(30, 20));
    ASSERT_TRUE(test::spinUntil([&] { return spy.count() > before; }));
    EXPECT_EQ(spy.last().at(0).toRect(), window.geometry());
    window.setForceClose(true);
}

} // namespace
