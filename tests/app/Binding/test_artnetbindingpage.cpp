// The bindings dialog's DMX / Art-Net page as its slots reach it: its learn
// switch, its folding sections, its delete-all question, its form and
// Escape, the sub-net and universe it stores and applies, and the network
// interfaces it offers and listens on.

#include "support_bindingpagefixture.h"

#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/artnetsettings.h"
#include "app/artnetsettingsdialog.h"
#include "src/ressource/artnetmanager.h"

#include <QComboBox>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>


using namespace OV2;

namespace artnetpagetest {

class ArtnetBindingPageTest : public test::BindingPageFixture
{
};

TEST_P(ArtnetBindingPageTest, ItsLearnSwitchTurnsArtnetOnAloneAndItsButtonTurnsItOff)
{
    // Not a slot: a function of the page.
    expectLearnSwitch(LearnProtocol::Artnet, nullptr, [this] { dialog->artnetInterface().toggleArtnetLearningMode(true); });
}

TEST_P(ArtnetBindingPageTest, TheSettingsAndControlsSectionsFoldAndUnfoldByTheirTitleBars)
{
    expectSectionsFold(LearnProtocol::Artnet, {"widget_settingsSection", "widget_controlsSection",
                                               "onSettingsSectionClicked", "onControlsSectionClicked"});
}

TEST_P(ArtnetBindingPageTest, ItsResetSlotAsksBeforeDeletingTheArtnetAssignments)
{
    expectResetAsks(LearnProtocol::Artnet, "onDeleteAssignmentsRequested", "DMX / Art-net");
}

TEST_P(ArtnetBindingPageTest, TheSettingsSlotsReachTheSettingsTheyName)
{
    // Art-Net: sub-net and universe are stored and applied at once; an
    // interface index outside the list changes nothing.
    ArtnetInterface& artnet = dialog->artnetInterface();
    ASSERT_TRUE(invoke(&artnet, "onSubnetChanged", 5));
    ASSERT_TRUE(invoke(&artnet, "onUniverseChanged", 9));
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).subnet, 5);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).universe, 9);
    std::pair<int, int> subUni;
    manager->post([&subUni] { subUni = {ArtnetManager::instance().subnet(), ArtnetManager::instance().universe()}; },
                  true);
    EXPECT_EQ(subUni, std::make_pair(5, 9));
    store().setValue(QStringLiteral("artnet/networkIp"), QStringLiteral("kept"));
    ASSERT_TRUE(invoke(&artnet, "onNetworkChanged", -1));
    ASSERT_TRUE(invoke(&artnet, "onNetworkChanged", artnet.networkBox()->count()));
    EXPECT_EQ(store().value(QStringLiteral("artnet/networkIp")).toString(), QStringLiteral("kept"));
}

TEST_P(ArtnetBindingPageTest, ItHasItsFormAndItsRowLinesUpWithItsTableHeader)
{
    expectForm(LearnProtocol::Artnet, {"Art-Net Learning Mode", "label_assignments", {"Command", "Channel", "Settings"}});
}

TEST_P(ArtnetBindingPageTest, EscapeClosesTheDialogOtherKeysStopAtThePage)
{
    expectEscapeCloses(LearnProtocol::Artnet);
}

// What the operator changes in the Art-Net settings reaches the stored
// settings through the page's slots: the sub-net and universe.
TEST_P(ArtnetBindingPageTest, TheOperatorsSettingsEditsGoThroughThePage)
{
    ArtnetInterface& artnet = dialog->artnetInterface();
    artnet.subnetBox()->setValue(3);
    artnet.universeBox()->setValue(12);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).subnet, 3);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).universe, 12);
}

