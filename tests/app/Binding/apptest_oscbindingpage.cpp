// The bindings dialog's OSC page as the main window starts it: the stored
// settings (OSC on, an incoming port) reach the OSC manager through several
// of the page's handlers; when another program holds that port, the
// operator is told once, in one "OSC Error" box, not once per handler.

#include "app/support_mainwindowfixture.h"
#include "app/usermessages.h"
#include "support/freeport.h"
#include "support/maprenderside.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <vector>

using namespace OV2;
using namespace OV2::test;

namespace {

TEST_F(MainWindowTest, AStoredIncomingPortAnotherProgramHoldsIsReportedOnceAtStartUp)
{
    store().setValue("askConfirmationBeforeQuitting", false);
    const HeldOscPort port;
    ASSERT_TRUE(port.ok);
    const quint16 held = port.held;
    const quint16 free = port.free;

    struct Case
    {
        const char* what;
        quint16 port;
        bool enabled;
        size_t boxes;
    };
    const Case cases[] = {
        {"on at the held port", held, true, 1},
        {"on at a free port", free, true, 0},
        {"off at the held port", held, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().setValue("osc/enabled", c.enabled);
        // Both ports away from the fields' start, so that each has its
        // handler run.
        store().setValue("osc/inputPort", c.port);
        store().setValue("osc/outputPort", c.port + 1);
        std::vector<DialogChoiceParameters> oscErrors;
        setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
            if (box.title == QStringLiteral("OSC Error"))
                oscErrors.push_back(box);
            return false;
        });
        auto window = makeWindow();
        ASSERT_TRUE(showAndInitialize(*window));
        // The handlers' requests went to the render side before the window
        // was up; once it has answered all of them, every report is in.
        ASSERT_TRUE(settleRenderSide(*window->glManager()));
        ASSERT_TRUE(settleRenderSide(*window->glManager()));
        ASSERT_EQ(oscErrors.size(), c.boxes);
        if (c.boxes != 0) {
            EXPECT_TRUE(oscErrors[0].text.startsWith(
                QStringLiteral("OSC messages cannot be received on port %1.\nError: ").arg(c.port)))
                << oscErrors[0].text.toStdString();
        }
        setDialogChoiceInterceptor({});
        EXPECT_TRUE(closeWindow(window));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return OV2::test::runWithApplication(argc, argv);
}
