/*
 * Drives a RessourceManager through registration and ownership, client connections, oscillator and
 * envelope settings, and typed controller inputs. A counting source shows which entries the
 * manager deletes, and a recording client shows which values arrive and in what order. Each test
 * builds its own manager, so no state passes from one to the next. Refusals are checked through
 * return values and captured log messages, since a wrong identifier or type is expected to leave
 * the state as it was.
 */
#include "src/ressource/artnetfloatressource.h"
#include "src/ressource/cyclicenveloppe.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/midifloatressource.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/sinelfo.h"
#include "src/ressource/typedressource.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_ressourcemanager {

using namespace OV2;

namespace {

// Counts its own deletions, to tell owned entries from borrowed ones.
class Constant : public TypedRessource<0>
{
public:
    // A null counter means that nobody counts this instance. Otherwise the counter must outlive
    // the object, which is why the tests declare it first.
    explicit Constant(int* deleted = nullptr, float v = 0.25f) : m_deleted(deleted), m_value(v) {}
    ~Constant() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    // Returns the same number for the object's whole life: a value pushed through the manager goes
    // to the clients and leaves m_value alone.
    AnyValue value() const override { return AnyValue(m_value); }

private:
    int* m_deleted = nullptr;
    float m_value = 0.0f;
};

// Keeps each value its client receives, in order of arrival. The callback captures this, so a
// Recorder must stay where it was built.
struct Recorder
{
    explicit Recorder(int type = RessourceClient::Float)
        : client(type, [this](const AnyValue& v) { values.push_back(v); })
    {
    }
    std::vector<AnyValue> values;
    // Declared after values, so it is built last and destroyed first: the vector exists for as
    // long as the callback can run.
    RessourceClient client;
};

} // namespace

TEST(RessourceManager, AddRemoveTakeAndOwnership)
{
    int deleted = 0;
    RessourceManager manager;
    test::MessageCapture log;
    // A null pointer gets a null identifier and a message, and uses up no number: the first real
    // entry below still gets 1.
    EXPECT_TRUE(manager.addRessource(nullptr, true).isNull());
    EXPECT_TRUE(log.contains("Res is nullptr"));
    EXPECT_EQ(manager.size(), 0u);

    auto* owned = new Constant(&deleted);
    Constant borrowed(&deleted);
    const RessourceID a = manager.addRessource(owned, true);
    const RessourceID b = manager.addRessource(&borrowed, false);
    EXPECT_EQ(a.value(), 1u);
    EXPECT_EQ(owned->id(), a);
    EXPECT_EQ(borrowed.id(), b);
    EXPECT_EQ(manager.ressource(a), owned);
    EXPECT_EQ(manager.ressource(RessourceID(77)), nullptr);

    Recorder r;
    // A successful connect returns the ressource itself; a refused one returns null.
    ASSERT_EQ(manager.connect(a, &r.client, false), owned);
    manager.removeRessource(a);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(r.client.ressources().empty()); // the deleted ressource let go of its client
    manager.removeRessource(b);
    EXPECT_EQ(deleted, 1); // forgotten, not deleted
    // The identifier is already gone, so this second removal only logs.
    manager.removeRessource(b);
    EXPECT_TRUE(log.contains("RessourceManager::removeRessource cannot find such id to remove"));

    auto* taken = new Constant(&deleted);
    const RessourceID c = manager.addRessource(taken, true);
    // Taking ends the manager's ownership without deleting: the count stays at 1 until the test's
    // own delete brings it to 2.
    EXPECT_EQ(manager.takeRessource(c), taken);
    EXPECT_FALSE(manager.contains(c));
    EXPECT_EQ(manager.takeRessource(c), nullptr);
    const RessourceID d = manager.addRessource(taken, false);
    EXPECT_EQ(manager.takeRessource(d), taken); // handed back, with a logged check
    EXPECT_TRUE(log.contains("Ressource should be owned by RessourceManager"));
    delete taken;
    EXPECT_EQ(deleted, 2);
    EXPECT_NE(d, c); // identifiers are not reused

    // Added again (the render texture every scene shares): it moves to the
    // new identifier and keeps being owned.
    auto* shared = new Constant(&deleted);
    const RessourceID e = manager.addRessource(shared, true);
    // The false does not cancel the ownership given by the first registration, as the deletion
    // counted after removeRessource(f) shows.
    const RessourceID f = manager.addRessource(shared, false);
    EXPECT_NE(f, e);
    EXPECT_FALSE(manager.contains(e));
    EXPECT_EQ(manager.ressource(f), shared);
    EXPECT_EQ(manager.size(), 1u);
    manager.removeRessource(f);
    EXPECT_EQ(deleted, 3);
}

TEST(RessourceManager, DestructorDeletesOwnedOnly)
{
    int deleted = 0;
    // Lives outside the inner scope, so it is still there when the manager goes.
    Constant borrowed(&deleted);
    {
        RessourceManager manager;
        manager.addRessource(new Constant(&deleted), true);
        manager.addRessource(&borrowed, false);
        manager.addRessource(new Constant(&deleted), true);
    }
    // Two owned entries, two deletions. This is read before borrowed leaves its own scope, which
    // would raise the count to 3.
    EXPECT_EQ(deleted, 2);
}

