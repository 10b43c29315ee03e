/*
 * Turns the record of a whole group into XML and back. Writing puts the identity, colour and fold
 * states first, then the effects, the objects and the render-group properties, each part in an
 * element of its own. Reading moves one shared cursor: each part descends into its element, reads
 * and rises again, also when a read throws, so that whoever catches the error finds the cursor at
 * the depth it had. The presence of "groupEffects" tells the wrapped layout from the older flat
 * one. toXml and fromXml use the same pair for a document that stands alone.
 */
#include "app/Groups/groupcontentblueprint.h"

#include "app/settings.h"

#include "app/Groups/groupeffectsblueprint.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/postshaderblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace OV2 {

namespace {

// "ClipGroupEnabled" is the default handed to the lookup of key, so it counts only while key is
// not stored: with key absent and "ClipGroupEnabled" true the result is true, with key stored as
// false it is false whatever the other says.
bool clipSetting(const QSettings& settings, const QString& key)
{
    return settings.value(key, settings.value(QStringLiteral("ClipGroupEnabled"), false)).toBool();
}

// Post shaders may exist in a variant drawn for groups, beside the plain
// file: "Blur.fs" has "Blur - groups.fs".
QString groupVariantOf(const QString& path)
{
    // An empty path or a missing file comes back as it is, and so does a file without a variant. A
    // path that already names a variant normally stays too: for "Blur - groups.fs" the candidate
    // would be "Blur - groups - groups.fs".
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return path;
    // completeBaseName keeps everything before the last dot, so "Glow.v2.fs" gives "Glow.v2 -
    // groups.fs" in the same folder.
    const QString candidate = file.absolutePath() + QLatin1Char('/') + file.completeBaseName()
                              + QStringLiteral(" - groups.") + file.suffix();
    return QFileInfo::exists(candidate) ? candidate : path;
}

// Four numbers from 0 to 1 joined by ";": red, green, blue, alpha. Missing
// or unreadable components read as 0 (alpha as 1) and out-of-range ones are
// clamped, each with a message.
QColor readColor(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    // Alpha starts at 1, so a text of three numbers gives an opaque colour. "0.5;2;x" gives red
    // 0.5, green 2 clamped to 1, blue left at 0 and alpha 1; the check below then reports the
    // text.
    double c[4] = {0.0, 0.0, 0.0, 1.0};
    bool wellFormed = parts.size() == 4;
    for (int i = 0; i < std::min(4, int(parts.size())); ++i) {
        bool ok = false;
        const double v = parts[i].trimmed().toDouble(&ok);
        if (!ok) {
            wellFormed = false;
            continue;
        }
        if (v < 0.0 || v > 1.0)
            wellFormed = false;
        c[i] = std::clamp(v, 0.0, 1.0);
    }
    ov_verify(wellFormed, OV_CHECK_MSG("app/Groups/groupcontentblueprint",
                                      QStringLiteral("Group colour is not four numbers from 0 to 1: ") + text));
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

// The counterpart of readColor, in the order it expects; changing the order on one side alone
// would swap the channels of stored groups.
QString colorText(const QColor& color)
{
    return QStringList{QXmlPut::numberText(color.redF()), QXmlPut::numberText(color.greenF()),
                       QXmlPut::numberText(color.blueF()), QXmlPut::numberText(color.alphaF())}
        .join(QLatin1Char(';'));
}

} // namespace

// ---- properties

GroupPropertiesBlueprint::GroupPropertiesBlueprint() : opacityAnimableParameters(opacityFromValue(100.0f))
{
    // The program's store: a QSettings made for every record would cost
    // more than reading it (a preset library's scan makes thousands).
    const QSettings& settings = currentSettings().store();
    effectsClipping = clipSetting(settings, QStringLiteral("defaultGroupEffectsClippping"));
    shadersClipping = clipSetting(settings, QStringLiteral("defaultGroupShadersClippping"));
}

GroupPropertiesBlueprint::GroupPropertiesBlueprint(bool effectsClipped, bool shadersClipped)
    : opacityAnimableParameters(opacityFromValue(100.0f))
    , effectsClipping(effectsClipped)
    , shadersClipping(shadersClipped)
{
}

AnimableParameterBlueprint GroupPropertiesBlueprint::opacityFromValue(float value)
{
    AnimableParameterBlueprint opacity;
    opacity.valueType = 0;
    opacity.value = value;
    opacity.min = 0.0f;
    opacity.max = 100.0f;
    return opacity;
}

void GroupPropertiesBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    QXmlPut::putInt(writer, QStringLiteral("blendMode"), blendMode);
    writer.writeStartElement(QStringLiteral("opacityAnimableParameters"));
    // An empty opacity is written as the full 100. "Leave the opacity as it is" therefore does not
    // outlast a file: a record read back holds a value.
    AnimableParameterBlueprint::writeXml(opacityAnimableParameters ? *opacityAnimableParameters
                                                                   : opacityFromValue(100.0f),
                                         writer);
    writer.writeEndElement();
    QXmlPut::putBool(writer, QStringLiteral("msaaCorrection"), msaaCorrection);
    QXmlPut::putBool(writer, QStringLiteral("effectsClipping"), effectsClipping);
    QXmlPut::putBool(writer, QStringLiteral("shadersClipping"), shadersClipping);
    writer.writeStartElement(QStringLiteral("postshaders"));
    for (const std::shared_ptr<PostShaderBlueprint>& shader : postshaders)
        if (shader)
            shader->writeXml(writer);
    writer.writeEndElement();
}

