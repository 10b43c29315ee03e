// The "group" element of project files and presets: the record written and
// read back, the older layout whose effects, objects and properties stand
// directly in "group", the properties' defaults and single-number opacity,
// and records that cannot be read.

#include "app/Effects/bordereffectparameters.h"
#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Help/ov_helperfunction.h"
#include "app/settings.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <map>

using namespace OV2;

namespace {

// Sets keys of the program's settings store for one test and puts the
// former values back.
class SettingsOverride
{
public:
    // Keeps the value a key had before its first change only, so a key set twice in a test still
    // goes back to what it held before the test. An invalid QVariant removes the key, which is how
    // a test gets an unset key.
    void set(const QString& key, const QVariant& value)
    {
        QSettings& settings = currentSettings().store();
        // Without this check the second set() of "ClipGroupEnabled" in one test would save the
        // true put there by the first one, and the destructor would write that into the store.
        if (!m_saved.count(key))
            m_saved[key] = settings.contains(key) ? settings.value(key) : QVariant();
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
    }
    // Runs also when an ASSERT leaves the test early, so a failing test does not pass its settings
    // on to the next one.
    ~SettingsOverride()
    {
        QSettings& settings = currentSettings().store();
        for (const auto& [key, value] : m_saved) {
            if (value.isValid())
                settings.setValue(key, value);
            else
                settings.remove(key);
        }
    }

private:
    // Former value by key. An invalid QVariant stands for a key that was absent, which the
    // destructor removes instead of writing.
    std::map<QString, QVariant> m_saved;
};

// A record with all three parts filled: effects, objects and properties. The older-layout test
// relies on this, as it cuts the opening and closing tags of each part out of the text.
std::shared_ptr<GroupContentBlueprint> sampleRecord()
{
    auto record = std::make_shared<GroupContentBlueprint>();
    record->renderGroupID = RenderGroupID(7);
    // Holds the characters that XML must escape, so the name survives the round trip only if
    // writer and reader treat them alike.
    record->name = QStringLiteral("Front <wall> & \"arch\"");
    record->color = QColor::fromRgbF(1.0, 0.25, 0.0, 0.5);
    record->masksFolded = true;
    record->groupEffects = GroupEffectsBlueprint::makeDefault({Effect::Border, Effect::PlainColorNormal});
    // 0.125, like the 0.75 and 0.25 used here, is exact in binary, so the way through decimal text
    // costs no precision.
    record->groupEffects->parametersAs<BorderEffectParameters>(Effect::Border)->thickness.applyValue(0.125f, {}, 0);
    // Gives two objects that differ in every field: 11 is visible with scene object 111, 12 is
    // hidden with scene object 112. Swapped identifiers or a changed order would show.
    for (quint32 id : {11u, 12u}) {
        auto object = std::make_shared<GroupObjectBlueprint>();
        object->visible = id == 11u;
        object->sceneObjectID = SceneObjectID(id + 100);
        object->mappingGeoObjectID = MappingGeoObjectID(id);
        record->groupObjects.push_back(object);
    }
    auto properties = std::make_shared<GroupPropertiesBlueprint>();
    properties->blendMode = 3;
    properties->msaaCorrection = true;
    properties->effectsClipping = false;
    properties->shadersClipping = true;
    // Read back from the full record as 0.75, not multiplied by 100 as a single-number opacity is.
    properties->opacityAnimableParameters = GroupPropertiesBlueprint::opacityFromValue(0.75f);
    properties->opacityAnimableParameters->animType = 2;
    auto shader = std::make_shared<PostShaderBlueprint>();
    // The reader swaps a path for a group variant lying beside it. No such file is expected in
    // this folder, so the path has to come back unchanged.
    shader->shader->path = QStringLiteral("/nowhere/Blur.fs");
    shader->enabled = false;
    properties->postshaders.push_back(shader);
    record->properties = properties;
    return record;
}

// The "<absent>" answer tells a missing element from an empty one. The parse is checked with
// EXPECT because ASSERT can only be used in functions returning void.
QString textOf(const QByteArray& document, const QString& tag)
{
    XmlElement root;
    EXPECT_TRUE(XmlElement::parse(document, root));
    QXmlGet cursor(root);
    return cursor.find(tag) ? cursor.getString() : QStringLiteral("<absent>");
}

// Returns null when the record is refused, so callers check the pointer before they use it.
std::unique_ptr<GroupContentBlueprint> readGroup(const QString& children)
{
    return GroupContentBlueprint::fromXml(("<group>" + children + "</group>").toUtf8());
}

QString effectsChildren()
{
    // The children of a default effects record: the 23 sets and the list.
    const QByteArray doc = GroupEffectsBlueprint::makeDefault({Effect::Border})->toXml(QStringLiteral("x"));
    // The text between the first "<x>" and the last "</x>"; the 3 is the length of "<x>". For
    // "<x>ab</x>" start is 3, the closing tag is at 5, and mid(3, 2) gives "ab". An XML
    // declaration in front is cut off as well.
    const QString text = QString::fromUtf8(doc);
    const int start = text.indexOf(QLatin1String("<x>")) + 3;
    return text.mid(start, text.lastIndexOf(QLatin1String("</x>")) - start);
}

// The three fields a group cannot be read without. The colour is red;green;blue;alpha, each from 0
// to 1, so this one is opaque blue.
const QString kHead = QStringLiteral("<renderGroupID>4</renderGroupID><name>G</name><color>0;0;1;1</color>");

} // namespace

