// The QML module "com.norvik.orvane" 1.0 and the shared metatypes.
#include "app/qmlregistration.h"
#include "app/sharedconstants.h"
#include "app/textinputwitness.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace OV2;

namespace {

// The argument types are spelled with their full OV2:: names because moc records them as written,
// and a string-based connect looks for exactly that text.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void sceneCallback(std::function<void(OV2::SceneID)> fun, OV2::SceneID id);
    void position(OV2::Coordinates where);
};

// The slots repeat the signals' spelling, qualifiers included, since connect compares the two
// argument lists as normalized text.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    // The callable must hold a target: calling an empty std::function throws.
    void runSceneCallback(std::function<void(OV2::SceneID)> fun, OV2::SceneID id) { fun(id); }
    void takePosition(OV2::Coordinates where) { last = where; }

public:
    Coordinates last;
};

// The registration runs once for the suite, while the two objects are new for each test. Engines
// are locals of the test bodies, so they are gone before these members are destroyed.
class QmlRegistration : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerMetaTypes();
        registerQmlTypes();
    }

    // Creates the snippet's root object in engine; empty errors on success.
    static std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& body, QString* errors = nullptr)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport com.norvik.orvane 1.0\n" + body, QUrl());
        std::unique_ptr<QObject> object(component.create());
        // Read after create(), so that it holds errors from creating the object as well as from
        // compiling the snippet.
        if (errors)
            *errors = component.errorString();
        return object;
    }

    SharedConstants constants;
    TextInputWitness witness;
};

TEST_F(QmlRegistration, MetatypesAreKnownByTheirNames)
{
    // Names as a string lookup needs them, namespace included; a name that was never registered
    // gives UnknownType.
    const char* names[] = {
        "OV2::Coordinates", "OV2::MappingID", "OV2::RessourceID", "std::function<void()>",
        "std::function<void(OV2::GLAppearanceID)>", "std::function<void(OV2::MappingGeoObjectID)>",
        "std::function<void(OV2::OpaqueMediaID)>", "std::function<void(OV2::RenderGroupID)>",
        "std::function<void(OV2::RessourceID)>", "std::function<void(OV2::SceneID)>",
        "std::function<void(OV2::SceneObjectID)>", "OV2::SceneID", "OV2::SharedConstants*",
        "OV2::TextInputWitness*", "OV2::SequencesGridID",
    };
    for (const char* name : names) {
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    }
    // A known name could still stand for another type, so its id is compared with the one the
    // compiler's type gives.
    EXPECT_EQ(QMetaType::type("std::function<void(OV2::SceneID)>"), qMetaTypeId<std::function<void(SceneID)>>());

    // Both numbers are exact in binary floating point, so no rounding enters the comparison.
    const QVariant value = QVariant::fromValue(Coordinates(0.25f, -1.5f));
    EXPECT_EQ(QString::fromLatin1(value.typeName()), QStringLiteral("OV2::Coordinates"));
    EXPECT_EQ(value.value<Coordinates>(), Coordinates(0.25f, -1.5f));
}

// A queued call copies its arguments into an event, which needs their metatypes. With an explicit
// Qt::QueuedConnection connect itself looks the types up and fails if one is unknown, so the
// asserts on connect already test the registration.
TEST_F(QmlRegistration, CallablesAndValuesCrossQueuedConnections)
{
    Emitter emitter;
    Receiver receiver;
    // String-based connections find the argument types by name only.
    ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(sceneCallback(std::function<void(OV2::SceneID)>, OV2::SceneID)),
                                 &receiver, SLOT(runSceneCallback(std::function<void(OV2::SceneID)>, OV2::SceneID)),
                                 Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(position(OV2::Coordinates)), &receiver,
                                 SLOT(takePosition(OV2::Coordinates)), Qt::QueuedConnection));
    quint32 seen = 0;
    test::MessageCapture capture;
    // The event carries a copy of the callable, but seen is captured by reference and so has to
    // outlive the delivery awaited below.
    emit emitter.sceneCallback([&seen](SceneID id) { seen = id.value(); }, SceneID(42));
    emit emitter.position(Coordinates(1.f, 2.f));
    // A direct call would already have stored 42 here.
    EXPECT_EQ(seen, 0u) << "queued, so not run yet";
    // Spinning lets the posted events run; both have to arrive, the callable with its id and the
    // plain value.
    EXPECT_TRUE(test::spinUntil([&] { return seen == 42 && receiver.last == Coordinates(1.f, 2.f); }));
    EXPECT_FALSE(capture.contains(QStringLiteral("Cannot queue arguments")));
}

