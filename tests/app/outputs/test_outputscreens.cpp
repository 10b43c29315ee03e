// Screens, destinations, presets, the screens' identification labels and
// their closer, and the QML constants of the output set-up.

#include "support_outputsetupfixture.h"

#include "app/outputs/displayidentificatorcloser.h"
#include "app/outputs/outputsharedconstants.h"
#include "app/outputs/screenresolution.h"
#include "app/qmlregistration.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QWidget>

using namespace OV2;
using namespace OV2::test;

// A free label comes back untouched. A taken one gets " (n)" with the first number not in the
// list, and a label that already ends in such a number counts on from it, so "Wall (1)" becomes
// "Wall (2)" and not "Wall (1) (1)". The size in parentheses is no such number, so it stays and
// the suffix follows it.
TEST(OutputScreenLabels, UniqueNamesAndSizeTexts)
{
    const QString label = "XYZ0101 (1920x1080)";
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {}), label);
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {label}), "XYZ0101 (1920x1080) (1)");
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {label, "XYZ0101 (1920x1080) (1)"}), "XYZ0101 (1920x1080) (2)");
    EXPECT_EQ(OutputSetupBackend::makeUniqueName("Wall (1)", {"Wall (1)"}), "Wall (2)");
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1920.0, 1080.0), "1920x1080");
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1920 * 1.5, 1080 * 1.5), "2880x1620");
    // Sizes are written from doubles with six significant digits, so whole numbers up to 999999
    // read normally and 1234567 turns into 1.23457e+06.
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1234567.0, 10.0), "1.23457e+06x10");
}

TEST(OutputDestinations, MapFormAndNoDisplay)
{
    const Destination screen(Destination::normalType, "ACME\\X1\\42", true);
    EXPECT_EQ(Destination::fromVariant(screen.toVariant()), screen);
    // The map lacks one of the three fields. It is not filled up with a default: the whole
    // destination falls back to noDisplay(), just as a variant that holds no map does.
    QVariantMap partial;
    partial.insert("type", 0);
    partial.insert("id", "ACME\\X1\\42");
    EXPECT_EQ(Destination::fromVariant(partial), Destination::noDisplay());
    EXPECT_EQ(Destination::fromVariant(QVariant("nonsense")), Destination::noDisplay());
    EXPECT_EQ(Destination::noDisplay(), Destination(3, "(no display)", true));
}

TEST_F(OutputSetupTest, TheScreensQtReportsAreDestinations)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    const auto entries = setup->screenEntries();
    ASSERT_EQ(entries.size(), screens.size());
    // Each entry pairs the screen's id with its label, and the label ends with the resolution in
    // parentheses.
    EXPECT_TRUE(entries.first().second.endsWith(OutputSetupBackend::screenResolutionText(screens.first()) + ")"));
    const QList<QVariantMap> destinations = setup->destinations();
    ASSERT_EQ(destinations.size(), screens.size());
    EXPECT_EQ(destinations.first().value("text").toString(), entries.first().second);
    EXPECT_EQ(Destination::fromVariant(destinations.first().value("value")),
              Destination(Destination::normalType, entries.first().first, true));

    // A destination stored with the screen's label finds the screen.
    Destination byLabel(Destination::normalType, entries.first().second, false);
    // The destination is changed in place: its id, given as the label, is replaced by the screen's
    // real id, so later comparisons by id work.
    EXPECT_TRUE(setup->updateDestinationAvailability(byLabel));
    EXPECT_EQ(byLabel.id, entries.first().first);
}

