// The widget library's road to the learn registration: the registry
// installed last answers; without one, nothing is bound and what is handed
// over is freed.
#include "app/learnableregistry.h"

#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/ressourceclient.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace {

using OV2::LearnableRegistry;

// Records what reaches the installed registry and checks the fallback that answers when none is.
// RecordingRegistry only notes names, buttons and OSC flags, and the first case compares them with
// what an OV_Widget_Center hands over through learnableRegistry(). What is installed is shared by
// the whole process, so both cases that depend on it first assert that existing() is null. The
// last case needs no registry: it covers the flag from watchDestruction().
class RecordingRegistry final : public LearnableRegistry
{
public:
    OV2::LearnableConnectionRequest registerInput(OV2::LearnProtocol, OV2::Ressource* input, OV2::RessourceClient* client,
                                                  const QString& name, OV2::LearnableControl*) override
    {
        names << name;
        // Both raw pointers arrive owned. This recorder keeps neither, so it has to free them
        // here.
        delete client;
        delete input;
        return {};
    }
    void addOscCommand(const QString& path, const QString&, OV2::LearnableOscHandler, OV2::LearnableOscFeedback,
                       const QObject*) override
    {
        names << path;
    }
    void registerCommand(OV2::LearnableControl*, const OV2::WatchedButton&, int, const QString& name) override
    {
        names << name;
    }
    void registerOscCommand(const OV2::WatchedButton&, const QString& name) override { names << name; }
    void registerToggle(OV2::LearnableControl*, QAbstractButton*, const QString& name, bool) override { names << name; }
    void registerButton(OV2::LearnablePushButton* button, const QString& name, bool withOsc) override
    {
        names << name;
        buttons.push_back(button);
        // Entry i here belongs to buttons[i]. It matches names[i] too only while registerButton()
        // is the one method called, since the others also append to names.
        oscAddresses.push_back(withOsc);
    }
    void registerTrigger(OV2::LearnableControl*, std::function<void()>, const QString& name) override { names << name; }
    void onLearningChanged(QObject*, std::function<void()>) override {}
    void deferCommands(const QStringList& deferred, QObject*, std::function<void()>) override { names << deferred; }
    void forgetDeferred(const QObject*) override {}

    QStringList names;
    // Kept to compare addresses only; the widget that made the buttons still owns them.
    std::vector<OV2::LearnablePushButton*> buttons;
    std::vector<bool> oscAddresses;
};

TEST(LearnableRegistry, TheInstalledRegistryTakesTheWidgetsControls)
{
    ASSERT_EQ(LearnableRegistry::existing(), nullptr) << "a registry left by another test";
    OV_Widget_Center center;
    {
        RecordingRegistry registry;
        LearnableRegistry::install(&registry);
        EXPECT_EQ(&OV2::learnableRegistry(), &registry);
        // The group name becomes the first part of each button's name, so "Group" gives "Group /
        // Origin / Default".
        center.setLearnableNames(QStringLiteral("Group"), true);
        EXPECT_EQ(registry.names, (QStringList{"Group / Origin / Default", "Group / Origin / Center"}));
        EXPECT_EQ(registry.buttons, (std::vector<OV2::LearnablePushButton*>{center.defaultButton(), center.centerButton()}));
        EXPECT_EQ(registry.oscAddresses, (std::vector<bool>{true, true}));
    }
    // Gone, it is no longer installed.
    EXPECT_EQ(LearnableRegistry::existing(), nullptr);
    EXPECT_NE(&OV2::learnableRegistry(), nullptr);
}

TEST(LearnableRegistry, WithoutARegistryAnInputIsFreedAndNothingIsBound)
{
    ASSERT_EQ(LearnableRegistry::existing(), nullptr) << "a registry left by another test";
    auto alive = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = alive;
    // The client's callback holds a copy of the shared pointer, so the weak pointer tells whether
    // the client still exists.
    auto* client = new OV2::RessourceClient(OV2::RessourceClient::Float, [alive](const OV2::AnyValue&) {});
    // Leaves the callback as the only owner. With this reference kept, watch could not expire even
    // after the client was deleted.
    alive.reset();
    ASSERT_FALSE(watch.expired());
    const OV2::LearnableConnectionRequest request = OV2::learnableRegistry().registerInput(
        OV2::LearnProtocol::Midi, new OV2::MidiFloatRessource, client, QStringLiteral("Nobody"), nullptr);
    EXPECT_FALSE(request) << "no page to connect to";
    EXPECT_TRUE(watch.expired()) << "the client was freed";
}

TEST(LearnableRegistry, ADestructionFlagIsSetWhenItsObjectGoes)
{
    auto object = std::make_unique<QObject>();
    const OV2::DestructionFlag flag = OV2::watchDestruction(object.get());
    EXPECT_FALSE(*flag);
    object.reset();
    // The flag is read after its object is deleted, so its storage must not belong to that object.
    EXPECT_TRUE(*flag);
    EXPECT_FALSE(*OV2::watchDestruction(static_cast<QObject*>(nullptr))) << "nothing to watch stays unset";
}

} // namespace