// The snippet binds typed properties to the singletons, and the values are then read back from
// C++. A name that does not resolve leaves an int property at 0, which is why the numbers expected
// below are all nonzero.
TEST_F(QmlRegistration, QmlReadsTheSharedConstants)
{
    QQmlEngine engine;
    QString errors;
    auto object = create(engine, R"(QtObject {
        property int midiCount: SharedConstants.midiColors.length
        property int midi5: SharedConstants.midiColors[5].value
        property string extension: SharedConstants.projectExtension
        property string beat: SharedConstants.beatDurationsStringList[6]
        property string lfo: SharedConstants.lfos[1].text
        property var x1: SharedConstants.tempoMultipliers[7].value
        property int scoped: SharedConstants.SequenceAction.Edit
        property int unscoped: SharedConstants.Edit
        property int status: SharedConstants.Finalizing
        property int trigger: SharedConstants.UniformAction.Trigger
        property bool typing: TextInputWitness.isTextInputActive
    })", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    // Edit has to read as 2 both through SequenceAction and directly on the singleton. x1 is a
    // var, whose number may be stored as another type than int; QVariant compares numbers by
    // value.
    const struct { const char* property; QVariant expected; } cases[] = {
        {"midiCount", 128}, {"midi5", 5}, {"extension", QStringLiteral(".ov")},
        {"beat", QStringLiteral("8 beats")}, {"lfo", QStringLiteral("Sine")}, {"x1", 1},
        {"scoped", 2}, {"unscoped", 2}, {"status", 3}, {"trigger", 12}, {"typing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(object->property(c.property), c.expected) << c.property;
    }

    // False is also what an unset bool property holds, so only this change shows that the binding
    // reads this witness and is evaluated again when it changes.
    witness.setTextInputActive(true);
    EXPECT_TRUE(object->property("typing").toBool());
}

TEST_F(QmlRegistration, EnginesShareTheControllerAndNeverOwnIt)
{
    const QByteArray body = "QtObject { property QtObject constants: SharedConstants }";
    // On the heap, so that it can be destroyed in mid-test while the first engine lives on.
    auto second = std::make_unique<QQmlEngine>();
    QQmlEngine first;
    auto a = create(first, body);
    auto b = create(*second, body);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->property("constants").value<QObject*>(), &constants);
    EXPECT_EQ(b->property("constants").value<QObject*>(), &constants);
    // With CppOwnership the engine's garbage collector leaves the object alone; it is a fixture
    // member and must not be deleted through a pointer.
    EXPECT_EQ(QQmlEngine::objectOwnership(&constants), QQmlEngine::CppOwnership);

    // QPointer turns null when its object is destroyed, so a deletion by the engine shows without
    // touching freed memory.
    QPointer<SharedConstants> guard(&constants);
    // The object goes before the engine that created it.
    b.reset();
    second.reset();
    // A deletion put off with deleteLater would otherwise still be waiting when the guard is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    // The surviving engine must still reach the singleton, in a newly compiled component too.
    auto again = create(first, "QtObject { property string ext: SharedConstants.projectExtension }");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->property("ext").toString(), QStringLiteral(".ov"));
}

TEST_F(QmlRegistration, ModuleLoadsOnlyAsVersionOneAndSingletonsAreNoElements)
{
    QQmlEngine engine;
    const struct { const char* source; bool loads; } cases[] = {
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nQtObject {}", true},
        {"import QtQml 2.15\nimport com.norvik.orvane 2.0\nQtObject {}", false},
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nSharedConstants {}", false},
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nMappingPointQmlBackend {}", false},
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nQtObject { property MappingPointQmlBackend p; "
         "property AnimableParameterBackend a; property MappingGeoObjectQMLBackend s }", true},
        // The sequencer's types: known as property types, never made in QML.
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nQtObject { property SequenceBackend s; "
         "property SequenceCell c; property SequencesGrid g; property SequenceSettings t; "
         "property AutoPilotBackend a }", true},
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nSequenceCell {}", false},
        {"import QtQml 2.15\nimport com.norvik.orvane 1.0\nSequenceManager {}", false},
    };
    for (const auto& c : cases) {
        QQmlComponent component(&engine);
        component.setData(c.source, QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null for a component that did not compile, so one check covers a wrong
        // version, a singleton used as an element and a type that cannot be created.
        EXPECT_EQ(object != nullptr, c.loads) << c.source << component.errorString().toStdString();
        // An unknown type would fail to load as well; the message shows that this one is known but
        // barred from creation. The braces in the search text leave out the row that only declares
        // a property of the type.
        if (!c.loads && QByteArray(c.source).contains("MappingPointQmlBackend {}")) {
            EXPECT_TRUE(component.errorString().contains(
                QStringLiteral("MappingPointQmlBackend cannot be instantiated in QML")))
                << component.errorString().toStdString();
        }
    }
}

} // namespace

#include "test_qmlregistration.moc"
