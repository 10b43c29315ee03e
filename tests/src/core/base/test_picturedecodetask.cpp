// A picture decoded on a worker: the decode runs off the receiver's thread
// and its result comes back on it; a task dropped meanwhile cancels the
// decode and delivers nothing, even when its result was already posted.
#include "src/core/base/picturedecodetask.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

using OV2::DecodedPicture;
using OV2::PictureDecodeTask;

namespace {

// Waits until every call posted to receiver before now has run.
bool drainPostedCalls(QObject& receiver)
{
    bool ran = false;
    QMetaObject::invokeMethod(&receiver, [&] { ran = true; }, Qt::QueuedConnection);
    return OV2::test::spinUntil([&] { return ran; });
}

TEST(PictureDecodeTask, DecodesOnAWorkerAndDeliversOnTheReceiversThread)
{
    QThreadPool pool;
    QObject receiver;
    std::atomic<QThread*> decodedOn{nullptr};
    QThread* deliveredOn = nullptr;
    QSize delivered;
    std::unique_ptr<PictureDecodeTask> task;
    task = std::make_unique<PictureDecodeTask>(
        pool, &receiver,
        [&](const std::atomic<bool>*) {
            decodedOn = QThread::currentThread();
            DecodedPicture picture;
            picture.image = QImage(6, 4, QImage::Format_RGBA8888);
            return picture;
        },
        [&](const DecodedPicture& picture) {
            deliveredOn = QThread::currentThread();
            delivered = picture.image.size();
            // The receiver lets its task go from inside the delivery.
            task.reset();
        });
    ASSERT_TRUE(OV2::test::spinUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, receiver.thread());
    EXPECT_NE(decodedOn.load(), receiver.thread());
    EXPECT_EQ(delivered, QSize(6, 4));
    EXPECT_FALSE(task);
}

TEST(PictureDecodeTask, ADroppedTaskIsCancelledAndDeliversNothing)
{
    struct Case
    {
        const char* what;
        bool dropAfterTheDecode; // its result already posted when it is dropped
    };
    for (const Case& c : {Case{"dropped while decoding", false}, Case{"dropped once posted", true}}) {
        SCOPED_TRACE(c.what);
        QThreadPool pool;
        QObject receiver;
        std::atomic<bool> started{false};
        std::atomic<bool> sawCancel{false};
        bool delivered = false;
        auto task = std::make_unique<PictureDecodeTask>(
            pool, &receiver,
            [&](const std::atomic<bool>* cancel) {
                started = true;
                if (!c.dropAfterTheDecode) {
                    // A long decode that checks its flag between rows.
                    while (!cancel->load())
                        QThread::yieldCurrentThread();
                    sawCancel = true;
                }
                return DecodedPicture();
            },
            [&](const DecodedPicture&) { delivered = true; });
        ASSERT_TRUE(OV2::test::waitFor([&] { return started.load(); }));
        if (c.dropAfterTheDecode)
            ASSERT_TRUE(pool.waitForDone(30000));
        task->drop();
        ASSERT_TRUE(pool.waitForDone(30000));
        EXPECT_EQ(sawCancel.load(), !c.dropAfterTheDecode);
        ASSERT_TRUE(drainPostedCalls(receiver));
        EXPECT_FALSE(delivered);
    }
}

} // namespace
