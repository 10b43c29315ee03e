// The Art-Net input's settings: stored values read back into range, handed
// to the render side's Art-Net manager (the port address picks the packets
// that drive a bound input), the settings dialog, and the main window
// applying them at start-up and offering the dialog in its menu.

#include "app/artnetsettings.h"
#include "app/artnetsettingsdialog.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/mainwindow.h"
#include "app/settings.h"
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/ressourceclient.h"

#include "support/glmanagerfixture.h"
#include "support/testsupport.h"
#include "support_mainwindowfixture.h"
#include "support_storedkeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <cstring>
#include <mutex>
#include <vector>

using namespace OV2;

namespace {

// The program's Art-Net keys, taken away while a test runs and put back as
// they were when it ends.
class ArtnetState
{
public:
    static QSettings& store() { return currentSettings().store(); }
    void clearKeys() const { m_keys.clear(); }

private:
    // The keys are removed when this member is built and put back when it is destroyed. The list
    // has to name each Art-Net key a test may write, or its value would stay in the user's
    // settings.
    test::StoredKeysCleared m_keys{"artnet/enabled", "artnet/networkIp", "artnet/net",
                                   "artnet/subnet",  "artnet/universe",  "artnet/listenOnAllInterfaces"};
};

// What the render side's Art-Net manager holds.
struct ManagerState
{
    QString networkIp;
    // The -1 defaults lie outside the valid ranges, so a snapshot that was not filled cannot pass
    // for port address 0.
    int net = -1;
    int subnet = -1;
    int universe = -1;
    bool listening = false;
    QHostAddress bound;
};

// Builds a full-length DMX packet with all channels at 0 but one. subUni packs two numbers, the
// sub-net in the high four bits and the universe in the low four: 0x12 is sub-net 1, universe 2.
// The channel counts from 0 and must be below ChannelCount; channel 7 lands in byte 18 + 7 = 25.
QByteArray artDmx(int net, int subUni, int channel, quint8 value)
{
    QByteArray p(ArtnetManager::HeaderSize + ArtnetManager::ChannelCount, '\0');
    // Eight bytes, because the zero after the seven characters is part of the packet's identifier.
    std::memcpy(p.data(), "Art-Net\0", 8);
    p[9] = char(0x50);
    p[14] = char(subUni);
    p[15] = char(net);
    p[16] = char(ArtnetManager::ChannelCount >> 8); // the length, high byte first
    p[17] = char(ArtnetManager::ChannelCount & 0xff);
    p[18 + channel] = char(value);
    return p;
}

// Values a bound input pushes, seen on the render thread.
struct Floats
{
    std::mutex mutex;
    std::vector<float> values;
    // The callback holds this object's address, so a Floats must stay where it is and be
    // disconnected before it goes. Declared last, the client is built after the mutex and the list
    // it uses and destroyed before them.
    RessourceClient client{RessourceClient::Float, [this](const AnyValue& v) {
                               std::lock_guard<std::mutex> lock(mutex);
                               values.push_back(anyCast<float>(v));
                           }};
    // Returns a copy made under the lock, so a test can compare it while the render thread goes on
    // pushing.
    std::vector<float> seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }
};

// Runs against the Art-Net manager on the render side, reached through onRender(). The parameter
// chooses between a render thread and a single thread, so the helpers go through onRender()
// instead of touching the manager directly.
class ArtnetInputSetup : public test::GLManagerTest
{
protected:
    void TearDown() override
    {
        // The Art-Net manager is reached through instance() and not owned by the fixture, so a
        // test's address and port address are taken back here. This needs the render side, so it
        // comes before the base class tears it down, and is skipped when set-up never made one.
        if (manager)
            onRender([] {
                ArtnetManager& artnet = ArtnetManager::instance();
                artnet.resetNetwork();
                artnet.setNet(0);
                artnet.setSubnet(0);
                artnet.setUniverse(0);
            });
        test::GLManagerTest::TearDown();
    }

    ManagerState managerState()
    {
        ManagerState s;
        onRender([&] {
            ArtnetManager& artnet = ArtnetManager::instance();
            s = {artnet.networkIp(), artnet.net(), artnet.subnet(), artnet.universe(), artnet.isListening(),
                 artnet.boundAddress()};
        });
        return s;
    }

    // Hands one datagram from the local host to the manager, as its socket does.
    void deliver(const QByteArray& datagram)
    {
        // Goes past the socket, so the choice of packets is tested even when another program holds
        // the port.
        onRender([&] { ArtnetManager::instance().handleDatagram(QHostAddress(QHostAddress::LocalHost), datagram); });
    }

