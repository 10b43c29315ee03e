/*
 * Checks the typed ids as plain values, as registered Qt metatypes and as arguments of queued
 * signals. The last two tests call GLManager::registerMetaTypes() before anything else, as lookups
 * by name and queued delivery both depend on registered types. Registration lasts for the whole
 * process, so calling it again must change nothing.
 */
#include "src/core/glmanager.h"
#include "src/core/base/ids.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QThread>
#include <QVariant>

#include <set>
#include <type_traits>
#include <unordered_set>

namespace {

// Gives the queued test one signal carrying an id directly and one carrying it inside a QVariant.
// As Q_OBJECT stands in a .cpp file, the include of test_ids.moc at the end is needed to bring in
// the signals' code.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void sceneSent(OV2::SceneID id);
    void variantSent(const QVariant& value);
};

} // namespace

TEST(TypedIds, ValueSemantics)
{
    EXPECT_EQ(OV2::SceneID(), OV2::SceneID(0));
    EXPECT_NE(OV2::SceneID(), OV2::SceneID(1));
    EXPECT_LT(OV2::SceneID(2), OV2::SceneID(10));
    EXPECT_EQ(OV2::SceneID(7).value(), 7u);
    EXPECT_EQ(qHash(OV2::SceneID(7)), qHash(OV2::SceneID(7)));

    const std::set<OV2::HandleID> ordered{OV2::HandleID(3), OV2::HandleID(1), OV2::HandleID(2)};
    EXPECT_EQ(ordered.begin()->value(), 1u);
    std::unordered_set<OV2::MediaID> hashed{OV2::MediaID(4), OV2::MediaID(4)};
    // Equal ids collapse into one entry only if both the std hash and the equality go by value.
    EXPECT_EQ(hashed.size(), 1u);
    QHash<OV2::RessourceID, int> qhash{{OV2::RessourceID(9), 1}};
    EXPECT_TRUE(qhash.contains(OV2::RessourceID(9)));

    // Kinds never mix and integers convert only on request.
    static_assert(!std::is_convertible<quint32, OV2::SceneID>::value, "explicit from integer");
    static_assert(!std::is_convertible<OV2::SceneID, OV2::RessourceID>::value, "kinds are distinct");
    static_assert(sizeof(OV2::GLAppearanceID) == 4 && sizeof(OV2::OpaqueMediaID) == 8, "sizes");
    EXPECT_EQ(OV2::OpaqueMediaID(), 0u);

    const OV2::OpaqueMediaID media = OV2::makeOpaqueMediaID(OV2::MediaID(5), OV2::RessourceID(11));
    // The media id fills the upper 32 bits and the ressource id the lower: 5 * 4294967296 + 11 =
    // 21474836491. The two checks below take the halves apart again.
    EXPECT_EQ(media, (quint64(5) << 32) | 11u);
    EXPECT_EQ(OV2::mediaIdOf(media), OV2::MediaID(5));
    EXPECT_EQ(OV2::ressourceIdOf(media), OV2::RessourceID(11));
}

TEST(TypedIds, RegisteredOnceUnderTheirNames)
{
    OV2::GLManager::registerMetaTypes();
    ASSERT_TRUE(OV2::GLManager::metaTypesRegistered());
    struct Case
    {
        const char* name;
        int size;
    };
    const Case cases[] = {{"OV2::MappingID", 4},      {"OV2::MappingGeoObjectID", 4}, {"OV2::GeoObjectID", 4},
                          {"OV2::RessourceID", 4},    {"OV2::SceneID", 4},            {"OV2::RenderGroupID", 4},
                          {"OV2::SceneObjectID", 4},  {"OV2::GLAppearanceID", 4},     {"OV2::OpaqueMediaID", 8},
                          {"OV2::MediaID", 4},        {"OV2::HandleID", 4}};
    // Keeps the type numbers of the first registration for comparison after the second.
    QHash<QByteArray, int> first;
    for (const Case& c : cases) {
        const int id = QMetaType::type(c.name);
        ASSERT_NE(id, QMetaType::UnknownType) << c.name;
        EXPECT_EQ(QMetaType::sizeOf(id), c.size) << c.name;
        first.insert(c.name, id);
    }
    const QMetaType::TypeFlags flags = QMetaType::typeFlags(qMetaTypeId<OV2::SceneID>());
    EXPECT_TRUE(flags & QMetaType::NeedsConstruction);
    EXPECT_TRUE(flags & QMetaType::NeedsDestruction);
    EXPECT_TRUE(flags & QMetaType::MovableType);
    const int functionType = QMetaType::type("std::function<void()>");
    ASSERT_NE(functionType, QMetaType::UnknownType);
    // Movable would let Qt relocate a value by copying its bytes, which a std::function does not
    // allow in general.
    EXPECT_FALSE(QMetaType::typeFlags(functionType) & QMetaType::MovableType);
    EXPECT_EQ(QMetaType::sizeOf(functionType), int(sizeof(std::function<void()>)));

    // A default-constructed metatype value is 0.
    QVariant blank(qMetaTypeId<OV2::SceneID>(), nullptr);
    EXPECT_EQ(blank.value<OV2::SceneID>(), OV2::SceneID());

    OV2::GLManager::registerMetaTypes();
    for (const Case& c : cases) {
        EXPECT_EQ(QMetaType::type(c.name), first.value(c.name)) << c.name;
    }
}

TEST(TypedIds, TravelThroughQueuedConnections)
{
    OV2::GLManager::registerMetaTypes();
    QThread receiverThread;
    receiverThread.start();
    QObject receiver;
    receiver.moveToThread(&receiverThread);

    Emitter emitter;
    // Atomic because the receiver's thread writes them while this one polls.
    std::atomic<quint32> direct{0}, viaVariant{0};
    std::atomic<bool> onReceiverThread{false};
    QObject::connect(&emitter, &Emitter::sceneSent, &receiver, [&](OV2::SceneID id) {
        // Stored before the id, so once the wait below sees 41 this flag is already final.
        onReceiverThread = QThread::currentThread() == &receiverThread;
        direct = id.value();
    }, Qt::QueuedConnection);
    QObject::connect(&emitter, &Emitter::variantSent, &receiver, [&](const QVariant& v) {
        if (v.canConvert<OV2::SceneID>())
            viaVariant = v.value<OV2::SceneID>().value();
    }, Qt::QueuedConnection);

    // In place before the first emit, since Qt only prints this warning and drops the call when an
    // argument type is not registered.
    OV2::test::MessageCapture capture;
    emit emitter.sceneSent(OV2::SceneID(41));
    emit emitter.variantSent(QVariant::fromValue(OV2::SceneID(42)));
    EXPECT_TRUE(OV2::test::spinUntil([&] { return direct.load() == 41 && viaVariant.load() == 42; }));
    EXPECT_TRUE(onReceiverThread.load());
    EXPECT_FALSE(capture.contains(QStringLiteral("Cannot queue arguments")));

    // The thread must have ended before the locals go: a running QThread must not be destroyed,
    // and the slots refer to these variables.
    receiverThread.quit();
    receiverThread.wait();
}

#include "test_ids.moc"
