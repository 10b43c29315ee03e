/*
 * Turns group presets into XML and back, and hands their records to callers. Reading builds a
 * record from the body, taking each half from its wrapper element or from the root; writing puts
 * the same elements back. Taking a record moves it out of the preset, which is then refilled from
 * its file or, without one, from a copy, so later edits by the taker don't reach the preset.
 */
#include "app/presets/grouppreset.h"

#include "app/Groups/groupcontentblueprint.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "src/ressource/qxmlputget.h"

#include <QXmlStreamWriter>

namespace OV2 {

namespace {

// Reads with `read` inside the wrapper when it is there, else among the
// root's own children; the cursor ends where it started.
template<class Read>
auto readWrapped(QXmlGet& xml, const QString& wrapper, Read read)
{
    if (!xml.findAndDescend(wrapper))
        return read(xml);
    try {
        auto result = read(xml);
        xml.rise();
        return result;
    } catch (...) {
        // Only a successful descent gets here, so this one rise undoes it before the error travels
        // on.
        xml.rise();
        throw;
    }
}

// `held` is the preset's own blueprint member, so a reload that runs readBody fills it again while
// `taken` keeps the old record.
template<class T>
std::shared_ptr<T> takeAndReload(std::shared_ptr<T>& held, Preset& preset, std::shared_ptr<T> (*copy)(const T&))
{
    std::shared_ptr<T> taken = std::move(held);
    held.reset();
    if (!preset.filePath().isEmpty())
        preset.reloadFromFile();
    else if (taken)
        held = copy(*taken);
    return taken;
}

// Copying the struct itself would only share its two pointers, so each half is cloned; a null half
// stays null.
std::shared_ptr<GroupPresetBlueprint> copyGroup(const GroupPresetBlueprint& from)
{
    auto to = std::make_shared<GroupPresetBlueprint>();
    if (from.effects)
        to->effects = std::make_shared<GroupEffectsBlueprint>(*from.effects);
    if (from.properties)
        to->properties = std::make_shared<GroupPropertiesBlueprint>(*from.properties);
    return to;
}

std::shared_ptr<GroupPropertiesBlueprint> copyProperties(const GroupPropertiesBlueprint& from)
{
    return std::make_shared<GroupPropertiesBlueprint>(from);
}

} // namespace

GroupPreset::GroupPreset(std::shared_ptr<GroupPresetBlueprint> blueprint) : m_blueprint(std::move(blueprint)) {}

void GroupPreset::readBody(QXmlGet& xml)
{
    auto record = std::make_shared<GroupPresetBlueprint>();
    record->effects = readWrapped(xml, QStringLiteral("effects"), [](QXmlGet& x) {
        return std::shared_ptr<GroupEffectsBlueprint>(GroupEffectsBlueprint::readXml(x));
    });
    record->properties = readWrapped(xml, QStringLiteral("properties"), [](QXmlGet& x) {
        return std::shared_ptr<GroupPropertiesBlueprint>(GroupPropertiesBlueprint::readXml(x));
    });
    // Stored last: if either half throws while being read, the previous record stays.
    m_blueprint = std::move(record);
}

void GroupPreset::writeBody(QXmlStreamWriter& xml) const
{
    // Without a record not even the wrappers are written; with one, a null half is written as
    // defaults.
    if (!m_blueprint)
        return;
    xml.writeStartElement(QStringLiteral("effects"));
    (m_blueprint->effects ? m_blueprint->effects : GroupEffectsBlueprint::makeDefault())->writeXml(xml);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("properties"));
    (m_blueprint->properties ? *m_blueprint->properties : GroupPropertiesBlueprint()).writeXml(xml);
    xml.writeEndElement();
}

std::shared_ptr<GroupPresetBlueprint> GroupPreset::takeBlueprint()
{
    return takeAndReload(m_blueprint, *this, &copyGroup);
}

GroupPropertiesPreset::GroupPropertiesPreset(std::shared_ptr<GroupPropertiesBlueprint> blueprint)
    : m_blueprint(std::move(blueprint))
{
}

void GroupPropertiesPreset::readBody(QXmlGet& xml)
{
    m_blueprint = std::shared_ptr<GroupPropertiesBlueprint>(GroupPropertiesBlueprint::readXml(xml));
}

void GroupPropertiesPreset::writeBody(QXmlStreamWriter& xml) const
{
    if (m_blueprint)
        m_blueprint->writeXml(xml);
}

std::shared_ptr<GroupPropertiesBlueprint> GroupPropertiesPreset::takeBlueprint()
{
    return takeAndReload(m_blueprint, *this, &copyProperties);
}

} // namespace OV2