TEST_F(OutputSetupTest, PresetsAreSortedAndNameTheScreens)
{
    const QVariantList list = setup->resolutions();
    ASSERT_GE(list.size(), 12);
    for (int k = 1; k < list.size(); ++k) {
        auto* a = list.at(k - 1).value<ScreenResolution*>();
        auto* b = list.at(k).value<ScreenResolution*>();
        // Width decides first and height only breaks ties. Equal sizes may stand next to each
        // other, so the order is not strict.
        EXPECT_TRUE(a->width() < b->width() || (a->width() == b->width() && a->height() <= b->height()));
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    // Qt gives the geometry in device-independent pixels, while the presets hold physical ones. A
    // 1280x720 geometry at a ratio of 1.5 has to be looked up as 1920x1080.
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    bool found = false;
    for (const QVariant& v : list) {
        auto* r = v.value<ScreenResolution*>();
        if (int(r->width()) == size.width() && int(r->height()) == size.height()) {
            found = true;
            EXPECT_TRUE(r->description().endsWith(
                "(" + setup->destinationLabelWithoutResolution(
                          Destination(Destination::normalType, setup->screenEntries().first().first, true))
                + ")"))
                << r->description().toStdString();
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(OutputSetupTest, EscapeHidesTheIdentificationOnly)
{
    QWidget window;
    window.installEventFilter(DisplayIdentificatorCloser::instance());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The filter is called directly, so neither focus nor an event loop is needed. False lets Qt
    // go on delivering the event: while no labels are shown, Escape keeps its usual meaning for
    // the window.
    EXPECT_FALSE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &escape));

    setup->setScreensIdentificatorShowed(true);
    EXPECT_FALSE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &other));
    EXPECT_TRUE(setup->screensIdentificatorShowed());
    // True swallows the key, so the Escape that hides the labels does not also reach the window
    // and act there.
    EXPECT_TRUE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &escape));
    EXPECT_FALSE(setup->screensIdentificatorShowed());
    window.removeEventFilter(DisplayIdentificatorCloser::instance());
}

TEST_F(OutputSetupTest, EachScreenGetsOneLabelFromTheMakerAndNoneWithoutOne)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    // Assigning the new set-up straight away would construct it before the old one is destroyed,
    // and for a moment both would work on the same fake.
    setup.reset();
    {
        // The messages come from the constructor, so the capture has to exist before it runs.
        MessageCapture capture;
        setup = std::make_unique<OutputSetupBackend>(&fake, 16384);
        EXPECT_EQ(capture.count(QStringLiteral("No identification label for the screen")), screens.size());
    }
    setup.reset();

    // The count of living labels is shared with the test, so it can still be read after the set-up
    // has deleted the labels.
    struct Label : OutputSetupBackend::Identificator
    {
        Label(std::shared_ptr<int> alive, QScreen* screen, QString text)
            : alive(std::move(alive)), screen(screen), text(std::move(text))
        {
            // The parameter hides the member of the same name and has been moved from by now;
            // without this-> the code would dereference an empty pointer.
            ++*this->alive;
        }
        ~Label() override { --*alive; }
        void setText(const QString& newText) override { text = newText; }
        void reposition() override { ++repositions; }
        std::shared_ptr<int> alive;
        QScreen* screen;
        QString text;
        int repositions = 0;
    };
    auto alive = std::make_shared<int>(0);
    // These pointers only observe. The hook gives the labels away to the set-up, so they may be
    // used until the reset below and not after it.
    std::vector<Label*> labels;
    OutputSetupBackend::Hooks hooks;
    hooks.isGLInitialized = [] { return true; };
    hooks.setRenderingResolution = [](int, int) {};
    hooks.makeIdentificator = [&](QScreen* screen, const QString& text, OutputSetupBackend* forSetup) {
        EXPECT_NE(forSetup, nullptr);
        auto label = std::make_unique<Label>(alive, screen, text);
        labels.push_back(label.get());
        return label;
    };
    setup = std::make_unique<OutputSetupBackend>(&fake, 16384, hooks);
    const auto entries = setup->screenEntries();
    ASSERT_EQ(labels.size(), size_t(screens.size()));
    EXPECT_EQ(*alive, screens.size());
    for (int i = 0; i < screens.size(); ++i) {
        EXPECT_EQ(labels[size_t(i)]->screen, screens[i]);
        EXPECT_EQ(labels[size_t(i)]->text, entries[i].second);
        EXPECT_GT(labels[size_t(i)]->repositions, 0) << "placed on its screen";
    }
    setup.reset();
    EXPECT_EQ(*alive, 0) << "the labels go with the set-up";
}

TEST(OutputSharedConstantsQml, ReadableFromTheModule)
{
    // The types must be registered before setData compiles the text, or its import of the module
    // cannot be resolved.
    registerMetaTypes();
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport com.norvik.orvane 1.0\n"
                      "QtObject { property string id: OutputSharedConstants.noDisplayId;"
                      " property int type: OutputSharedConstants.noDisplayDestination.type }",
                      QUrl());
    // create() returns null when the text did not compile and otherwise leaves the object to the
    // caller. Declared after the engine, the object is destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("id").toString(), "(no display)");
    EXPECT_EQ(object->property("type").toInt(), 3);
}