TEST(GroupContentBlueprintXml, WrittenRecordReadsBackEqual)
{
    const auto record = sampleRecord();
    const QByteArray document = record->toXml();
    const auto read = GroupContentBlueprint::fromXml(document);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->groupId, -1) << "the identifier is never read";
    EXPECT_EQ(read->renderGroupID.value(), 7u);
    EXPECT_EQ(read->name, record->name);
    // Compared as 8-bit channels, so a rounding in the written fractions does not matter as long
    // as it stays within one step.
    EXPECT_EQ(read->color.rgba(), record->color.rgba());
    EXPECT_FALSE(read->folded);
    EXPECT_TRUE(read->masksFolded);
    EXPECT_FALSE(read->shapesFolded);

    ASSERT_TRUE(read->groupEffects);
    EXPECT_EQ(read->groupEffects->activatedEffects, (std::vector<Effect>{Effect::Border, Effect::PlainColorNormal}));
    EXPECT_FLOAT_EQ(anyCast<float>(read->groupEffects->parametersAs<BorderEffectParameters>(Effect::Border)->thickness.value()), 0.125f);

    ASSERT_EQ(read->groupObjects.size(), 2u);
    EXPECT_EQ(read->groupObjects[0]->mappingGeoObjectID.value(), 11u);
    EXPECT_TRUE(read->groupObjects[0]->visible);
    EXPECT_EQ(read->groupObjects[1]->sceneObjectID.value(), 112u);
    EXPECT_FALSE(read->groupObjects[1]->visible);

    // The pointers are asserted before they are dereferenced, so a missing part ends the test with
    // a message instead of a crash.
    ASSERT_TRUE(read->properties);
    const GroupPropertiesBlueprint& p = *read->properties;
    EXPECT_EQ(p.blendMode, 3);
    EXPECT_TRUE(p.msaaCorrection);
    EXPECT_FALSE(p.effectsClipping);
    EXPECT_TRUE(p.shadersClipping);
    ASSERT_TRUE(p.opacityAnimableParameters);
    EXPECT_FLOAT_EQ(anyCast<float>(p.opacityAnimableParameters->value), 0.75f);
    EXPECT_EQ(p.opacityAnimableParameters->animType, 2);
    ASSERT_EQ(p.postshaders.size(), 1u);
    EXPECT_EQ(p.postshaders[0]->shader->path, QStringLiteral("/nowhere/Blur.fs"));
    EXPECT_FALSE(p.postshaders[0]->enabled);

    // Flags are written "yes" and "no"; writing the read record gives the
    // same document.
    EXPECT_EQ(textOf(document, QStringLiteral("masksFolded")), QStringLiteral("yes"));
    // Also shows that the search for "folded" does not stop at "masksFolded", which holds "yes".
    EXPECT_EQ(textOf(document, QStringLiteral("folded")), QStringLiteral("no"));
    // Covers the fields not compared one by one above: a value that was written but lost in
    // reading would change the second document.
    EXPECT_EQ(read->toXml(), document);
}

TEST(GroupContentBlueprintXml, OlderLayoutReadsLikeTheWrappedOne)
{
    const auto record = sampleRecord();
    const QString wrapped = QString::fromUtf8(record->toXml());
    // Unwrap: drop the three wrapper elements, keeping what they hold.
    QString unwrapped = wrapped;
    // Removes whole tags by their text, so taking out "<groupObjects>" leaves each "<groupObject>"
    // alone. An empty part written as a self-closing tag would not match, hence the filled sample
    // record.
    for (const char* tag : {"groupEffects", "groupObjects", "properties"}) {
        unwrapped.remove(QStringLiteral("<%1>").arg(QLatin1String(tag)));
        unwrapped.remove(QStringLiteral("</%1>").arg(QLatin1String(tag)));
    }
    // Had the removal matched nothing, both reads would get the same text and the comparison below
    // would prove nothing.
    ASSERT_NE(unwrapped, wrapped);
    const auto a = GroupContentBlueprint::fromXml(wrapped.toUtf8());
    const auto b = GroupContentBlueprint::fromXml(unwrapped.toUtf8());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->toXml(), b->toXml());
    // Two records that both lost their parts would also write equal documents, so the content
    // itself is checked too.
    EXPECT_EQ(b->groupObjects.size(), 2u);
    EXPECT_EQ(b->properties->blendMode, 3);
}

