// A protocol the program does not have, declared as a new protocol with one
// device setting and monitoring is: its row (with its monitor row), its
// settings record with its stored key (name, default, range), its page row
// naming its settings dialog, and the dialog with its menu item and its
// start-up. The walks the program's start-up, Controllers menu and
// controller monitor make over the protocol list apply its stored setting,
// offer its dialog, and record and describe what its manager receives.

#include "app/controllermonitor.h"
#include "app/controllersettingsdialogs.h"
#include "app/settings.h"

#include "support/glmanagerfixture.h"
#include "support/testsupport.h"
#include "support_storedkeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

using namespace OV2;

namespace dialbox {

// A dial box: each dial sends its position; one device setting, the
// sensitivity, stored under "dial/sensitivity" with its default and range
// beside the record that reads it.
struct Dial
{
    int dial = -1;
};

struct DialSettings
{
    // The stored name, the default of 3 and the range from 1 to 10 stand together here, so
    // reading, the default below and the tests share one source.
    static inline const Settings::ControllerKey sensitivityKey{"dial/sensitivity", 3, {1, 10}};

    int sensitivity = sensitivityKey.defaultValue.toInt();

    // The number read through the key already has the default and the range applied: a stored 40
    // comes back as 10, and text that is no number as 3.
    static DialSettings read(const Settings& settings) { return {settings.number(sensitivityKey)}; }
};

// The dial box's manager, made on the render thread on first use.
class DialManager
{
public:
    // The static is made by the first caller. The fixture's SetUp makes that call through
    // onRender, which keeps the construction on the render thread.
    static DialManager& instance()
    {
        static DialManager manager;
        return manager;
    }
    void setSensitivity(int value) { m_sensitivity = value; }
    int sensitivity() const { return m_sensitivity; }
    // The observer has no lock, so it must be set and called on the render thread alone. The
    // sensitivity is atomic because the tests read it from their own thread.
    void setObserver(std::function<void(const ControllerMessage&)> observer) { m_observer = std::move(observer); }
    // A dial moved (render thread).
    void receive(int dial, int position)
    {
        // Without an observer the message is dropped, which is the state the fixture leaves
        // between tests.
        if (!m_observer)
            return;
        ControllerMessage message;
        message.control = dial;
        message.value = float(position);
        m_observer(message);
    }

private:
    // -1 lies outside the range from 1 to 10, so it can't be confused with a sensitivity that
    // start-up has applied.
    std::atomic<int> m_sensitivity{-1};
    std::function<void(const ControllerMessage&)> m_observer;
};

class DialSettingsDialog : public QDialog
{
public:
    // The names are static so that the menu item can be made before any dialog exists: the item's
    // text, the item's object name and the dialog's object name.
    static constexpr ControllerSettingsNames names = {"Dial Settings...", "actionDialSettings",
                                                      "dialSettingsDialog"};
    static void startUp(GLManager& manager)
    {
        // The setting is read on the calling thread, and only the number travels to the render
        // thread, so the settings are not touched from there.
        const int sensitivity = DialSettings::read(currentSettings()).sensitivity;
        manager.post([sensitivity] { DialManager::instance().setSensitivity(sensitivity); }, false);
    }
    DialSettingsDialog(GLManager*, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QLatin1String(names.dialogName));
    }
    // Counts the calls only, which lets the menu test tell a dialog shown again from a new one.
    void load() { ++loads; }
    int loads = 0;
};

} // namespace dialbox

using dialbox::Dial;

// A specialization has to be declared before its first use, so both rows stand ahead of the
// protocol list and the tests that walk it.
template<>
struct OV2::ProtocolRow<Dial>
{
    static constexpr LearnProtocol protocol = LearnProtocol(5);
    // The place is the number under which the monitor keeps this protocol's messages, and the name
    // is what protocolName returns for it.
    static constexpr ControllerMonitorRow monitor = {5, "Dials"};
    static QString describeMessage(const ControllerMessage& message)
    {
        // The message carries the position as a float. The cast shows it as a whole number, so
        // dial 1 at 64.0 reads "Dial 1 at 64".
        return QStringLiteral("Dial %1 at %2").arg(message.control).arg(int(message.value));
    }
    // Runs wherever observeProtocols is called, so that call must be made on the render thread,
    // where the manager uses the observer.
    static void observeMessages(std::function<void(const ControllerMessage&)> observer)
    {
        dialbox::DialManager::instance().setObserver(std::move(observer));
    }
};

// Through this type the start-up walk finds startUp, and the menu walk finds the names and the
// dialog to make.
template<>
struct OV2::BindingPageRow<Dial>
{
    using SettingsDialog = dialbox::DialSettingsDialog;
};