std::unique_ptr<GroupPropertiesBlueprint> GroupPropertiesBlueprint::readXml(QXmlGet& xml)
{
    // The default constructor takes the clipping flags from the settings, so an absent
    // "shadersClipping" below keeps the configured default.
    auto record = std::make_unique<GroupPropertiesBlueprint>();
    if (xml.find(QStringLiteral("blendMode")))
        record->blendMode = xml.getInt(0);
    if (xml.findAndDescend(QStringLiteral("opacityAnimableParameters"))) {
        AnimableParameterBlueprint opacity = opacityFromValue(100.0f);
        try {
            AnimableParameterBlueprint::readXml(opacity, xml);
        } catch (...) {
            // The cursor has to leave the element before the exception goes on, or the caller's
            // own rise would end one level too deep.
            xml.rise();
            throw;
        }
        xml.rise();
        record->opacityAnimableParameters = opacity;
    } else if (xml.find(QStringLiteral("opacity"))) {
        // A stored 0.25 becomes 25. The older element is looked for only when the newer one is
        // absent.
        record->opacityAnimableParameters = opacityFromValue(100.0f * float(xml.getDouble(0.0)));
    }
    if (xml.find(QStringLiteral("msaaCorrection")))
        record->msaaCorrection = xml.getBool(false);
    // Without the element the flag follows "ClipGroupEnabled" alone, not the value the constructor
    // took by way of "defaultGroupEffectsClippping".
    if (xml.find(QStringLiteral("effectsClipping")))
        record->effectsClipping = xml.getBool(false);
    else
        record->effectsClipping = currentSettings().store().value(QStringLiteral("ClipGroupEnabled"), false).toBool();
    if (xml.find(QStringLiteral("shadersClipping")))
        record->shadersClipping = xml.getBool(false);
    if (xml.findAndDescend(QStringLiteral("postshaders"))) {
        try {
            while (xml.findNext(QStringLiteral("postshader"))) {
                xml.descend();
                auto shader = std::make_shared<PostShaderBlueprint>();
                PostShaderBlueprint::readXml(xml, *shader);
                xml.rise();
                // The variant is chosen on reading, so a record that names the plain file picks up
                // the group variant wherever that file exists.
                shader->shader->path = groupVariantOf(shader->shader->path);
                record->postshaders.push_back(std::move(shader));
            }
        } catch (...) {
            // Two levels: out of the "postshader" being read, then out of "postshaders".
            xml.rise();
            xml.rise();
            throw;
        }
        xml.rise();
    }
    return record;
}

// ---- the whole group

void GroupContentBlueprint::writeXml(QXmlStreamWriter& writer) const
{
    QXmlPut::putInt(writer, QStringLiteral("renderGroupID"), int(renderGroupID.value()));
    QXmlPut::putString(writer, QStringLiteral("name"), name);
    QXmlPut::putString(writer, QStringLiteral("color"), colorText(color.isValid() ? color : QColor(Qt::black)));
    QXmlPut::putBool(writer, QStringLiteral("folded"), folded);
    QXmlPut::putBool(writer, QStringLiteral("masksFolded"), masksFolded);
    QXmlPut::putBool(writer, QStringLiteral("shapesFolded"), shapesFolded);
    writer.writeStartElement(QStringLiteral("groupEffects"));
    // A record without effects still writes a full default set, because readXml raises an error
    // when an element of the effects is missing.
    if (groupEffects)
        groupEffects->writeXml(writer);
    else
        GroupEffectsBlueprint::makeDefault()->writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("groupObjects"));
    for (const std::shared_ptr<GroupObjectBlueprint>& object : groupObjects)
        if (object)
            object->writeXml(writer);
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("properties"));
    (properties ? *properties : GroupPropertiesBlueprint()).writeXml(writer);
    writer.writeEndElement();
}