TEST(GroupContentBlueprintXml, FoldsColoursAndNames)
{
    const QString effects = QStringLiteral("<groupEffects>") + effectsChildren()
                            + QStringLiteral("</groupEffects><groupObjects/><properties/>");
    struct Case
    {
        const char* head;
        bool folded;
        QRgb color;
        const char* name;
    };
    // "TrUe", "1" and "YES" count as set whatever their case, while "on" does not. An alpha of 0.5
    // becomes 128, as 127.5 is rounded up. In "2;x" the 2 is clamped to 1 and gives 255, the
    // unreadable green and the missing blue give 0.
    const Case cases[] = {
        {"<renderGroupID>1</renderGroupID><name>A</name><color>1;0;0;0.5</color>", false, qRgba(255, 0, 0, 128), "A"},
        {"<renderGroupID>1</renderGroupID><name/><color>0;1;0;1</color><folded>TrUe</folded>", true,
         qRgba(0, 255, 0, 255), ""},
        {"<renderGroupID>1</renderGroupID><name>B</name><color>0;0;1;1</color><folded>1</folded>", true,
         qRgba(0, 0, 255, 255), "B"},
        {"<renderGroupID>1</renderGroupID><name>C</name><color>0;0;1;1</color><folded>on</folded>", false,
         qRgba(0, 0, 255, 255), "C"},
        // Outside the format: read what is there, clamped, alpha 1 when missing.
        {"<renderGroupID>1</renderGroupID><name>D</name><color>2;x</color><folded>YES</folded>", true,
         qRgba(255, 0, 0, 255), "D"},
    };
    for (const Case& c : cases) {
        const auto read = readGroup(QLatin1String(c.head) + effects);
        ASSERT_TRUE(read) << c.head;
        EXPECT_EQ(read->folded, c.folded) << c.head;
        EXPECT_FALSE(read->masksFolded) << c.head;
        EXPECT_FALSE(read->shapesFolded) << c.head;
        EXPECT_EQ(read->color.rgba(), c.color) << c.head;
        EXPECT_EQ(read->name, QLatin1String(c.name)) << c.head;
        EXPECT_TRUE(read->groupObjects.empty());
    }
}

TEST(GroupContentBlueprintXml, BadRecordsAreRefusedWithAMessage)
{
    const QString effects = QStringLiteral("<groupEffects>") + effectsChildren() + QStringLiteral("</groupEffects>");
    const QString object = QStringLiteral("<groupObject><visible>yes</visible><sceneObjectID>3</sceneObjectID>"
                                          "<mappingGeoObjectID>5</mappingGeoObjectID></groupObject>");
    // Has neither of its two identifiers. It follows a whole object in the case below, which shows
    // that one bad object refuses the whole group instead of being skipped.
    const QString badObject = QStringLiteral("<groupObject><visible>yes</visible></groupObject>");
    // After the first two, each case damages one thing: no renderGroupID, no name, no colour, an
    // effects part with just an empty border, a bad object, and a post shader that holds an id
    // alone.
    const QByteArray cases[] = {
        QByteArray("<group><renderGroupID>1</renderGroupID><name>A</name>"),  // not well-formed
        QByteArray("<sequence/>"),                                            // not a group
        ("<group><name>A</name><color>0;0;0;1</color>" + effects + "</group>").toUtf8(),
        ("<group><renderGroupID>1</renderGroupID><color>0;0;0;1</color>" + effects + "</group>").toUtf8(),
        ("<group><renderGroupID>1</renderGroupID><name>A</name>" + effects + "</group>").toUtf8(),
        ("<group>" + kHead + "<groupEffects><border/></groupEffects></group>").toUtf8(),
        ("<group>" + kHead + effects + "<groupObjects>" + object + badObject + "</groupObjects></group>").toUtf8(),
        ("<group>" + kHead + effects
         + "<properties><postshaders><postshader><id>1</id></postshader></postshaders></properties></group>")
            .toUtf8(),
    };
    for (const QByteArray& document : cases)
        EXPECT_FALSE(GroupContentBlueprint::fromXml(document)) << document.left(160).constData();
    // The same record with a whole object reads.
    EXPECT_TRUE(GroupContentBlueprint::fromXml(
        ("<group>" + kHead + effects + "<groupObjects>" + object + "</groupObjects></group>").toUtf8()));
}

