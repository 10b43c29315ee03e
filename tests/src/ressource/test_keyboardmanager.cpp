// The application-wide key filters on a real window: which keys reach the
// keyboard inputs, that one key press reaches them once however far it
// travels, learning, and Backspace/Delete.

#include "src/ressource/bindablekey.h"
#include "src/ressource/keyboardboolressource.h"
#include "src/ressource/keyboardfloatressource.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keyboardtoggleressource.h"
#include "src/ressource/keylistener.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/ressourceclient.h"

#include "support/testsupport.h"
#include "support_pushes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace OV2;

namespace {

using test::Pushes;

// The keys that reach the window itself.
class KeyTarget : public QWidget
{
public:
    std::vector<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->key()); }
};

// With forceToggle off an input follows the key down and up, so one click pushes two values, such
// as true and then false.
binding::Key heldKey(int key)
{
    binding::Key b(key);
    b.forceToggle = false;
    return b;
}

// A shown window whose inner widget ignores keys, so that each key travels
// from the inner widget to the window; the manager's state is put back after.
class KeyFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads typing at each key, so a test can change it midway. It also keeps this
        // fixture's address in a manager that outlives the fixture, so TearDown has to empty the
        // check again.
        keys.setTextInputCheck([this] { return typing; });
        window.resize(200, 100);
        inner = new QWidget(&window);
        inner->resize(100, 50);
        inner->setFocusPolicy(Qt::StrongFocus);
        window.show();
        // A failure here skips the test body, but gtest still runs TearDown; inner is already made
        // by then, so TearDown can click on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        inner->setFocus();
    }
    void TearDown() override
    {
        // Learning ends before the F35 click below: while the learn switch is on, a bindable key
        // is taken for learning instead of going to its input.
        keys.stopLearning();
        LearnModeSwitch::keyboard().setLearningActive(false);
        // The next test starts after a delivered release of a key it does
        // not use.
        typing = false;
        // Installed again because a test may have emptied it, and without a check no key is
        // handled, which would leave the F35 click undelivered.
        keys.setTextInputCheck([this] { return typing; });
        add<KeyboardToggleRessource>(heldKey(Qt::Key_F35));
        QTest::keyClick(inner, Qt::Key_F35);
        keys.setTextInputCheck({});
        for (auto& input : inputs)
            keys.forgetInput(input.get());
    }

    // Makes an input, binds it and registers it, either as learnable or under an action number.
    // The number is 100 plus the count of inputs so far, learnable ones included: after an action
    // input (100) and a learnable one, the next action input gets 102. The fixture owns the input,
    // so the returned pointer stays good for the whole test.
    template<class Input>
    Input* add(const binding::Key& binding, bool learnable = false)
    {
        auto input = std::make_unique<Input>();
        Input* raw = input.get();
        raw->setBinding(binding, [] {});
        if (learnable)
            keys.addLearnableInput(raw);
        else
            EXPECT_TRUE(keys.addActionInput(int(100 + inputs.size()), raw));
        inputs.push_back(std::move(input));
        return raw;
    }

    KeyboardManager& keys = KeyboardManager::instance();
    bool typing = false;
    KeyTarget window;
    QWidget* inner = nullptr;
    std::vector<std::unique_ptr<KeyboardInput>> inputs;
};

} // namespace

