// The one store of what a loading project waits for: pending bindings, one
// per command, and the names its loaders record.
#include "app/SaveLoad/projectloadingregistry.h"

#include <gtest/gtest.h>

using namespace OV2;

namespace {

// Fills in just the command and the OSC address, so two records of one command can differ in their
// address and a test can see which one was kept.
Binding oscBinding(const QString& command, const QString& address)
{
    Binding b;
    b.command = command;
    b.osc = binding::OSC(address);
    return b;
}

} // namespace

TEST(ProjectLoadingRegistry, APendingCommandKeepsItsFirstRecordUntilTakenOrCleared)
{
    ProjectLoadingRegistry registry;
    registry.addBindings({oscBinding(QStringLiteral("A"), QStringLiteral("/1")), oscBinding(QStringLiteral("B"), QStringLiteral("/2"))});
    registry.addBindings({oscBinding(QStringLiteral("A"), QStringLiteral("/3"))});
    // Three records went in, but "A" was already pending: its "/3" is dropped, not appended or
    // swapped in, which leaves "A" with "/1" and "B" with "/2".
    EXPECT_EQ(registry.pendingBindings().size(), 2u);
    const std::optional<Binding> a = registry.takeBindingsFor(QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->osc->address, QStringLiteral("/1"));
    EXPECT_FALSE(registry.takeBindingsFor(QStringLiteral("A")));
    EXPECT_FALSE(registry.takeBindingsFor(QStringLiteral("b"))) << "commands compare exactly";

    registry.addSourceName(MediaID(40), QStringLiteral("Image"));
    // The index counts from zero while the name counts from one, so 2 gives "Shader 3". The space
    // must be in the text passed here, whereas addSourceName() puts its own between "Image" and
    // 40.
    registry.addIndexedName(QStringLiteral("Shader "), 2);
    registry.addName(QStringLiteral("Intro"));
    registry.addName(QStringLiteral("Intro"));
    // "Intro" was added twice and is listed once, and the names keep the order in which they were
    // recorded.
    EXPECT_EQ(registry.sourceNames(), (QStringList{QStringLiteral("Image 40"), QStringLiteral("Shader 3"), QStringLiteral("Intro")}));
    EXPECT_TRUE(registry.hasName(QStringLiteral("Shader 3")));

    registry.clear();
    EXPECT_TRUE(registry.pendingBindings().empty());
    EXPECT_TRUE(registry.sourceNames().isEmpty());
    // "B" was still pending when clear() ran, so this shows that clearing drops bindings nobody
    // took.
    EXPECT_FALSE(registry.takeBindingsFor(QStringLiteral("B")));
}

// The program's registry takes what the models note while a project loads,
// from the program's start; another registry takes nothing of it.
TEST(ProjectLoadingRegistry, TheProgramsRegistryIsTheNotesTheModelsTell)
{
    ProjectLoadingRegistry& registry = projectLoadingRegistry();
    // This registry is shared by the whole process, so it is emptied before the test and again at
    // its end; otherwise records could pass from one test to another.
    registry.clear();
    {
        // Lives just for this inner scope, so that its destructor has run by the time the
        // installed notes are checked again.
        ProjectLoadingRegistry other;
        ProjectLoadNotes* notes = ProjectLoadNotes::installed();
        ASSERT_EQ(notes, &registry);
        notes->addLeftOut(QStringLiteral("The grid \"A\" has an invalid \"size\""));
        notes->addSourceName(MediaID(7), QStringLiteral("Video"));
        notes->addName(QStringLiteral("Transition 1"));
        EXPECT_TRUE(other.leftOut().isEmpty());
        EXPECT_TRUE(other.sourceNames().isEmpty());
    }
    EXPECT_EQ(ProjectLoadNotes::installed(), &registry) << "another registry's end leaves the program's installed";
    EXPECT_EQ(registry.leftOut(), QStringList{QStringLiteral("The grid \"A\" has an invalid \"size\"")});
    EXPECT_EQ(registry.sourceNames(), (QStringList{QStringLiteral("Video 7"), QStringLiteral("Transition 1")}));
    registry.clear();
}
