// The sequence manager read off the GUI thread, under its locks.
#include "app/Groups/abstractgroupobject.h"
#include "app/sequences/sequencemanager.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/support_blueprints.h"

#include "support/maprenderside.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <thread>
#include <vector>

#include "support_sequencemanagerfixture.h"

namespace OV2::test {
namespace {

// The thread cases share their fixture with the other tests of the folder
// but form a suite of their own.
using SequenceManagerTestThreads = SequenceManagerTest;

// On the GUI thread the apply operations take no lock; elsewhere they hold
// the sequence's and its map's locks while the function runs, and nest.
TEST_F(SequenceManagerTestThreads, OffTheGuiThreadTheSequenceAndMapLocksAreHeld)
{
    SequenceBackend* s = addSequence(S1, mid);
    sequences->setEditedSequence(S1);
    auto heldDepths = [&](int& sequenceDepth, int& mapDepth) {
        return sequences->applyOnEditedSequence([&](SequenceBackend& edited) {
            const ThreadAwareLocker again = edited.lock();
            sequenceDepth = again.mutex()->depth();
            const ThreadAwareLocker mapAgain = map->lock();
            mapDepth = mapAgain.mutex()->depth();
        });
    };

    int guiSequence = 0, guiMap = 0;
    ASSERT_TRUE(heldDepths(guiSequence, guiMap));
    EXPECT_EQ(guiSequence, 1);
    EXPECT_EQ(guiMap, 1);

    int otherSequence = 0, otherMap = 0;
    bool nested = false;
    std::thread worker([&] {
        heldDepths(otherSequence, otherMap);
        sequences->applyOnEditedSequence([&](SequenceBackend&) {
            nested = sequences->applyOnSequence(S1, [](SequenceBackend&) {});
        });
    });
    worker.join();
    EXPECT_EQ(otherSequence, 2);
    EXPECT_EQ(otherMap, 2);
    EXPECT_TRUE(nested);
    EXPECT_EQ(s->lock().mutex()->depth(), 1) << "released after the call";
}

} // namespace
} // namespace OV2::test