TEST(BindableKeys, PrintableFunctionLatinAndArrowKeysOnly)
{
    // Each range is tried at its edges: 0x20 (space) and 0x7E (tilde) are in, their neighbours
    // 0x1F and 0x7F are out. The Latin block is tried at 0xA0 and 0xFF, the function keys at F1
    // and F35, and -1 stands for a negative code.
    const struct
    {
        int key;
        bool bindable;
    } cases[] = {
        {Qt::Key_Space, true},       {Qt::Key_A, true},          {Qt::Key_AsciiTilde, true},
        {Qt::Key_5, true},           {Qt::Key_F1, true},         {Qt::Key_F35, true},
        {Qt::Key_nobreakspace, true}, {Qt::Key_ydiaeresis, true}, {Qt::Key_Left, true},
        {Qt::Key_Down, true},        {0x1F, false},              {0x7F, false},
        {Qt::Key_Escape, false},     {Qt::Key_Tab, false},       {Qt::Key_Home, false},
        {Qt::Key_Enter, false},      {Qt::Key_Return, false},    {Qt::Key_Backspace, false},
        {Qt::Key_Delete, false},     {Qt::Key_Shift, false},     {Qt::Key_PageUp, false},
        {Qt::Key_unknown, false},    {-1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBindableKey(c.key), c.bindable) << std::hex << c.key;
}

TEST_F(KeyFilterTest, APressReachesEveryInputOfItsKeyOnceAndThenGoesOn)
{
    // Two inputs share A, one behind an action and one learnable, so one press has to serve both
    // kinds of registration. The input on B shows that a key stays with its own inputs.
    auto* toggle = add<KeyboardToggleRessource>(heldKey(Qt::Key_A));
    auto* fader = add<KeyboardFloatRessource>(heldKey(Qt::Key_A), true);
    auto* other = add<KeyboardToggleRessource>(heldKey(Qt::Key_B));
    Pushes<bool> t, o;
    Pushes<float> f;
    toggle->addClient(&t.client);
    fader->addClient(&f.client);
    other->addClient(&o.client);

    // Each key leaves the inner widget for the window: the filter sees it
    // twice, the inputs once.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(inner, Qt::Key_A);
    EXPECT_EQ(t.values, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(f.values, (std::vector<float>{1, 0, 1, 0}));
    EXPECT_TRUE(o.values.empty());
    EXPECT_EQ(window.pressed, (std::vector<int>{Qt::Key_A, Qt::Key_A})) << "a bound key still reaches the window";
}

TEST_F(KeyFilterTest, ModifiersAndTextFieldsLeaveKeysAlone)
{
    auto* a = add<KeyboardToggleRessource>(heldKey(Qt::Key_A));
    auto* f1 = add<KeyboardToggleRessource>(heldKey(Qt::Key_F1));
    auto* five = add<KeyboardToggleRessource>(heldKey(Qt::Key_5));
    Pushes<bool> pa, pf1, p5;
    a->addClient(&pa.client);
    f1->addClient(&pf1.client);
    five->addClient(&p5.client);

    QTest::keyClick(inner, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(inner, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_F1, Qt::AltModifier);
    QTest::keyClick(inner, Qt::Key_F1, Qt::MetaModifier);
    EXPECT_TRUE(pa.values.empty());
    EXPECT_TRUE(pf1.values.empty());
    // The keypad flag tells where the key sits and is no modifier the user holds, so the digit
    // counts as plain, unlike the Shift, Control, Alt and Meta clicks above.
    QTest::keyClick(inner, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(p5.values, (std::vector<bool>{true, false})) << "a keypad digit is handled";

    typing = true;
    QTest::keyClick(inner, Qt::Key_A);
    EXPECT_TRUE(pa.values.empty()) << "no key while a text field has the keyboard";
    typing = false;
    keys.setTextInputCheck({});
    QTest::keyClick(inner, Qt::Key_A);
    EXPECT_TRUE(pa.values.empty()) << "no key before the witness is there";
    // (QTest presses the modifier keys too.)
    const auto plain = std::count_if(window.pressed.begin(), window.pressed.end(), [](int key) {
        return key == Qt::Key_A || key == Qt::Key_F1 || key == Qt::Key_5;
    });
    // Five clicks with a modifier flag (two A, two F1, one 5) and two plain A, one while typing
    // and one without a check, make seven.
    EXPECT_EQ(plain, 7) << "every key went on to the window";
}

TEST_F(KeyFilterTest, AHeldKeyGivesOnePressAndOneRelease)
{
    auto* a = add<KeyboardToggleRessource>(heldKey(Qt::Key_A));
    Pushes<bool> pa;
    a->addClient(&pa.client);

    // The system repeats a held key as pairs marked as repeats.
    QTest::simulateEvent(inner, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false);
    // Three repeats put six marked events between the real press and the real release. Of the
    // eight events the input answers just the two unmarked ones.
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(inner, false, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QTest::simulateEvent(inner, true, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    }
    QTest::simulateEvent(inner, false, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false);
    EXPECT_EQ(pa.values, (std::vector<bool>{true, false}));
}

TEST_F(KeyFilterTest, LearningTakesTheKeyAndBackspaceClearsIt)
{
    binding::Key ranged = heldKey(Qt::Key_A);
    ranged.min = 0.25f;
    auto* learning = add<KeyboardFloatRessource>(ranged, true);
    QSignalSpy received(&keys, &KeyboardManager::keyReceived);
    QSignalSpy deleted(&keys, &KeyboardManager::deletePressed);
    // Learning a key takes both steps: the switch puts the keyboard in learn mode, and
    // startLearning makes this input the target. The press then binds the key, and the release
    // announces it through keyReceived.
    LearnModeSwitch::keyboard().setLearningActive(true);
    learning->startLearning();
    ASSERT_EQ(keys.learningInput(), learning);

    QTest::keyPress(inner, Qt::Key_B);
    EXPECT_EQ(learning->binding().key, int(Qt::Key_B));
    EXPECT_FLOAT_EQ(learning->binding().min, 0.25f) << "learning keeps the range";
    EXPECT_FALSE(learning->binding().forceToggle);
    EXPECT_EQ(received.count(), 0) << "announced on the release";
    QTest::keyRelease(inner, Qt::Key_B);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toInt(), int(Qt::Key_B));
    EXPECT_TRUE(window.pressed.empty()) << "a key bound in learning does not reach the window";

    QTest::keyClick(inner, Qt::Key_Escape);
    EXPECT_EQ(window.pressed, (std::vector<int>{Qt::Key_Escape})) << "Escape is not bindable";

    // Backspace is not learned as a key: it puts the default binding back and still goes on to the
    // window. The manager's deletePressed comes on the press and on the release, so a click counts
    // two, whereas the listener's own signal counts the press alone.
    QTest::keyPress(inner, Qt::Key_Backspace);
    EXPECT_EQ(learning->binding(), binding::Key()) << "the default key binding";
    EXPECT_EQ(deleted.count(), 1);
    QTest::keyRelease(inner, Qt::Key_Backspace);
    EXPECT_EQ(deleted.count(), 2) << "on the release again";

    // Learn mode alone, without a learning input: keys are announced and taken.
    keys.stopLearning();
    QTest::keyClick(inner, Qt::Key_C);
    EXPECT_EQ(received.count(), 2);
    EXPECT_EQ(window.pressed.size(), 2u) << "only Escape and Backspace went on";
}

TEST_F(KeyFilterTest, TheListenerReportsEachPressOfBackspaceAndDeleteOnce)
{
    QSignalSpy deleted(&KeyListener::instance(), &KeyListener::deleteKeyPressed);
    QTest::keyClick(inner, Qt::Key_Backspace);
    QTest::keyClick(inner, Qt::Key_Delete);
    QTest::keyClick(inner, Qt::Key_A);
    QTest::simulateEvent(inner, true, Qt::Key_Delete, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(inner, true, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(inner, false, Qt::Key_Delete, Qt::NoModifier, QString(), false);
    // One for Backspace, one for Delete and one for the second Delete, whose repeat does not
    // count. A and the releases add nothing.
    EXPECT_EQ(deleted.count(), 3);
}

TEST_F(KeyFilterTest, AnInputDeletedElsewhereWaitsForTheKeyItIsHandling)
{
    auto* a = add<KeyboardToggleRessource>(heldKey(Qt::Key_A));
    std::atomic<bool> inDelivery{false};
    std::atomic<bool> deleted{false};
    std::atomic<bool> deletedDuringDelivery{false};
    std::thread deleter;
    RessourceClient client{RessourceClient::Bool, [&](const AnyValue&) {
                               // The first push alone starts the thread. A later one returns at
                               // once, because assigning to a std::thread that has not been joined
                               // ends the program.
                               if (inDelivery.exchange(true))
                                   return;
                               // The input leaves from another thread while it handles the key.
                               deleter = std::thread([&] {
                                   keys.forgetInput(a);
                                   deleted = true;
                               });
                               // Give the other thread the time to reach the lock: if it
                               // does not wait, it ends now.
                               test::waitFor([&] { return deleted.load(); }, 300);
                               // Read while still inside the delivery, since afterwards deleted
                               // becomes true in any case. On a passing run the wait above uses up
                               // its 300 ms and this stores false.
                               deletedDuringDelivery = deleted.load();
                           }};
    a->addClient(&client);
    QTest::keyPress(inner, Qt::Key_A);
    // The deletion can finish once keyPress has returned. Joining here makes the flags below final
    // and ends the thread before the locals it refers to go.
    deleter.join();
    EXPECT_TRUE(inDelivery);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(deletedDuringDelivery) << "the deletion waited for the delivery";
    EXPECT_TRUE(keys.actionInputs().empty());
    QTest::keyRelease(inner, Qt::Key_A);
    a->removeClient(&client);
}

// Keys go out on this thread without pause while another thread makes
// inputs of every kind, learnable and bound to actions, lets each take a key
// and deletes it: no input is handed a key once its deletion has begun (a
// partly destroyed input would end the program), and no client hears a key
// once its input's deletion has returned.
TEST_F(KeyFilterTest, InputsDeletedOnAnotherThreadWhileTheirKeyArrivesAreNeverReachedAgain)
{
    constexpr int Rounds = 60;
    constexpr int PerKind = 3;
    // One input, its client and what the client heard. Each is held by pointer, so the address the
    // callback keeps does not change when the vector grows.
    struct Watched
    {
        std::unique_ptr<KeyboardInput> input;
        std::atomic<int> pushes{0};
        std::atomic<bool> deleted{false};
        std::unique_ptr<RessourceClient> client;
    };
    std::atomic<int> late{0};
    std::atomic<int> unheard{0};
    std::atomic<bool> finished{false};
    std::thread deleter([&] {
        for (int round = 0; round < Rounds; ++round) {
            std::vector<std::unique_ptr<Watched>> made;
            for (int i = 0; i < 3 * PerKind; ++i) {
                auto w = std::make_unique<Watched>();
                Watched* raw = w.get();
                // The kind goes by i % 3 and the registration by i % 2, so the nine inputs cover
                // all three kinds in both ways: the bool inputs at 0, 3 and 6 are learnable,
                // action and learnable.
                switch (i % 3) {
                case 0: w->input = std::make_unique<KeyboardBoolRessource>(); break;
                case 1: w->input = std::make_unique<KeyboardToggleRessource>(); break;
                default: w->input = std::make_unique<KeyboardFloatRessource>(); break;
                }
                w->client = std::make_unique<RessourceClient>(
                    i % 3 == 2 ? RessourceClient::Float : RessourceClient::Bool, [raw, &late](const AnyValue&) {
                        if (raw->deleted.load())
                            ++late;
                        ++raw->pushes;
                    });
                w->input->setBinding(heldKey(Qt::Key_G), [] {});
                w->input->asRessource()->addClient(w->client.get());
                if (i % 2 == 0)
                    keys.addLearnableInput(w->input.get());
                else
                    EXPECT_TRUE(keys.addActionInput(5000 + round * 100 + i, w->input.get()));
                made.push_back(std::move(w));
            }
            // Each goes while the keys still reach it.
            for (auto& w : made) {
                if (!test::waitFor([&] { return w->pushes.load() > 0; }, 30000))
                    ++unheard;
                // There is no forgetInput call: the destructor has to take the input out of the
                // manager by itself, as the empty lists at the end confirm. The flag is set after
                // it, because a push that the destructor still waits for is allowed.
                w->input.reset();
                w->deleted = true;
            }
        }
        finished = true;
    });
    bool release = false;
    // The keys go straight to the manager, with no window or event between. Press and release
    // alternate, so that each call changes the key's state and is not another press of a key
    // already down.
    while (!finished.load()) {
        keys.handleKey(Qt::Key_G, release, false);
        release = !release;
    }
    deleter.join();
    EXPECT_EQ(unheard.load(), 0) << "every input took keys before it went";
    EXPECT_EQ(late.load(), 0) << "a client heard a key after its input was deleted";
    EXPECT_TRUE(keys.actionInputs().empty());
    EXPECT_TRUE(keys.learnableInputs().empty());
}