    // As a member it clears the keys before SetUp() runs and restores them after TearDown(), so
    // the render side lives wholly between the two.
    ArtnetState m_state;
};

ArtnetSettings input(bool enabled, const QString& ip, int net, int subnet, int universe)
{
    ArtnetSettings in;
    in.enabled = enabled;
    in.networkIp = ip;
    in.net = net;
    in.subnet = subnet;
    in.universe = universe;
    return in;
}

} // namespace

TEST(ArtnetSettingsStore, ReadsValuesIntoRangeAndKeepsAnEarlierAddressListening)
{
    // Cleared by the key constants, while the cases below write the names as text: renaming a key
    // makes the cases fail, which guards settings that users have already stored.
    test::StoredKeysCleared keys{ArtnetSettings::enabledKey.name, ArtnetSettings::networkIpKey.name,
                                 ArtnetSettings::netKey.name, ArtnetSettings::subnetKey.name,
                                 ArtnetSettings::universeKey.name};
    struct Case
    {
        const char* what;
        QVariantMap stored;
        ArtnetSettings expected;
    };
    // Where the enabled key is missing, a stored address decides: with one the input reads as on,
    // without one as off. A stored switch wins over the address, also when it is text. Numbers are
    // clamped and not cut to their bits: net 300 gives 127, where 300 & 127 would be 44, and
    // universe 16 gives 15, not 0.
    const Case cases[] = {
        {"nothing stored: off, port address 0", {}, input(false, {}, 0, 0, 0)},
        {"an address from before the switch listens",
         {{"artnet/networkIp", "10.0.0.5"}, {"artnet/subnet", 3}, {"artnet/universe", 9}},
         input(true, "10.0.0.5", 0, 3, 9)},
        {"switched off with an address",
         {{"artnet/enabled", "false"}, {"artnet/networkIp", "10.0.0.5"}}, input(false, "10.0.0.5", 0, 0, 0)},
        {"values beyond the wire's bits are brought into range",
         {{"artnet/enabled", true}, {"artnet/networkIp", " 127.0.0.1 "}, {"artnet/net", 300},
          {"artnet/subnet", -4}, {"artnet/universe", 16}},
         input(true, "127.0.0.1", 127, 0, 15)},
        {"text that is no number reads 0",
         {{"artnet/enabled", "true"}, {"artnet/net", "x"}, {"artnet/universe", "7"}}, input(true, {}, 0, 0, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a case would see the keys of the one before: the sub-net 3 of the second
        // case would show up in the third, which expects 0.
        keys.clear();
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            currentSettings().store().setValue(it.key(), it.value());
        const ArtnetSettings read = ArtnetSettings::read(currentSettings());
        EXPECT_EQ(read.enabled, c.expected.enabled);
        EXPECT_EQ(read.networkIp, c.expected.networkIp);
        EXPECT_EQ(read.net, c.expected.net);
        EXPECT_EQ(read.subnet, c.expected.subnet);
        EXPECT_EQ(read.universe, c.expected.universe);
    }

    const ArtnetSettings written = input(true, "192.168.1.20", 5, 2, 11);
    ArtnetSettings::write(currentSettings(), written);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), written);
    // The switch has to be stored as false and not left out, since an address alone would read
    // back as on. The numbers return in range: 200 as 127, 99 as 15 and -1 as 0.
    ArtnetSettings::write(currentSettings(), input(false, "192.168.1.20", 200, 99, -1));
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(false, "192.168.1.20", 127, 15, 0));
}

TEST(ArtnetSettingsStore, OnlyAFullDottedIpv4AddressIsListenable)
{
    for (const char* good : {"127.0.0.1", "192.168.0.12", " 10.1.2.3 "})
        EXPECT_TRUE(isListenableArtnetAddress(QLatin1String(good))) << good;
    // Short forms such as "10.2" have to be refused explicitly, because common address parsers
    // accept them and fill in the missing parts. Text after a complete address is refused as well.
    for (const char* bad : {"", "1", "10.2", "256.1.1.1", "::1", "fe80::1", "eth0", "10.0.0.1; rm"})
        EXPECT_FALSE(isListenableArtnetAddress(QLatin1String(bad))) << bad;
}

