#pragma once

// The output set-up tests' fixture: a set-up over fake projections and the
// program's undo history, with the rendering size and the project's modified
// mark recorded, and helpers that run an asynchronous operation to its
// completion.

#include "support_fakeprojections.h"

#include "app/Actions/undoredostack.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputdisplayhandlebackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <functional>
#include <memory>
#include <vector>

namespace OV2::test {

// Counts the calls of the continuations it hands out.
struct Completions
{
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::function<void()> next()
    {
        auto c = calls;
        return [c] { ++*c; };
    }
    int count() const { return *calls; }
};

class OutputSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OutputSetupBackend::Hooks hooks;
        hooks.setRenderingResolution = [this](int w, int h) { renderSizes.emplace_back(w, h); };
        hooks.isGLInitialized = [] { return true; };
        hooks.isProjectModified = [this] { return projectModified; };
        hooks.setProjectModified = [this](bool on) { projectModified = on; };
        hooks.markProjectModified = [this] { ++projectEdits; };
        stack = std::make_unique<UndoRedoStack>();
        setup = std::make_unique<OutputSetupBackend>(&fake, 16384, hooks);
    }

    void TearDown() override
    {
        setup.reset();
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The undo steps recorded and not undone.
    std::size_t undoSteps() const { return stack->doneCount(); }
    // Waits until the newest step takes no more changes: the next change is
    // a step of its own.
    bool endUndoStep() { return waitUntil([&] { return !setup->hasOpenUndoStep(); }, 5000); }
    // Undoes (or redoes) one step and waits until the set-up has it.
    bool replay(bool undo)
    {
        if (undo)
            stack->undoLastDoneAction();
        else
            stack->redoLastUndoneAction();
        const bool ok = waitUntil([&] { return !setup->isApplyingBlueprint() && fake.pending() == 0; });
        settle();
        return ok;
    }

    // Runs op with a counted continuation and waits until it was called and
    // the projections have nothing left to do; false when it never came.
    bool run(const std::function<void(std::function<void()>)>& op, int* calls = nullptr)
    {
        Completions done;
        op(done.next());
        const bool ok = spinUntil(
            [&] {
                flushDeletions();
                return done.count() > 0 && fake.pending() == 0;
            });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (calls)
            *calls = done.count();
        return ok;
    }

    // Objects handed to deleteLater go now: a nested event loop of the test
    // would not delete them.
    static void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Spins until cond holds, deleting what was handed to deleteLater.
    bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 10000)
    {
        return spinUntil(
            [&] {
                flushDeletions();
                return cond();
            },
            timeoutMs);
    }

    // Lets pending completions and deletions run.
    void settle()
    {
        waitUntil([&] { return fake.pending() == 0; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    bool grid(int rows, int columns)
    {
        return run([&](std::function<void()> done) {
            setup->setScreenRows(rows, [this, columns, done] { setup->setScreenColumns(columns, done); });
        });
    }

    OutputDisplayBackend* display(int index) const { return setup->displayList().value(index); }

    std::vector<QRect> geometries() const
    {
        std::vector<QRect> list;
        for (OutputDisplayBackend* d : setup->displayList())
            list.push_back(d->geometry());
        return list;
    }

    FakeProjections fake;
    std::unique_ptr<UndoRedoStack> stack;
    std::unique_ptr<OutputSetupBackend> setup;
    std::vector<QSize> renderSizes;
    // The edits of the project the set-up counted.
    int projectEdits = 0;
    bool projectModified = false;
};

} // namespace OV2::test
