// Screens, destinations, presets, the identification closer and the QML
// constants of the output set-up.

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

TEST(OutputScreenLabels, UniqueNamesAndSizeTexts)
{
    const QString label = "XYZ0101 (1920x1080)";
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {}), label);
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {label}), "XYZ0101 (1920x1080) (1)");
    EXPECT_EQ(OutputSetupBackend::makeUniqueName(label, {label, "XYZ0101 (1920x1080) (1)"}), "XYZ0101 (1920x1080) (2)");
    EXPECT_EQ(OutputSetupBackend::makeUniqueName("Wall (1)", {"Wall (1)"}), "Wall (2)");
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1920.0, 1080.0), "1920x1080");
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1920 * 1.5, 1080 * 1.5), "2880x1620");
    EXPECT_EQ(OutputSetupBackend::screenResolutionText(1234567.0, 10.0), "1.23457e+06x10");
}

TEST(OutputDestinations, MapFormAndNoDisplay)
{
    const Destination screen(Destination::normalType, "ACME\\X1\\42", true);
    EXPECT_EQ(Destination::fromVariant(screen.toVariant()), screen);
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
    EXPECT_TRUE(entries.first().second.endsWith(OutputSetupBackend::screenResolutionText(screens.first()) + ")"));
    const QList<QVariantMap> destinations = setup->destinations();
    ASSERT_EQ(destinations.size(), screens.size());
    EXPECT_EQ(destinations.first().value("text").toString(), entries.first().second);
    EXPECT_EQ(Destination::fromVariant(destinations.first().value("value")),
              Destination(Destination::normalType, entries.first().first, true));

    // A destination stored with the screen's label finds the screen.
    Destination byLabel(Destination::normalType, entries.first().second, false);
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
        EXPECT_TRUE(a->width() < b->width() || (a->width() == b->width() && a->height() <= b->height()));
    }
    QScreen* screen = QGuiApplication::primaryScreen();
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
    EXPECT_FALSE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &escape));

    setup->setScreensIdentificatorShowed(true);
    EXPECT_FALSE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &other));
    EXPECT_TRUE(setup->screensIdentificatorShowed());
    EXPECT_TRUE(DisplayIdentificatorCloser::instance()->eventFilter(&window, &escape));
    EXPECT_FALSE(setup->screensIdentificatorShowed());
    window.removeEventFilter(DisplayIdentificatorCloser::instance());
}

TEST(OutputSharedConstantsQml, ReadableFromTheModule)
{
    registerMetaTypes();
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport com.norvik.orvane 1.0\n"
                      "QtObject { property string id: OutputSharedConstants.noDisplayId;"
                      " property int type: OutputSharedConstants.noDisplayDestination.type }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("id").toString(), "(no display)");
    EXPECT_EQ(object->property("type").toInt(), 3);
}