TEST_P(ArtnetInputSetup, TheStoredPortAddressPicksThePacketsThatDriveABoundInput)
{
    // The plain pointer is kept because the Art-Net manager takes the input itself, while the
    // render side's other calls go by the id.
    auto* in = new ArtnetFloatResource();
    const RessourceID id = addRessource(in);
    Floats got;
    onRender([&] {
        RessourceManager* ressources = manager->ressourceManager();
        ressources->setArtnetBinding(id, binding::Artnet(7));
        ASSERT_TRUE(ArtnetManager::instance().addActionInput(4711, in));
        ressources->connect(id, &got.client, false);
    });

    test::Reply<QString> error;
    applyArtnetInput(*manager, input(true, "127.0.0.1", 3, 1, 2), error.fn());
    // Read on the render side after the settings were handed over, so the snapshot shows them
    // without a further wait.
    const ManagerState s = managerState();
    EXPECT_EQ(s.networkIp, "127.0.0.1");
    EXPECT_EQ(s.net, 3);
    EXPECT_EQ(s.subnet, 1);
    EXPECT_EQ(s.universe, 2);
    // Another program may hold the port; then the error says so, else the
    // socket listens on the local host only.
    if (s.listening)
        EXPECT_EQ(s.bound, QHostAddress(QHostAddress::LocalHost));
    else
        EXPECT_TRUE(error.wait()) << "a socket that does not listen reports why";

    // The port address set above is net 3, sub-net 1, universe 2, so a packet must carry net 3 and
    // 0x12. The first three each differ in one part only. Their value 200 would arrive as about
    // 0.78, so one let through by mistake is easy to tell from the expected 1.0 (255) and 0.0.
    deliver(artDmx(4, 0x12, 7, 200));  // another Net
    deliver(artDmx(3, 0x13, 7, 200));  // another universe
    deliver(artDmx(3, 0x02, 7, 200));  // another sub-net
    deliver(artDmx(3, 0x12, 7, 255));  // ours
    deliver(artDmx(4, 0x12, 7, 0));    // another Net again
    deliver(artDmx(3, 0x12, 7, 0));    // ours
    EXPECT_EQ(got.seen(), (std::vector<float>{1.0f, 0.0f}));

    // Off: the socket closes and the address is forgotten.
    applyArtnetInput(*manager, input(false, "127.0.0.1", 3, 1, 2));
    const ManagerState off = managerState();
    EXPECT_FALSE(off.listening);
    EXPECT_TRUE(off.networkIp.isEmpty());

    // The client lives in this function, so it is disconnected on the render side before it goes
    // out of scope, and before the resource it listens to is removed.
    onRender([&] { manager->ressourceManager()->disconnect(id, &got.client); });
    manager->removeRessource(id);
}

TEST_P(ArtnetInputSetup, TheDialogStoresAndAppliesWhatTheOperatorSets)
{
    // Stored first, because the dialog fills its fields from the settings when it is built.
    ArtnetSettings::write(currentSettings(), input(false, "127.0.0.1", 0, 0, 0));
    ArtnetSettingsDialog dialog(manager.get());
    EXPECT_FALSE(dialog.enabledBox()->isChecked());
    EXPECT_EQ(dialog.interfaceBox()->currentText(), "127.0.0.1");
    EXPECT_FALSE(dialog.netBox()->isEnabled()) << "the fields follow the switch";
    // The machine's own addresses are offered, the local host among them.
    EXPECT_GE(dialog.interfaceBox()->findText("127.0.0.1"), 0);

    // As a dialog, unlike the page mode tested further down, edits only change the fields; storing
    // and applying wait for accept() or apply().
    dialog.enabledBox()->setChecked(true);
    EXPECT_TRUE(dialog.netBox()->isEnabled());
    dialog.netBox()->setValue(9);
    dialog.subnetBox()->setValue(4);
    dialog.universeBox()->setValue(13);
    EXPECT_EQ(dialog.universeBox()->maximum(), 15);
    EXPECT_EQ(dialog.netBox()->maximum(), 127);

    // A name that is no address is refused, and nothing is stored.
    dialog.interfaceBox()->setCurrentText("eth0");
    dialog.accept();
    // Rejected is also the result a QDialog starts with, so this shows that accept() did not
    // finish the dialog. The reason is in status() instead.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.status().isEmpty());
    // Still the switched-off settings written at the start: the check of the address comes before
    // anything is stored.
    EXPECT_FALSE(ArtnetSettings::read(currentSettings()).enabled);

    dialog.interfaceBox()->setCurrentText("127.0.0.1");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One accept() does both halves, the store here and the render side's manager below.
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(true, "127.0.0.1", 9, 4, 13));
    const ManagerState s = managerState();
    EXPECT_EQ(s.networkIp, "127.0.0.1");
    EXPECT_EQ(s.net, 9);
    EXPECT_EQ(s.subnet, 4);
    EXPECT_EQ(s.universe, 13);

    // A dialog opened later shows what was stored; switching off closes.
    ArtnetSettingsDialog again(manager.get());
    EXPECT_TRUE(again.enabledBox()->isChecked());
    EXPECT_EQ(again.subnetBox()->value(), 4);
    again.enabledBox()->setChecked(false);
    // apply() does the work of accept() without closing the dialog. Switched off, the manager must
    // have no address left.
    EXPECT_TRUE(again.apply());
    EXPECT_FALSE(ArtnetSettings::read(currentSettings()).enabled);
    EXPECT_TRUE(managerState().networkIp.isEmpty());
}

