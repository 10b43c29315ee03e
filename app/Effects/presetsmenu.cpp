#include "app/Effects/presetsmenu.h"

#include "app/Effects/grouppreset.h"
#include "app/Effects/presetsfolders.h"
#include "app/Effects/presettarget.h"
#include "app/Effects/presettargetgroup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

#include <mutex>

namespace OV2 {

namespace {

QPointer<PresetsMenu>& currentMenu()
{
    static QPointer<PresetsMenu> menu;
    return menu;
}

std::mutex& askerMutex()
{
    static std::mutex m;
    return m;
}

PresetsMenu::NameAsker& nameAsker()
{
    static PresetsMenu::NameAsker asker;
    return asker;
}

QString askName(QWidget* parent)
{
    return QInputDialog::getText(parent, QStringLiteral("Save preset"), QStringLiteral("Preset name:"));
}

bool isEffectKind(PresetType type)
{
    return int(type) >= int(PresetType::GroupEffectsPreset) && int(type) <= int(PresetType::StructureEffectPreset);
}

const char* const menuStyle = "QMenu { background-color: #434343; opacity:0.8; color: #eeeeee; border-radius: 0; }"
                              "QMenu::item { padding-right: 20px; padding-left: 26px; }"
                              "QMenu::item:selected { background-color: #ffb11b; color: #4a4a4a; }"
                              "QMenu::item:disabled { color: grey; }"
                              "QMenu::item:disabled:selected { background-color: lightgray; }";

} // namespace

std::unique_ptr<Preset> makeEmptyPreset(PresetType type)
{
    if (isEffectKind(type))
        return std::make_unique<EffectPreset>(type);
    if (type == PresetType::GroupPreset)
        return std::make_unique<GroupPreset>();
    if (type == PresetType::GroupPropertiesPreset)
        return std::make_unique<GroupPropertiesPreset>();
    return nullptr;
}

std::unique_ptr<Preset> capturePreset(PresetType type, const PresetTarget* target)
{
    if (isEffectKind(type)) {
        auto effects = dynamic_cast<const EffectPresetTarget*>(target);
        if (!effects || effects->type() != type)
            return nullptr;
        std::unique_ptr<EffectPreset> preset = effects->createPresetFrom();
        if (!preset || !preset->blueprint())
            return nullptr;
        return preset;
    }
    if (type == PresetType::GroupPreset) {
        auto group = dynamic_cast<const GroupPresetTarget*>(target);
        std::unique_ptr<GroupPreset> preset = group ? group->createPresetFrom() : nullptr;
        if (!preset || !preset->blueprint())
            return nullptr;
        return preset;
    }
    if (type == PresetType::GroupPropertiesPreset) {
        auto properties = dynamic_cast<const GroupPropertiesPresetTarget*>(target);
        std::unique_ptr<GroupPropertiesPreset> preset = properties ? properties->createPresetFrom() : nullptr;
        if (!preset || !preset->blueprint())
            return nullptr;
        return preset;
    }
    return nullptr;
}

PresetsMenu::PresetsMenu(PresetType type, PresetTarget* target, QStringList folders, QWidget* parent)
    : QMenu(parent), m_type(type), m_target(target), m_folders(std::move(folders))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString::fromLatin1(menuStyle));
    m_reset = new QAction(QStringLiteral("Reset values (Default OV)"), this);
    m_randomize = new QAction(QStringLiteral("Randomize values"), this);
    m_save = new QAction(QStringLiteral("Save current values as..."), this);
    connect(m_reset, &QAction::triggered, this, [this] {
        if (m_target)
            m_target->resetToDefaults(true, [] {});
    });
    connect(m_randomize, &QAction::triggered, this, [this] {
        if (m_target)
            m_target->randomize(true, [] {});
    });
    connect(m_save, &QAction::triggered, this, [this] {
        NameAsker asker;
        {
            std::lock_guard<std::mutex> guard(askerMutex());
            asker = nameAsker();
        }
        const QString name = asker ? asker(parentWidget()) : askName(parentWidget());
        if (!name.isEmpty())
            saveCurrentValuesAs(name);
    });
    populate();
}

PresetsMenu::~PresetsMenu() = default;

PresetsMenu* PresetsMenu::open(const QPoint& globalPoint, PresetType type, PresetTarget* target)
{
    if (!target) {
        qWarning("Presets menu: nothing to apply presets to");
        return nullptr;
    }
    QStringList folders{userPresetKindFolderPath(int(type)), factoryPresetsFolderPath() + presetKindFolder(int(type))};
    auto* menu = new PresetsMenu(type, target, folders, QApplication::activeWindow());
    currentMenu() = menu;
    menu->popup(globalPoint);
    return menu;
}

PresetsMenu* PresetsMenu::current()
{
    return currentMenu().data();
}

void PresetsMenu::setNameAsker(NameAsker asker)
{
    std::lock_guard<std::mutex> guard(askerMutex());
    nameAsker() = std::move(asker);
}

void PresetsMenu::populate()
{
    if (m_target)
        m_target->saveCurrentState();
    addAction(m_reset);
    for (const QString& folder : m_folders)
        addEntries(folder);
    addSeparator();
    if (m_target && m_target->canRandomize()) {
        addAction(m_randomize);
        addSeparator();
    }
    addAction(m_save);
}

void PresetsMenu::addEntries(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (files.isEmpty())
        return;
    addSeparator();
    for (const QFileInfo& file : files) {
        std::unique_ptr<Preset> preset = makeEmptyPreset(m_type);
        if (!preset)
            return;
        const QString path = file.absoluteFilePath();
        const bool readable = preset->initFromFile(path);
        if (readable && m_target && !m_target->isCompatibleWithPreset(preset.get()))
            continue;
        auto* entry = new QAction(file.fileName(), this);
        if (!readable) {
            qWarning().noquote() << QStringLiteral("Presets menu: the preset file %1 cannot be read").arg(path);
            entry->setEnabled(false);
            entry->setToolTip(QStringLiteral("This preset file cannot be read"));
        }
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { commit(path); });
        addAction(entry);
        m_entries.push_back(entry);
    }
}

QAction* PresetsMenu::presetAction(const QString& name) const
{
    for (QAction* entry : m_entries)
        if (entry->text() == name)
            return entry;
    return nullptr;
}

void PresetsMenu::commit(const QString& path)
{
    if (!m_target)
        return;
    // Read again: the file may have changed since the menu was filled.
    std::shared_ptr<Preset> preset(makeEmptyPreset(m_type));
    if (!preset || !preset->initFromFile(path)) {
        qWarning().noquote() << QStringLiteral("Presets menu: the preset %1 was not applied, its file cannot be read")
                                    .arg(path);
        return;
    }
    m_target->applyPreset(preset.get(), true, [preset] {});
}

bool PresetsMenu::saveCurrentValuesAs(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")) {
        qWarning().noquote() << QStringLiteral("Presets menu: \"%1\" is not a preset name").arg(name);
        return false;
    }
    if (m_folders.isEmpty() || m_folders.front().isEmpty()) {
        qWarning("Presets menu: no folder to save presets of this kind");
        return false;
    }
    std::unique_ptr<Preset> preset = capturePreset(m_type, m_target.data());
    if (!preset) {
        qWarning("Presets menu: nothing to save");
        return false;
    }
    return preset->saveToFile(QDir(m_folders.front()).filePath(trimmed));
}

} // namespace OV2