TEST(RessourceManager, ConnectDisconnectPushAndExclusive)
{
    RessourceManager manager;
    Constant x(nullptr, 0.25f), y(nullptr, 0.75f);
    const RessourceID a = manager.addRessource(&x, false);
    const RessourceID b = manager.addRessource(&y, false);
    Recorder r;
    manager.connect(a, &r.client, false);
    manager.connect(b, &r.client, false);
    // Each connection pushed once: 0.25 from x, then 0.75 from y.
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_FLOAT_EQ(anyCast<float>(r.values[0]), 0.25f); // current value on connection
    EXPECT_TRUE(manager.hasClient(a, &r.client));
    EXPECT_EQ(r.client.ressources().size(), 2u);

    // Reaches the client through a, replacing the 0.75 that b delivered last.
    manager.setRessourceValue(a, AnyValue(0.5f));
    EXPECT_FLOAT_EQ(anyCast<float>(r.client.lastValue()), 0.5f);
    manager.setRessourceValue(RessourceID(99), AnyValue(0.9f)); // unknown: nothing
    EXPECT_FLOAT_EQ(anyCast<float>(r.client.lastValue()), 0.5f);

    // Exclusive: every other ressource lets go first, even for an unknown id.
    manager.connect(RessourceID(99), &r.client, true);
    EXPECT_TRUE(r.client.ressources().empty());
    EXPECT_FALSE(manager.hasClient(a, &r.client));
    manager.connect(a, &r.client, false);
    manager.connect(b, &r.client, true);
    EXPECT_EQ(r.client.ressources(), std::vector<Ressource*>{&y});

    EXPECT_TRUE(manager.disconnect(b, &r.client));
    // The link is already cut, so the result is false, the same answer as for an unknown
    // identifier.
    EXPECT_FALSE(manager.disconnect(b, &r.client));
    EXPECT_FALSE(manager.disconnect(RessourceID(99), &r.client));

    Recorder other;
    manager.connect(a, &r.client, false);
    manager.connect(a, &other.client, false);
    EXPECT_EQ(manager.clientCount(a), 2u);
    // Empties the link from both ends: the ressource's count drops to 0 and the clients' own lists
    // no longer name it.
    manager.unregisterAllClients(a);
    EXPECT_EQ(manager.clientCount(a), 0u);
    EXPECT_EQ(manager.clientCount(RessourceID(99)), 0u);
    EXPECT_TRUE(other.client.ressources().empty());
    manager.connect(a, &other.client, false);
    manager.connect(b, &other.client, false);
    // The opposite direction: one client leaves every ressource it listens to, here both x and y.
    manager.detachClientFromAll(&other.client);
    EXPECT_EQ(x.clientCount() + y.clientCount(), 0u);
}

TEST(RessourceManager, WrongTypesAreRefusedNotFatal)
{
    RessourceManager manager;
    test::MessageCapture log;
    Constant floats;
    const RessourceID id = manager.addRessource(&floats, false);
    // A float source on an int uniform would end in a bad cast in its setter.
    Recorder intClient(RessourceClient::Int);
    // Refused before any link is made, so the client is not registered either.
    EXPECT_EQ(manager.connect(id, &intClient.client, false), nullptr);
    EXPECT_FALSE(manager.hasClient(id, &intClient.client));
    EXPECT_TRUE(log.contains("Ressource type does not match"));

    // LFO and envelope settings on something else change nothing.
    manager.setLFOFrequency(id, 3);
    manager.setCyclicEnveloppeAttack(id, 3);
    EXPECT_EQ(log.count("Dynamic cast error"), 2);
    manager.setLFOMin(RessourceID(123), 1); // unknown: silent
    EXPECT_EQ(log.count("Dynamic cast error"), 2);
}