TEST_P(ArtnetInputSetup, AsAPageEachRealChangeIsAppliedAtOnceAndShowingAgainAppliesNothing)
{
    ArtnetSettings::write(currentSettings(), input(true, "127.0.0.1", 0, 1, 2));
    ArtnetSettingsDialog page(manager.get());
    // Turns the dialog into a page whose edits take effect one by one, so its Apply button has no
    // use and is hidden.
    page.applyEachChange();
    auto* buttons = page.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The page itself is not shown here, so isVisible() would be false in any case; isHidden()
    // tells whether the button was hidden on its own.
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Apply)->isHidden());

    page.subnetBox()->setValue(7);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).subnet, 7);
    EXPECT_EQ(managerState().subnet, 7);
    page.universeBox()->setValue(9);
    // The second change must carry the first along: the whole set is stored, with sub-net 7 and
    // universe 9.
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(true, "127.0.0.1", 0, 7, 9));
    EXPECT_EQ(managerState().universe, 9);

    // The render side told otherwise: the page shown again hands nothing
    // over, so the socket is not bound anew.
    onRender([] { ArtnetManager::instance().setSubnet(3); });
    // Filling the fields must not count as an edit. The manager was set to 3 behind the page's
    // back while 7 is stored, so an apply during load() would be seen as 7 in the manager.
    page.load();
    EXPECT_EQ(page.subnetBox()->value(), 7);
    EXPECT_EQ(managerState().subnet, 3);

    page.enabledBox()->setChecked(false);
    EXPECT_FALSE(ArtnetSettings::read(currentSettings()).enabled);
    EXPECT_TRUE(managerState().networkIp.isEmpty());
}

TEST_P(ArtnetInputSetup, AVanishedInterfaceStaysTheChoiceMarkedInactive)
{
    // Replaces the machine's own list of interfaces, so the entries below are the same on any
    // computer.
    setArtnetInterfaceLister([] { return QStringList{"10.1.2.3", "192.168.7.20"}; });
    ArtnetSettings::write(currentSettings(), input(true, "10.9.9.9", 0, 2, 3));
    // With no GL manager the dialog can still load and store; there is just no render side to hand
    // the settings to.
    ArtnetSettingsDialog dialog(nullptr);
    QStringList texts;
    for (int i = 0; i < dialog.interfaceBox()->count(); ++i)
        texts << dialog.interfaceBox()->itemText(i);
    // The stored address that is no longer in the list comes first with its mark, then the listed
    // ones in their order, then the local host, which is added although the lister did not name
    // it.
    EXPECT_EQ(texts, (QStringList{"10.9.9.9 (inactive)", "10.1.2.3", "192.168.7.20", "127.0.0.1"}));
    EXPECT_EQ(dialog.interfaceBox()->currentText(), "10.9.9.9 (inactive)");
    // The entry stands for its address: applying keeps it as stored.
    EXPECT_EQ(dialog.shown().networkIp, "10.9.9.9");
    EXPECT_TRUE(dialog.apply());
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).networkIp, "10.9.9.9");

    // Back up: a plain entry again, and choosing another one stores it.
    setArtnetInterfaceLister([] { return QStringList{"10.9.9.9", "10.1.2.3"}; });
    // load() asks the lister again and rebuilds the entries, which is how the mark goes away.
    dialog.load();
    EXPECT_EQ(dialog.interfaceBox()->currentText(), "10.9.9.9");
    dialog.interfaceBox()->setCurrentIndex(dialog.interfaceBox()->findText("10.1.2.3"));
    EXPECT_TRUE(dialog.apply());
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(true, "10.1.2.3", 0, 2, 3));
    // The lister is not part of the dialog, so it would stay in place for later tests; an empty
    // function takes it away.
    setArtnetInterfaceLister({});
}