TEST(GroupContentBlueprintXml, PropertiesDefaultsAndTheSingleNumberOpacity)
{
    SettingsOverride settings;
    settings.set(QStringLiteral("ClipGroupEnabled"), true);
    settings.set(QStringLiteral("defaultGroupEffectsClippping"), false);
    settings.set(QStringLiteral("defaultGroupShadersClippping"), false);

    // Built after the settings are written, because the constructor takes its two clipping flags
    // from them.
    const GroupPropertiesBlueprint fresh;
    EXPECT_FALSE(fresh.effectsClipping);
    EXPECT_FALSE(fresh.shadersClipping);

    auto readProperties = [](const QString& children) {
        XmlElement root;
        EXPECT_TRUE(XmlElement::parse(("<properties>" + children + "</properties>").toUtf8(), root));
        QXmlGet cursor(root);
        return GroupPropertiesBlueprint::readXml(cursor);
    };
    // Without the flags: effects from "ClipGroupEnabled", shaders from their
    // own default.
    auto p = readProperties(QStringLiteral("<opacity>0.5</opacity><blendMode>x</blendMode>"));
    EXPECT_TRUE(p->effectsClipping);
    EXPECT_FALSE(p->shadersClipping);
    EXPECT_EQ(p->blendMode, 0);
    ASSERT_TRUE(p->opacityAnimableParameters);
    EXPECT_EQ(p->opacityAnimableParameters->valueType, 0);
    // The single-number form's 0..1 on the group's range.
    EXPECT_FLOAT_EQ(anyCast<float>(p->opacityAnimableParameters->value), 50.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(p->opacityAnimableParameters->min), 0.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(p->opacityAnimableParameters->max), 100.0f);
    EXPECT_FLOAT_EQ(p->opacityAnimableParameters->frequency, 1.0f);
    EXPECT_TRUE(p->postshaders.empty());

    // Without any opacity: a fully opaque group.
    auto none = readProperties(QStringLiteral("<blendMode>2</blendMode>"));
    ASSERT_TRUE(none->opacityAnimableParameters);
    EXPECT_FLOAT_EQ(anyCast<float>(none->opacityAnimableParameters->value), 100.0f);
    EXPECT_FLOAT_EQ(anyCast<float>(none->opacityAnimableParameters->max), 100.0f);

    // Unset keys fall back on "ClipGroupEnabled", then on false.
    settings.set(QStringLiteral("defaultGroupEffectsClippping"), QVariant());
    settings.set(QStringLiteral("defaultGroupShadersClippping"), QVariant());
    EXPECT_TRUE(GroupPropertiesBlueprint().effectsClipping);
    EXPECT_TRUE(GroupPropertiesBlueprint().shadersClipping);
    // With all three keys gone nothing is left to fall back on, so the flag is false.
    settings.set(QStringLiteral("ClipGroupEnabled"), QVariant());
    EXPECT_FALSE(GroupPropertiesBlueprint().effectsClipping);
    EXPECT_FLOAT_EQ(anyCast<float>(readProperties(QStringLiteral("<postshaders/>"))->opacityAnimableParameters->value),
                    100.0f);
}

TEST(GroupContentBlueprintXml, PostShaderTakesItsGroupVariantWhenOneLiesBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("Blur.fs"));
    const QString lone = dir.filePath(QStringLiteral("Glow.fs"));
    // Opening for writing is enough to create the files, and they stay empty: the choice of path
    // depends on which files exist, not on what they contain.
    for (const QString& path : {plain, lone, dir.filePath(QStringLiteral("Blur - groups.fs"))}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    XmlElement root;
    const QString shader = QStringLiteral("<postshader><path>%1</path><uniforms/></postshader>");
    // One path with a variant beside it, one without, and one in a missing folder. The last has
    // the same file name as the first, so the variant must be looked for in the shader's own
    // folder.
    ASSERT_TRUE(XmlElement::parse(("<properties><postshaders>" + shader.arg(plain) + shader.arg(lone)
                                   + shader.arg(QStringLiteral("/missing/Blur.fs")) + "</postshaders></properties>")
                                      .toUtf8(),
                                  root));
    QXmlGet cursor(root);
    const auto p = GroupPropertiesBlueprint::readXml(cursor);
    ASSERT_EQ(p->postshaders.size(), 3u);
    EXPECT_EQ(p->postshaders[0]->shader->path, dir.filePath(QStringLiteral("Blur - groups.fs")));
    EXPECT_EQ(p->postshaders[1]->shader->path, lone);
    EXPECT_EQ(p->postshaders[2]->shader->path, QStringLiteral("/missing/Blur.fs"));
}