std::unique_ptr<GroupContentBlueprint> GroupContentBlueprint::readXml(QXmlGet& xml)
{
    auto record = std::make_unique<GroupContentBlueprint>();
    xml.findOrThrow(QStringLiteral("renderGroupID"));
    // A negative number is taken as 0; cast directly, -1 would become 4294967295.
    record->renderGroupID = RenderGroupID(quint32(std::max(0, xml.getInt(0))));
    xml.findOrThrow(QStringLiteral("name"));
    record->name = xml.getString();
    xml.findOrThrow(QStringLiteral("color"));
    record->color = readColor(xml.getString());
    // The cursor stays on the last of these that is present: the older
    // layout's effects follow it.
    if (xml.find(QStringLiteral("folded")))
        record->folded = xml.getBool(false);
    if (xml.find(QStringLiteral("masksFolded")))
        record->masksFolded = xml.getBool(false);
    if (xml.find(QStringLiteral("shapesFolded")))
        record->shapesFolded = xml.getBool(false);

    // Both layouts use this reader. When an object throws, it undoes only its own descent; in the
    // wrapped layout the caller then leaves "groupObjects" itself.
    auto readObjects = [&record, &xml] {
        while (xml.findNext(QStringLiteral("groupObject"))) {
            xml.descend();
            std::unique_ptr<GroupObjectBlueprint> object;
            try {
                object = GroupObjectBlueprint::readXml(xml);
            } catch (...) {
                xml.rise();
                throw;
            }
            xml.rise();
            record->groupObjects.push_back(std::shared_ptr<GroupObjectBlueprint>(std::move(object)));
        }
    };

    // The layout is decided here. With "groupEffects" present, effects and objects are read inside
    // their own elements; without it they are read straight from the children of "group", going on
    // from the last fold state found.
    if (xml.findAndDescend(QStringLiteral("groupEffects"))) {
        try {
            record->groupEffects = GroupEffectsBlueprint::readXml(xml);
        } catch (...) {
            xml.rise();
            throw;
        }
        xml.rise();
        // A record without "groupObjects" has no objects.
        if (xml.findAndDescend(QStringLiteral("groupObjects"))) {
            try {
                readObjects();
            } catch (...) {
                xml.rise();
                throw;
            }
            xml.rise();
        }
    } else {
        record->groupEffects = GroupEffectsBlueprint::readXml(xml);
        readObjects();
    }

    // Without this element the property elements are looked for among the children of "group"
    // itself.
    if (xml.findAndDescend(QStringLiteral("properties"))) {
        try {
            record->properties = GroupPropertiesBlueprint::readXml(xml);
        } catch (...) {
            xml.rise();
            throw;
        }
        xml.rise();
    } else {
        record->properties = GroupPropertiesBlueprint::readXml(xml);
    }
    return record;
}

QByteArray GroupContentBlueprint::toXml() const
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("group"));
    writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

// Text that does not parse, a root other than "group" and a standard exception raised while
// reading all end in null. A half-read record does not get out, since readXml owns it until it
// returns.
std::unique_ptr<GroupContentBlueprint> GroupContentBlueprint::fromXml(const QByteArray& document)
{
    XmlElement root;
    QString error;
    if (!XmlElement::parse(document, root, &error)) {
        qWarning().noquote() << "GroupContentBlueprint::fromXml Could not read the group: " + error;
        return nullptr;
    }
    if (root.name != QLatin1String("group")) {
        qWarning().noquote() << "GroupContentBlueprint::fromXml Not a group record: " + root.name;
        return nullptr;
    }
    try {
        QXmlGet cursor(root);
        return readXml(cursor);
    } catch (const std::exception& e) {
        qWarning().noquote() << "GroupContentBlueprint::fromXml Could not read the group: "
                                    + QString::fromLatin1(e.what());
        return nullptr;
    }
}

} // namespace OV2