TEST_P(ArtnetInputSetup, AFailureToListenReachesTheDialog)
{
    ArtnetSettingsDialog dialog(manager.get());
    dialog.enabledBox()->setChecked(true);
    // An address of no interface here: binding fails on the render thread.
    dialog.interfaceBox()->setCurrentText("192.0.2.77");
    // Connected before apply(), since the failure may be reported before apply() has even
    // returned.
    QSignalSpy failed(&dialog, &ArtnetSettingsDialog::listenFailed);
    test::MessageCapture log;
    // True although the binding fails: apply() answers for the form of the address and for storing
    // it, while the socket's error follows from the render side.
    ASSERT_TRUE(dialog.apply());
    // wait() notices only signals that come after it started, so the count covers one that came
    // earlier.
    ASSERT_TRUE(failed.wait(30000) || failed.count() > 0);
    EXPECT_TRUE(dialog.status().startsWith("Cannot listen on this interface: ")) << dialog.status().toStdString();
    EXPECT_GE(log.count("Art-Net input: cannot listen on 192.0.2.77 port 6454:"), 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, ArtnetInputSetup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The names tell the two runs apart in the test's output; true is the
                             // single-threaded one.
                             return info.param ? std::string("SingleThreaded") : std::string("RenderThread");
                         });

using ArtnetMainWindow = test::MainWindowTest;

TEST_F(ArtnetMainWindow, AppliesTheStoredSettingsAtStartUpAndOffersThemOnTheControlsPage)
{
    // Declared before the window, so the keys are put back only after the window is gone and can
    // no longer write them.
    ArtnetState state;
    // Has to be stored before makeWindow(), because the window applies the settings while it
    // starts up.
    ArtnetSettings::write(currentSettings(), input(true, "127.0.0.1", 6, 3, 5));
    // The Controls page offers the loopback interface and one whose address
    // no interface here has, where binding fails.
    setArtnetNetworkLister([] {
        return std::vector<ArtnetNetworkEntry>{{"LOOPBACK 127.0.0.1", "127.0.0.1"},
                                               {"ETHERNET 192.0.2.77", "192.0.2.77"}};
    });
    auto window = makeWindow();
    ManagerState s;
    // The true makes post() return only once the lambda has run, so s is complete after each call.
    // The bound address is left empty, as these checks do not use it.
    const auto readManager = [&] {
        window->glManager()->post([&] {
            ArtnetManager& artnet = ArtnetManager::instance();
            s = {artnet.networkIp(), artnet.net(), artnet.subnet(), artnet.universe(), artnet.isListening(), {}};
        }, true);
    };
    // Read before the window is shown: the stored settings are applied by then and do not wait for
    // the user interface.
    readManager();
    EXPECT_EQ(s.networkIp, "127.0.0.1");
    EXPECT_EQ(s.net, 6);
    EXPECT_EQ(s.subnet, 3);
    EXPECT_EQ(s.universe, 5);
    ASSERT_TRUE(showAndInitialize(*window));

    auto* action = window->menuBar()->findChild<QAction*>("actionArtnetSettings");
    ASSERT_NE(action, nullptr);
    // The menu entry leads to the Controls window with the Art-Net page chosen, not to a separate
    // dialog.
    action->trigger();
    // The Controls window's Art-Net page shows the stored settings and
    // applies a change at once.
    BindingsDialog* controls = bindingsDialog();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_EQ(controls->shownProtocol(), LearnProtocol::Artnet);
    ArtnetInterface& page = controls->artnetInterface();
    ASSERT_TRUE(test::spinUntil([&] { return page.settingsPanel()->isVisible(); }));
    QStringList entries;
    for (int i = 0; i < page.networkBox()->count(); ++i)
        entries << page.networkBox()->itemText(i);
    // "(none)" stands before the lister's entries, so an entry's index in the box is its place in
    // the list plus one: the loopback interface is 1 and the other 2.
    EXPECT_EQ(entries, (QStringList{"(none)", "LOOPBACK 127.0.0.1", "ETHERNET 192.0.2.77"}));
    EXPECT_EQ(page.networkBox()->currentIndex(), 1);
    EXPECT_EQ(page.subnetBox()->value(), 3.0f);
    EXPECT_EQ(page.universeBox()->value(), 5.0f);

    // "(none)": nothing stored, the receiver closes; the next start-up
    // listens nowhere.
    page.networkBox()->setCurrentIndex(0);
    readManager();
    EXPECT_TRUE(s.networkIp.isEmpty());
    EXPECT_FALSE(s.listening);
    EXPECT_FALSE(ArtnetSettings::read(currentSettings()).enabled);
    EXPECT_TRUE(ArtnetSettings::read(currentSettings()).networkIp.isEmpty());
    // The loopback again: stored, and the receiver listens there.
    page.networkBox()->setCurrentIndex(1);
    readManager();
    EXPECT_EQ(s.networkIp, "127.0.0.1");
    EXPECT_TRUE(s.listening);
    // Net 6, sub-net 3 and universe 5 have survived "(none)": choosing it drops the address and
    // the switch but not the port address.
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), input(true, "127.0.0.1", 6, 3, 5));

    // An interface it cannot listen on: the box names the entry and the
    // error, and the list falls back to "(none)", stored so.
    std::vector<DialogChoiceParameters> boxes;
    // Set before the choice, so the box is caught however soon it comes. The lambda holds the
    // local list by reference and has to be removed again before the test ends.
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box);
        return false;
    });
    page.networkBox()->setCurrentIndex(2);
    // The binding fails on the render side and the error travels back, so the box comes some time
    // after the choice.
    ASSERT_TRUE(test::spinUntil([&] { return !boxes.empty(); }));
    setDialogChoiceInterceptor({});
    EXPECT_EQ(boxes[0].title, QStringLiteral("Artnet/DMX Error"));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("There was an error connecting to the network interface "
                                                        "ETHERNET 192.0.2.77.\nError: ")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(".\nPlease also check that port 6454 is available.")));
    EXPECT_EQ(boxes[0].middleButtonText, QStringLiteral("Ok"));
    EXPECT_TRUE(boxes[0].leftButtonText.isEmpty() && boxes[0].rightButtonText.isEmpty());
    EXPECT_FALSE(boxes[0].modal);
    EXPECT_EQ(boxes[0].width, 322);
    // The fallback is made by the page itself. Since it is stored too, the next start does not try
    // the failing interface again.
    EXPECT_EQ(page.networkBox()->currentIndex(), 0);
    EXPECT_TRUE(ArtnetSettings::read(currentSettings()).networkIp.isEmpty());
    readManager();
    EXPECT_TRUE(s.networkIp.isEmpty());
    setArtnetNetworkLister({});

    // This fixture does not reset the Art-Net manager as ArtnetInputSetup does, so the port
    // address is set back by hand. The network address is already empty here.
    window->glManager()->post([&] {
        ArtnetManager& artnet = ArtnetManager::instance();
        artnet.setNet(0);
        artnet.setSubnet(0);
        artnet.setUniverse(0);
    }, true);
}

