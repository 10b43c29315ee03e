// Every dialog the main window's menus open comes up in the program's dark
// look and closes with Escape and with a button of its own, as an operator
// without a window manager's title bar has to close it. Its own main: the
// output set-up opens once the render side's completions come back through
// the application object, as in the program.

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/controllersfabric.h"
#include "app/qmlregistration.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/startup.h"
#include "app/support_mainwindowfixture.h"
#include "src/core/base/gldriverpin.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <memory>

using namespace OV2;
using namespace OV2::test;

namespace {

struct MenuDialog
{
    const char* action;
    const char* dialog;
};

void PrintTo(const MenuDialog& entry, std::ostream* out)
{
    *out << entry.action;
}

// The menu entries that open a dialog, and the dialog each opens.
const MenuDialog kMenuDialogs[] = {
    {"actionImageSettings", "OV_BackgroundSettings"},
    {"actionAudioAnalysisSettings", "audioAnalysisSettingsDialog"},
    // The Controls window, on its Art-Net page.
    {"actionArtnetSettings", "BindingsDialog"},
    {"actionOutputSetup", "outputSetupDialog"},
};

QDialog* shownDialog(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->objectName() == QLatin1String(name) && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The mean lightness (0 to 1) of the dialog's painted, opaque pixels.
double lightness(QDialog* dialog)
{
    const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0.0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 250)
                continue;
            sum += c.lightnessF();
            ++count;
        }
    }
    return count ? sum / double(count) : 1.0;
}

bool isCloseText(QString text)
{
    text.remove(QLatin1Char('&'));
    return text == QLatin1String("Close") || text == QLatin1String("Cancel");
}

// Clicks the dialog's Close or Cancel button: a widget button or one of its
// QML view; else the close button of its title bar.
bool clickCloseButton(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible() && isCloseText(button->text())) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    for (QQuickWidget* view : dialog->findChildren<QQuickWidget*>()) {
        if (!view->rootObject())
            continue;
        for (QQuickItem* item : view->rootObject()->findChildren<QQuickItem*>()) {
            if (!item->isVisible() || !item->property("checkable").isValid()
                || !isCloseText(item->property("text").toString()))
                continue;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
            return true;
        }
    }
    for (OV_DialogTitleBar* bar : dialog->findChildren<OV_DialogTitleBar*>()) {
        if (bar->window() == dialog && bar->closeButton() && bar->closeButton()->isVisible()) {
            QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
            return true;
        }
    }
    return false;
}

class MenuDialogs : public MainWindowTest, public ::testing::WithParamInterface<MenuDialog>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        store().setValue("askConfirmationBeforeQuitting", false);
        installControllersFabric();
    }
    void TearDown() override
    {
        if (controllersFabricInstance)
            controllersFabricInstance->destroyControllers();
        controllersFabricInstance.reset();
        MainWindowTest::TearDown();
    }

    QDialog* open(QAction* action)
    {
        action->trigger();
        QDialog* dialog = nullptr;
        spinUntil([&] { return (dialog = shownDialog(GetParam().dialog)) != nullptr; });
        return dialog;
    }
};

} // namespace

TEST_P(MenuDialogs, OpenDarkAndCloseWithEscapeAndTheirButton)
{
    std::unique_ptr<MainWindow> window = makeWindow();
    ASSERT_TRUE(showAndInitialize(*window));
    // The output set-up comes once GL runs.
    ASSERT_TRUE(spinUntil([&] { return OutputSetupBackend::exists(); }));
    auto* action = window->findChild<QAction*>(QLatin1String(GetParam().action));
    ASSERT_NE(action, nullptr);

    QDialog* dialog = open(action);
    ASSERT_NE(dialog, nullptr) << "the entry shows its dialog";
    EXPECT_TRUE(spinUntil([&] { return lightness(dialog) < 0.35; })) << "in the dark look, not the light default";

    // Escape as the keyboard types it: to the window that has the focus.
    ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); })) << "it takes the keyboard";
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); })) << "Escape closes it";

    dialog = open(action);
    ASSERT_NE(dialog, nullptr) << "it opens again";
    ASSERT_TRUE(clickCloseButton(dialog)) << "it has a Close or Cancel button";
    EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); })) << "its button closes it";
    window->close();
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuDialogs, ::testing::ValuesIn(kMenuDialogs),
                         [](const ::testing::TestParamInfo<MenuDialog>& info) {
                             return std::string(info.param.action);
                         });

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}