namespace dialbox {

using Dials = ProtocolList<Dial>;
// The value is cast from the row's place, so the monitor can be asked about a protocol that is not
// in the program's own list.
constexpr auto dialPlace = ControllerMonitor::Protocol(ProtocolRow<Dial>::monitor.place);

class ControllerSettingsDialogsTest : public test::GLManagerTest
{
protected:
    void SetUp() override
    {
        // The base comes first because onRender needs the manager it makes. The dial manager
        // outlives each test, so its setting and observer are reset here.
        test::GLManagerTest::SetUp();
        onRender([] {
            DialManager::instance().setSensitivity(-1);
            DialManager::instance().setObserver({});
        });
    }
    void TearDown() override
    {
        // The observer is removed while the render thread can still run it, before the base tears
        // the manager down. Without a manager there is nothing to run it on.
        if (manager)
            onRender([] { DialManager::instance().setObserver({}); });
        test::GLManagerTest::TearDown();
    }
    test::StoredKeysCleared m_keys{DialSettings::sensitivityKey.name};
};

TEST_P(ControllerSettingsDialogsTest, StartUpAppliesTheStoredSettingOrItsDefaultInItsRange)
{
    struct Case
    {
        const char* name;
        // An empty optional means that the key is absent, which differs from any stored value,
        // including 0.
        std::optional<QVariant> stored;
        int applied;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, 3},
        {"stored", 7, 7},
        {"the lowest stored", 1, 1},
        {"below the range", 0, 1},
        {"above the range", 40, 10},
        {"text that is no number", QStringLiteral("fast"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the key keeps the previous case's value from reaching a case that stores
        // nothing.
        m_keys.clear();
        if (c.stored)
            currentSettings().setValue(DialSettings::sensitivityKey, *c.stored);
        // Without this reset a case could pass on the value left by the one before: "the lowest
        // stored" and "below the range" both expect 1.
        onRender([] { DialManager::instance().setSensitivity(-1); });
        startControllerSettings<Dials>(*manager);
        // Start-up posts the value to the render thread and returns, so the test polls until it
        // arrives.
        EXPECT_TRUE(test::spinUntil([&] { return DialManager::instance().sensitivity() == c.applied; }))
            << "applied " << DialManager::instance().sensitivity();
    }
}

TEST_P(ControllerSettingsDialogsTest, TheMonitorRecordsAndDescribesWhatItsManagerReceives)
{
    ControllerMonitor& monitor = ControllerMonitor::instance();
    // Passing true makes the post wait, so the observer is in place before the first dial moves.
    manager->post([&monitor] { monitor.observeProtocols<Dials>(); }, true);
    EXPECT_EQ(ControllerMonitor::protocolName<Dials>(dialPlace), "Dials");
    // Without a list argument the monitor looks through the program's own protocols, where this
    // place has no name.
    EXPECT_TRUE(ControllerMonitor::protocolName(dialPlace).isEmpty()) << "not one of the program's";

    struct Case
    {
        int dial;
        int position;
        const char* shown;
    };
    const Case cases[] = {{1, 64, "Dial 1 at 64"}, {4, 0, "Dial 4 at 0"}, {12, 127, "Dial 12 at 127"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The suite runs this test once for each thread mode against the same monitor, so only the
        // growth of the count is meaningful.
        const quint64 before = monitor.last(dialPlace).count;
        QSignalSpy received(&monitor, &ControllerMonitor::received);
        manager->post([c] { DialManager::instance().receive(c.dial, c.position); }, false);
        ASSERT_TRUE(test::spinUntil([&] {
            // The signal is shared by all protocols, so the notices are searched for one that
            // names the dial box.
            for (const QList<QVariant>& notice : received)
                if (notice.at(0).value<ControllerMonitor::Protocol>() == dialPlace)
                    return true;
            return false;
        }));
        const ControllerMonitor::Message last = monitor.last(dialPlace);
        EXPECT_EQ(last.count, before + 1);
        EXPECT_EQ(ControllerMonitor::describe<Dials>(dialPlace, last), QLatin1String(c.shown));
    }
}

TEST_P(ControllerSettingsDialogsTest, TheMenuItemOpensTheWindowsOneDialogAndShowsItAgain)
{
    QWidget window;
    QMenu menu;
    // The window is passed as the dialog's parent, which is why the dialog can be found among the
    // window's children below.
    addControllerSettingsActions<Dials>(&menu, &window, manager.get());
    ASSERT_EQ(menu.actions().size(), 1);
    QAction* item = menu.actions().front();
    EXPECT_EQ(item->text(), "Dial Settings...");
    EXPECT_EQ(item->objectName(), "actionDialSettings");

    item->trigger();
    const QList<QDialog*> made = window.findChildren<QDialog*>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.front()->objectName(), "dialSettingsDialog");
    // The dialog class has no Q_OBJECT macro, so qobject_cast can't be used. The object name
    // checked above tells which class it is.
    auto* dialog = static_cast<DialSettingsDialog*>(made.front());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->loads, 0) << "a new dialog shows the stored settings itself";
    // Hidden first, so that being visible after the second trigger proves that the item showed it
    // again.
    dialog->hide();

    item->trigger();
    // The lists hold pointers, so equality means the same single object and no second dialog
    // beside it.
    EXPECT_EQ(window.findChildren<QDialog*>(), made) << "the same dialog";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->loads, 1);
}

// Each test of the fixture runs twice, with true for the single-threaded manager and false for the
// one with a render thread.
INSTANTIATE_TEST_SUITE_P(Threads, ControllerSettingsDialogsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

} // namespace dialbox