TEST_F(ArtnetMainWindow, AFailureToListenAtStartUpIsReportedOnceTheWindowIsUp)
{
    ArtnetState state;
    // An address of no interface here: binding fails on the render thread.
    ArtnetSettings::write(currentSettings(), input(true, "192.0.2.77", 0, 0, 0));
    std::vector<DialogChoiceParameters> boxes;
    bool initializedAtBox = false;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        // Other boxes may come up during start-up, so only those with this title are counted.
        if (box.title == QLatin1String("Artnet/DMX Error")) {
            boxes.push_back(box);
            // Noted at the moment the box comes, as the window is initialised by the end of the
            // test in any case. The pointer is tested first because a box could come before there
            // is a window.
            initializedAtBox = MainWindow::existing() && MainWindow::existing()->isInitialized();
        }
        return false;
    });
    test::MessageCapture log;
    auto window = makeWindow();
    // Waits for the failure before the window is shown. The error is thus known while the window
    // is not yet up, which makes the check of initializedAtBox meaningful: the report has to be
    // held back until then.
    ASSERT_TRUE(test::spinUntil([&] { return log.count("Art-Net input: cannot listen on 192.0.2.77") > 0; }));
    ASSERT_TRUE(showAndInitialize(*window));
    ASSERT_TRUE(test::spinUntil([&] { return !boxes.empty(); }));
    setDialogChoiceInterceptor({});
    // Exactly one box for one failure, although the error was known before the window was there to
    // show it.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(initializedAtBox) << "not before the window is up";
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("There was an error connecting to the network interface "
                                                        "192.0.2.77.\nError: ")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral(".\nPlease also check that port 6454 is available.")));
    // Takes the address that could not be bound out of the manager, so later tests start without
    // one.
    window->glManager()->post([] { ArtnetManager::instance().resetNetwork(); }, true);
}