TEST(RessourceManager, LfoSettingsAndTick)
{
    // Declared before the manager, which keeps a pointer to it, so that it is destroyed after it.
    SampleClock clock;
    RessourceManager manager(&clock);
    EXPECT_EQ(manager.sampleClock(), &clock);
    auto* lfo = new SineLFO(1, 0, 1);
    auto* env = new CyclicEnveloppe(1, 0, 1);
    Constant plain;
    const RessourceID l = manager.addRessource(lfo, true);
    const RessourceID e = manager.addRessource(env, true);
    manager.addRessource(&plain, false);
    EXPECT_EQ(clock.size(), 2u); // only the sampled ones

    Recorder r;
    manager.connect(l, &r.client, false);
    // Drops the value pushed on connection, so that what follows counts only the tick's push.
    r.values.clear();
    clock.setTime(250);
    manager.tick();
    ASSERT_EQ(r.values.size(), 1u);
    // At 1 Hz, 250 ms is a quarter of a cycle, where the sine peaks: the top of the range 0..1.
    EXPECT_NEAR(anyCast<float>(r.values[0]), 1.0f, 1e-5f);

    manager.setLFOMax(l, 4); // range 0..4, nothing pushed
    EXPECT_EQ(r.values.size(), 1u);
    manager.setLFOMin(l, 10); // above the maximum: empty range at 4
    EXPECT_FLOAT_EQ(lfo->minimum(), 4.0f);
    manager.setLFOMin(l, 0);
    manager.setLFOPhaseOffset(l, 0.25f); // 250 ms + a quarter: half a cycle
    EXPECT_NEAR(lfo->phase(), 0.5f, 1e-5f);
    manager.setLFOFrequency(l, 2); // the phase stays, then runs at 2 Hz
    EXPECT_NEAR(lfo->phase(), 0.5f, 1e-5f);
    // 125 ms more at 2 Hz is a quarter of a cycle: 0.5 + 0.25 = 0.75.
    clock.setTime(375);
    manager.tick();
    EXPECT_NEAR(lfo->phase(), 0.75f, 1e-5f);
    manager.setLFOInterSetPhaseFactor(l, 0.5f);
    EXPECT_FLOAT_EQ(lfo->interSetPhaseStep(), 0.5f);

    manager.setCyclicEnveloppeAttack(e, 1);
    manager.setCyclicEnveloppeDecay(e, 2);
    manager.setCyclicEnveloppeSustain(e, 3);
    manager.setCyclicEnveloppeRelease(e, 4);
    manager.setCyclicEnveloppeSustainLevel(e, 0.5f);
    // Five different values, so a setter that wrote to another stage would show.
    EXPECT_EQ((std::vector<float>{env->attack(), env->decay(), env->sustain(), env->release(), env->sustainLevel()}),
              (std::vector<float>{1, 2, 3, 4, 0.5f}));

    // Removal also takes the oscillator off the clock, leaving only the envelope.
    manager.removeRessource(l);
    EXPECT_EQ(clock.size(), 1u);
}

namespace {

// The typed input operations on one input class: callbacks, set and clear,
// learning, and the refusals.
template<class In, class Made>
void checkInputOperations(void (RessourceManager::*stopLearning)())
{
    // In selects the protocol in the manager's templates and Made is the concrete ressource built
    // for it. Learning starts for one identifier but stops through a member function without one,
    // hence the pointer passed in.
    RessourceManager m;
    auto* input = new Made();
    const RessourceID id = m.addRessource(input, true);
    const RessourceID other = m.addRessource(new Constant(), true);
    using Binding = typename In::Binding;
    std::vector<Binding> seen;
    m.template addInputCallback<In>(id, [&](const Binding& b) { seen.push_back(b); });

    Binding b;
    b.min = 0.25f;
    b.max = 0.75f;
    // Stores the binding in the input and calls the callback once with it.
    m.template setInputBinding<In>(id, b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].min, 0.25f);
    EXPECT_FLOAT_EQ(input->binding().max, 0.75f);
    // A float input takes the binding's range.
    EXPECT_FLOAT_EQ(input->minimum(), 0.25f);

    m.template startInputLearning<In>(id);
    EXPECT_TRUE(input->isLearning());
    (m.*stopLearning)();
    EXPECT_FALSE(input->isLearning());

    // Clearing puts back a default-constructed Binding and notifies as setting does, so seen grows
    // to 2.
    m.template clearInputBinding<In>(id);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[1].min, Binding().min);
    EXPECT_FLOAT_EQ(input->binding().max, Binding().max);

    // Another class is refused with a message; an unknown identifier is
    // passed over in silence.
    {
        // A capture of its own for each block, so that the two messages expected here do not count
        // in the silent case below.
        test::MessageCapture log;
        m.template setInputBinding<In>(other, b);
        m.template startInputLearning<In>(other);
        EXPECT_EQ(log.count(QStringLiteral("Dynamic cast error")), 2);
    }
    {
        test::MessageCapture log;
        m.template clearInputBinding<In>(RessourceID(quint32(4242)));
        m.template addInputCallback<In>(RessourceID(quint32(4242)), [](const Binding&) {});
        EXPECT_TRUE(log.messages().empty());
    }
    // Neither the refused calls nor the unknown identifier reached the callback.
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace

TEST(RessourceManager, TypedInputOperationsForEveryProtocol)
{
    {
        // The checks sit in one shared function, so the trace is what tells which protocol failed.
        // A failed ASSERT there leaves only that function, and the remaining protocols still run.
        SCOPED_TRACE("keyboard");
        checkInputOperations<KeyboardInput, KeyboardFloatRessource>(&RessourceManager::stopKeyboardLearning);
    }
    {
        SCOPED_TRACE("MIDI");
        checkInputOperations<MidiInput, MidiFloatRessource>(&RessourceManager::stopMidiLearning);
    }
    {
        SCOPED_TRACE("OSC");
        checkInputOperations<OSCInput, OSCFloatResource>(&RessourceManager::stopOSCLearning);
    }
    {
        SCOPED_TRACE("Art-Net");
        checkInputOperations<ArtnetInput, ArtnetFloatResource>(&RessourceManager::stopArtnetLearning);
    }
}

} // namespace test_ressourcemanager