// The Art-Net page's settings as drawn: "Network" with "(none)" first and
// one entry per interface, "Subnet" and "Universe" from 0 to 15. Opening the
// list reads the interfaces again and keeps the entry shown, setting the
// receiver up again; an entry gone leaves "(none)" and changes nothing. A
// failure to listen before the main window is up is not shown.
TEST_P(ArtnetBindingPageTest, TheArtnetPageOffersTheInterfacesAndListensOnTheOneChosen)
{
    std::vector<ArtnetNetworkEntry> offered{{"LOOPBACK 127.0.0.1", "127.0.0.1"},
                                            {"ETHERNET 192.0.2.77", "192.0.2.77"}};
    setArtnetNetworkLister([&offered] { return offered; });
    remakeDialog();
    ArtnetInterface& artnet = dialog->artnetInterface();
    QWidget* section = artnet.settingsPanel();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->objectName(), QStringLiteral("frame_subUni"));
    const std::pair<const char*, const char*> captions[] = {
        {"label", "Network"}, {"label_subnet", "Subnet"}, {"label_universe", "Universe"}};
    for (const auto& [name, text] : captions) {
        auto* label = section->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QLatin1String(text));
    }
    EXPECT_EQ(artnet.networkBox()->objectName(), QStringLiteral("cb_network"));
    EXPECT_EQ(artnet.networkBox()->width(), 200);
    const auto entries = [&] {
        QStringList out;
        for (int i = 0; i < artnet.networkBox()->count(); ++i)
            out << artnet.networkBox()->itemText(i) + QLatin1Char('=') + artnet.networkBox()->itemData(i).toString();
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{"(none)=", "LOOPBACK 127.0.0.1=127.0.0.1", "ETHERNET 192.0.2.77=192.0.2.77"}));
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 0) << "nothing stored";
    for (OV_CustomSpinBox* box : {artnet.subnetBox(), artnet.universeBox()}) {
        EXPECT_EQ(box->minimum(), 0.0f);
        EXPECT_EQ(box->maximum(), 15.0f);
        EXPECT_EQ(box->value(), 0.0f);
    }
    struct Receiver
    {
        QString networkIp;
        bool listening = false;
    };
    const auto receiver = [this] {
        Receiver r;
        manager->post([&r] { r = {ArtnetManager::instance().networkIp(), ArtnetManager::instance().isListening()}; },
                      true);
        return r;
    };

    dialog->show();
    dialog->showPage(LearnProtocol::Artnet);
    ASSERT_TRUE(test::spinUntil([&] { return artnet.networkBox()->isVisible(); }));
    // The operator picks the loopback interface.
    artnet.networkBox()->setCurrentIndex(1);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()), (ArtnetSettings{true, "127.0.0.1", 0, 0, 0}));
    Receiver r = receiver();
    EXPECT_EQ(r.networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.listening);

    // Opening the list: the interfaces read again, the entry kept, and the
    // receiver set up for it again (closed meanwhile, it listens again).
    manager->post([] { ArtnetManager::instance().resetNetwork(); }, true);
    offered.insert(offered.begin(), {"WIFI 10.20.30.40", "10.20.30.40"});
    QTest::mousePress(artnet.networkBox(), Qt::LeftButton);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : artnet.networkBox(),
                    Qt::Key_Escape);
    EXPECT_EQ(artnet.networkBox()->count(), 4);
    EXPECT_EQ(artnet.networkBox()->currentText(), QStringLiteral("LOOPBACK 127.0.0.1"));
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 2);
    r = receiver();
    EXPECT_EQ(r.networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.listening);

    // The interface gone: "(none)" shows, the stored address and the
    // receiver stay as they were.
    offered = {{"ETHERNET 192.0.2.77", "192.0.2.77"}};
    artnet.refreshNetworkList();
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 0);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).networkIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(receiver().networkIp, QStringLiteral("127.0.0.1"));

    // Binding fails with no main window up: no box, the choice stays.
    std::vector<QString> boxes;
    setDialogChoiceInterceptor([&](const DialogChoiceParameters& box) {
        boxes.push_back(box.title);
        return false;
    });
    test::MessageCapture log;
    artnet.networkBox()->setCurrentIndex(1);
    ASSERT_TRUE(test::spinUntil([&] { return log.count("Art-Net input: cannot listen on 192.0.2.77") > 0; }));
    // What the failure posted to the GUI thread has run.
    manager->post([] {}, true);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(artnet.networkBox()->currentIndex(), 1);
    EXPECT_EQ(ArtnetSettings::read(currentSettings()).networkIp, QStringLiteral("192.0.2.77"));

    // "(none)": stored empty, the receiver closes.
    artnet.networkBox()->setCurrentIndex(0);
    EXPECT_FALSE(ArtnetSettings::read(currentSettings()).enabled);
    EXPECT_TRUE(ArtnetSettings::read(currentSettings()).networkIp.isEmpty());
    r = receiver();
    EXPECT_TRUE(r.networkIp.isEmpty());
    EXPECT_FALSE(r.listening);

    // Subnet and universe take 0 to 15 only, typed.
    dialog->activateWindow();
    ASSERT_TRUE(test::spinUntil([&] { return dialog->isActiveWindow(); }));
    for (OV_CustomSpinBox* box : {artnet.subnetBox(), artnet.universeBox()}) {
        box->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->value(), 12.0f);
        box->setFocus();
        ASSERT_TRUE(test::spinUntil([&] { return box->hasFocus(); }));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("40"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_LE(box->value(), 15.0f);
    }
    const ArtnetSettings stored = ArtnetSettings::read(currentSettings());
    EXPECT_EQ(stored.subnet, int(artnet.subnetBox()->value()));
    EXPECT_EQ(stored.universe, int(artnet.universeBox()->value()));
    std::pair<int, int> subUni;
    manager->post([&subUni] { subUni = {ArtnetManager::instance().subnet(), ArtnetManager::instance().universe()}; },
                  true);
    EXPECT_EQ(subUni, std::make_pair(stored.subnet, stored.universe));
    setArtnetNetworkLister({});
}

// The machine's own list: each interface offered once, as its type and an
// IPv4 address of it, every one up and running.
TEST_P(ArtnetBindingPageTest, TheArtnetPageListsTheMachinesRunningInterfacesByTypeAndAddress)
{
    ArtnetInterface& artnet = dialog->artnetInterface();
    ASSERT_GE(artnet.networkBox()->count(), 1);
    EXPECT_EQ(artnet.networkBox()->itemText(0), QStringLiteral("(none)"));
    EXPECT_TRUE(artnet.networkBox()->itemData(0).toString().isEmpty());
    const QRegularExpression entry(QStringLiteral("^[A-Z0-9]+ (\\d+\\.\\d+\\.\\d+\\.\\d+)$"));
    QSet<QString> seen;
    for (int i = 1; i < artnet.networkBox()->count(); ++i) {
        const QString text = artnet.networkBox()->itemText(i);
        const QRegularExpressionMatch match = entry.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(1), artnet.networkBox()->itemData(i).toString());
        bool running = false;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& address : iface.addressEntries())
                if (address.ip() == QHostAddress(match.captured(1)))
                    running = iface.flags().testFlag(QNetworkInterface::IsRunning);
        EXPECT_TRUE(running) << text.toStdString();
        EXPECT_FALSE(seen.contains(match.captured(1)));
        seen.insert(match.captured(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ArtnetBindingPageTest, ::testing::Values(false, true), test::pageThreadingName);

} // namespace artnetpagetest
