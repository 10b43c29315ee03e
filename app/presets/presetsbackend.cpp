/*
 * Keeps the presets of one kind in memory in step with their files on disk. Loading walks the
 * library folder, reads each file into an empty preset and sorts the list; saving, renaming and
 * removing change the file and then the list, and end in presetsChanged. The list owns the
 * presets, so raw Preset pointers handed out last only until that preset is taken out, while a
 * PresetID stays usable across removal and undo. A rename may wait for an answer from the user,
 * and the rename flag blocks a second one meanwhile. Removal goes through RemovePresetStep, which
 * holds the file's bytes for the undo.
 */
#include "app/presets/presetsbackend.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/presets/grouppreset.h"
#include "app/presets/presettarget.h"
#include "app/presets/presettargetgroup.h"
#include "app/presets/shaderpreset.h"
#include "app/settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>

namespace OV2 {

namespace {

const QString numberingTemplate = QStringLiteral(" (%1)");

// A range test, so it relies on the effect kinds having consecutive values from GroupEffectsPreset
// to StructureEffectPreset. A non-effect kind inserted between them would be sent to
// makeEffectPreset.
bool isEffectKind(PresetType type)
{
    return int(type) >= int(PresetType::GroupEffectsPreset) && int(type) <= int(PresetType::StructureEffectPreset);
}

// One asker shared by the backends of all kinds. While it is empty, renamePreset falls back to the
// choice dialog.
PresetsBackend::OverwriteAsker& overwriteAsker()
{
    static PresetsBackend::OverwriteAsker asker;
    return asker;
}

void askWithChoiceDialog(const QString& text, std::function<void(PresetsBackend::OverwriteAnswer)> answer)
{
    using Answer = PresetsBackend::OverwriteAnswer;
    DialogChoiceParameters parameters(QStringLiteral("Warning"), text);
    parameters.leftButtonText = QStringLiteral("Keep both");
    parameters.middleButtonText = QStringLiteral("Overwrite");
    parameters.rightButtonText = QString();
    parameters.useDontShowAgain = true;
    parameters.dontShowAgainText = QStringLiteral("Do this everytime");
    parameters.dontShowAgainKey = Settings::PresetsOverwriteWarning;
    parameters.width = 400;
    // The dialog is not modal, so the backend and its list may change before an answer comes. Each
    // handler therefore holds its own copy of the callback.
    parameters.modal = false;
    parameters.onLeft = [answer] { answer(Answer::KeepBoth); };
    parameters.onMiddle = [answer] { answer(Answer::Overwrite); };
    parameters.onCancel = [answer] { answer(Answer::Closed); };
    showDialogChoice(parameters);
}

// A name part that would lead the file out of the kind's folder.
bool leavesFolder(const QString& name)
{
    if (name.contains(QLatin1Char('\\')) || name.trimmed().startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return true;
    // Whole parts are compared after trimming, so "Warm/ .. /Pink" is refused while a part such as
    // "..Pink" passes.
    for (const QString& part : Preset::splitName(name)) {
        const QString trimmed = part.trimmed();
        if (trimmed == QLatin1String("..") || trimmed == QLatin1String("."))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Preset> makeEmptyPreset(PresetType type)
{
    if (isEffectKind(type))
        return makeEffectPreset(type);
    switch (type) {
    case PresetType::ShaderPreset:
        return std::make_unique<ShaderPreset>();
    case PresetType::GroupPreset:
        return std::make_unique<GroupPreset>();
    case PresetType::GroupPropertiesPreset:
        return std::make_unique<GroupPropertiesPreset>();
    default:
        return nullptr;
    }
}

// A null target needs no check of its own: dynamic_cast turns it into null and the result is null.
std::unique_ptr<Preset> capturePreset(PresetType type, const PresetTarget* target)
{
    // Each kind's preset is captured from its own kind of target only.
    auto holding = [](auto preset) -> std::unique_ptr<Preset> {
        // A preset without a blueprint has nothing to store, so it is dropped here and callers
        // need only test for null.
        if (!preset || !preset->blueprint())
            return nullptr;
        return preset;
    };
    if (isEffectKind(type)) {
        auto effects = dynamic_cast<const EffectPresetTarget*>(target);
        // All effect kinds share EffectPresetTarget, so the cast alone cannot tell a border target
        // from a lines target; the type comparison does.
        return effects && effects->type() == type ? holding(effects->createPresetFrom()) : nullptr;
    }
    switch (type) {
    case PresetType::ShaderPreset: {
        auto shader = dynamic_cast<const ShaderPresetTarget*>(target);
        return shader ? holding(std::make_unique<ShaderPreset>(shader->captureBlueprint())) : nullptr;
    }
    case PresetType::GroupPreset: {
        auto group = dynamic_cast<const GroupPresetTarget*>(target);
        return group ? holding(group->createPresetFrom()) : nullptr;
    }
    case PresetType::GroupPropertiesPreset: {
        auto properties = dynamic_cast<const GroupPropertiesPresetTarget*>(target);
        return properties ? holding(properties->createPresetFrom()) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Passing an empty function brings the choice dialog back.
void PresetsBackend::setOverwriteAsker(OverwriteAsker asker)
{
    overwriteAsker() = std::move(asker);
}

PresetsBackend::PresetsBackend(PresetType type, QString libraryFolder)
    : m_type(type), m_folder(libraryFolder.isEmpty() ? userPresetKindFolderPath(int(type)) : std::move(libraryFolder))
{
    // The backend has no QObject parent and is handed to QML. Without this the QML engine could
    // take ownership and delete an object that C++ still owns.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

PresetsBackend::~PresetsBackend() = default;

std::unique_ptr<Preset> PresetsBackend::createEmptyPreset() const
{
    return makeEmptyPreset(m_type);
}

std::unique_ptr<Preset> PresetsBackend::createPresetFrom(PresetTarget* target) const
{
    return capturePreset(m_type, target);
}

// Does not look for files already listed, so loading the same folder twice would list its presets
// twice under different identifiers. When nothing was added there is no sort and no
// presetsChanged.
void PresetsBackend::loadPresets(const QStringList& subdirs)
{
    const std::size_t before = m_entries.size();
    scan(subdirs);
    if (m_entries.size() != before)
        sortPresets();
}

void PresetsBackend::scan(const QStringList& subdirs)
{
    // Symbolic links are left out, so a link to a parent folder cannot make the recursion endless.
    // The order does not matter here because loadPresets sorts afterwards.
    const QDir folder(Preset::folderPath(m_folder, subdirs));
    const QFileInfoList found =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : found) {
        if (entry.isDir()) {
            scan(subdirs + QStringList{entry.fileName()});
            continue;
        }
        // A leading dot does not hide a file on Windows, so ".gitkeep" also has to be excluded by
        // name.
        if (entry.isHidden() || entry.fileName() == QLatin1String(".gitkeep"))
            continue;
        std::unique_ptr<Preset> preset = createEmptyPreset();
        if (preset && preset->initFromFile(m_folder, subdirs, entry.fileName()))
            addPreset(std::move(preset));
    }
}

// Appends without sorting or signalling; callers run sortPresets afterwards. An identifier passed
// in is used as it is, so it must not belong to a listed preset.
PresetID PresetsBackend::addPreset(std::unique_ptr<Preset> preset, PresetID id)
{
    if (id.isNull()) {
        // Skips identifiers that are listed or held for an undo, and 0 should the counter wrap
        // round. With m_next at 4, 4 reserved and 5 listed, the new preset gets 6 and m_next
        // becomes 7.
        while (m_reserved.count(m_next) != 0 || this->preset(PresetID(m_next)) != nullptr || m_next == 0)
            ++m_next;
        id = PresetID(m_next++);
    }
    // A preset restored by an undo ends its reservation here; for a freshly chosen identifier this
    // does nothing.
    m_reserved.erase(id.value());
    m_entries.push_back(Entry{id, std::move(preset)});
    return id;
}

// Hands ownership to the caller, so a caller that ignores the result destroys the preset. No
// signal is sent from here.
std::unique_ptr<Preset> PresetsBackend::takePreset(PresetID id)
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
    if (it == m_entries.end())
        return nullptr;
    std::unique_ptr<Preset> taken = std::move(it->preset);
    m_entries.erase(it);
    return taken;
}

// Holds the identifier of a removed preset so that addPreset does not give it to another one
// before the undo. It fails while the preset is still listed, so takePreset has to come first.
bool PresetsBackend::reserve(PresetID id)
{
    if (id.isNull() || m_reserved.count(id.value()) != 0 || preset(id) != nullptr)
        return false;
    m_reserved.insert(id.value());
    return true;
}

Preset* PresetsBackend::preset(PresetID id) const
{
    for (const Entry& entry : m_entries)
        if (entry.id == id)
            return entry.preset.get();
    return nullptr;
}

int PresetsBackend::userPresetCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry& entry) { return !entry.preset->isBuiltInPreset(); }));
}

// Only the entries are moved, not the Preset objects, so pointers from preset() stay valid across
// a sort. Presets with equal keys keep their relative order.
void PresetsBackend::sortPresets()
{
    // The keys are computed once, from the paths: the entries were just
    // listed or written.
    std::vector<std::pair<QString, Entry>> keyed;
    keyed.reserve(m_entries.size());
    // From here until the list is refilled the entries hold null presets, so nothing may read
    // m_entries in between; the signal is sent only after the refill. The key is made before the
    // entry is moved, since std::move by itself moves nothing.
    for (Entry& entry : m_entries)
        keyed.emplace_back(entry.preset->listedNameWithSubdirs(), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    m_entries.clear();
    for (auto& item : keyed)
        m_entries.push_back(std::move(item.second));
    emit presetsChanged();
}

// The maps carry raw pointers to presets the backend owns. A list kept after a removal would hold
// a dangling one, so read it again on presetsChanged.
QVariantList PresetsBackend::presetsList() const
{
    QVariantList list;
    for (const Entry& entry : m_entries)
        list.push_back(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(entry.id)},
                                   {QStringLiteral("preset"), QVariant::fromValue(entry.preset.get())}});
    return list;
}

QVariantList PresetsBackend::compatibleAndNonBuiltInPresets(const PresetTarget& target) const
{
    QVariantList list;
    for (const Entry& entry : m_entries) {
        if (entry.preset->isBuiltInPreset() || !target.isCompatibleWithPreset(*entry.preset))
            continue;
        list.push_back(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(entry.id)},
                                   {QStringLiteral("preset"), QVariant::fromValue(entry.preset.get())}});
    }
    return list;
}

// Tries the name itself, then the name without a trailing number, then numbers from 1 upwards. If
// "Pink (3)" and "Pink" both clash, it tries "Pink (1)", "Pink (2)" and so on. The loop has no
// upper bound, so clashes must accept some candidate in the end.
QString PresetsBackend::uniqueName(const QString& name, const std::function<bool(const QString&)>& clashes) const
{
    if (!clashes(name))
        return name;
    // Escaping turns "%1" into "\%1", so the placeholder is searched for in its escaped form too.
    // The result matches a space, a bracketed run of digits and, with the "$", the end of the
    // name.
    QString pattern = QRegularExpression::escape(numberingTemplate);
    pattern.replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("\\d+"));
    QString base = name;
    base.remove(QRegularExpression(pattern + QLatin1Char('$')));
    if (!clashes(base))
        return base;
    for (int n = 1;; ++n) {
        const QString candidate = base + numberingTemplate.arg(n);
        if (!clashes(candidate))
            return candidate;
    }
}

QString PresetsBackend::uniqueNewPresetName(const QString& name, const Preset* preset) const
{
    return uniqueName(name, [this, preset](const QString& candidate) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            return !entry.preset->canCoexistWith(preset, candidate);
        });
    });
}

// The preset being renamed is left out of the check, so it never clashes with itself and "pink"
// can become "Pink". Case is ignored because some file systems treat such names as the same file.
QString PresetsBackend::uniqueRenamedPresetName(const QString& name, const Preset* preset) const
{
    return uniqueName(name, [this, preset](const QString& candidate) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
            const Preset* other = entry.preset.get();
            return other != preset && other->baseDir().compare(preset->baseDir(), Qt::CaseInsensitive) == 0
                   && other->nameWithSubdirs().compare(candidate, Qt::CaseInsensitive) == 0;
        });
    });
}

PresetID PresetsBackend::saveNewPreset(PresetTarget* target)
{
    std::unique_ptr<Preset> preset = createPresetFrom(target);
    if (!preset)
        return {};
    // With three user presets the proposal is "Preset 4", and if that clashes it becomes "Preset 4
    // (1)". Built-in presets do not count towards the number.
    const QString proposed = QStringLiteral("Preset %1").arg(userPresetCount() + 1);
    const QString name = uniqueNewPresetName(proposed, preset.get());
    // The file is written before the preset is listed, so a failed save leaves the list as it was.
    if (!preset->saveToFile(m_folder, {}, name)) {
        qWarning().noquote() << QStringLiteral("The new %1 preset could not be saved").arg(presetKindDisplayName(int(m_type)));
        return {};
    }
    const PresetID id = addPreset(std::move(preset));
    sortPresets();
    return id;
}

void PresetsBackend::renamePreset(PresetID id, const QString& name)
{
    QString normalised = name;
    normalised.replace(Preset::pathSeparatorRegularExpression(), QStringLiteral(" / "));
    Preset* renamed = preset(id);
    // A second request made while a question is open is dropped without a warning. These early
    // returns come before the flag is set, so they need not clear it.
    if (m_renameInProgress || !renamed || normalised.isEmpty() || normalised == renamed->nameWithSubdirs())
        return;
    if (leavesFolder(name) || Preset::splitName(name).isEmpty()) {
        qWarning().noquote() << QStringLiteral("Preset renaming refused: \"%1\" is not a preset name").arg(name);
        return;
    }
    m_renameInProgress = true;
    // Kept as an identifier and not as a pointer, because the conflicting preset may be gone by
    // the time the answer arrives.
    PresetID conflicting;
    for (const Entry& entry : m_entries) {
        const Preset* other = entry.preset.get();
        if (other != renamed && other->baseDir().compare(renamed->baseDir(), Qt::CaseInsensitive) == 0
            && other->nameWithSubdirs().compare(normalised, Qt::CaseInsensitive) == 0) {
            conflicting = entry.id;
            break;
        }
    }
    if (conflicting.isNull()) {
        commitRename(id, normalised);
        return;
    }
    // The answer can come after the backend has been destroyed; the guarded pointer is null then
    // and the answer is ignored.
    QPointer<PresetsBackend> self(this);
    auto decide = [self, id, conflicting, normalised](OverwriteAnswer answer) {
        if (!self)
            return;
        QSettings& store = currentSettings().store();
        switch (answer) {
        // commitRename finds the free name, so "Pink" may end up as "Pink (1)".
        case OverwriteAnswer::KeepBoth:
            store.setValue(QStringLiteral("overwritePresetPerDefault"), false);
            self->commitRename(id, normalised);
            break;
        case OverwriteAnswer::Overwrite:
            store.setValue(QStringLiteral("overwritePresetPerDefault"), true);
            // Has to happen before commitRename, which would otherwise still see the name as taken
            // and add a number. That is also what happens if the removal is refused.
            self->removePreset(conflicting);
            self->commitRename(id, normalised);
            break;
        // Clears the flag, or no preset of this kind could be renamed again. No preference is
        // stored.
        case OverwriteAnswer::Closed:
            self->m_renameInProgress = false;
            break;
        }
    };
    // The last stored choice is replayed through the same path as a fresh answer; with none
    // stored, both presets are kept.
    if (currentSettings().dontShowAgain(Settings::PresetsOverwriteWarning)) {
        const bool overwrite = currentSettings().store().value(QStringLiteral("overwritePresetPerDefault"), false).toBool();
        decide(overwrite ? OverwriteAnswer::Overwrite : OverwriteAnswer::KeepBoth);
        return;
    }
    const QString text =
        QStringLiteral("A <b>%1</b> preset with the same name already exists. Do you want to overwrite it ?")
            .arg(presetKindDisplayName(int(m_type)));
    if (overwriteAsker())
        overwriteAsker()(text, decide);
    else
        askWithChoiceDialog(text, decide);
}

// The flag is cleared before the lookup, so a preset that vanished while the question was open
// does not leave renaming blocked.
void PresetsBackend::commitRename(PresetID id, const QString& name)
{
    m_renameInProgress = false;
    Preset* renamed = preset(id);
    if (!renamed)
        return;
    renamed->rename(uniqueRenamedPresetName(name, renamed));
    sortPresets();
}

// The removal of one preset file, kept with its bytes so the undo can put
// it back under the same identifier.
class RemovePresetStep
{
public:
    // Shared by the redo and undo of one removal. Each redo fills it again from the current file,
    // because an undo may have restored the file under another name.
    struct State
    {
        QString baseDir;
        QStringList subdirs;
        QString name;
        QByteArray content;
        // True only while the preset is out of the list through this step, so an undo after a
        // refused removal does nothing.
        bool removed = false;
    };

    static void redo(PresetsBackend* backend, PresetID id, State& state)
    {
        state.removed = false;
        Preset* preset = backend ? backend->preset(id) : nullptr;
        if (!preset)
            return;
        QFile file(preset->filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            // Without its bytes the file could never come back: keep it.
            qWarning().noquote() << QStringLiteral("Preset removal refused: %1 cannot be read").arg(preset->filePath());
            return;
        }
        state.content = file.readAll();
        file.close();
        // The location is copied now because the preset is destroyed by the takePreset call below.
        state.baseDir = preset->baseDir();
        state.subdirs = preset->subdirs();
        state.name = QFileInfo(preset->filePath()).fileName();
        preset->removeFile();
        backend->takePreset(id);
        if (!backend->reserve(id))
            qWarning("Could not reserve PresetID");
        state.removed = true;
        emit backend->presetsChanged();
    }

    static void undo(PresetsBackend* backend, PresetID id, State& state)
    {
        if (!backend || !state.removed)
            return;
        const QString folder = Preset::folderPath(state.baseDir, state.subdirs);
        // The sub-folder may have disappeared since the removal.
        QDir().mkpath(folder);
        // Another preset may have taken the name meanwhile (an overwrite):
        // the restored file gets a free name instead of replacing it.
        state.name = backend->uniqueName(state.name, [&folder](const QString& candidate) {
            return QFileInfo::exists(folder + candidate);
        });
        // QSaveFile puts the file in place only on commit, so a failed write leaves no partial
        // preset. The identifier stays reserved in that case.
        QSaveFile file(folder + state.name);
        if (!file.open(QIODevice::WriteOnly) || file.write(state.content) != state.content.size() || !file.commit()) {
            qWarning().noquote() << QStringLiteral("Preset restore failed: %1").arg(file.errorString());
            return;
        }
        std::unique_ptr<Preset> preset = backend->createEmptyPreset();
        if (!preset)
            return;
        preset->initFromFile(state.baseDir, state.subdirs, state.name);
        // Reusing the identifier lets other undo steps that refer to this preset find it again.
        backend->addPreset(std::move(preset), id);
        state.removed = false;
        backend->sortPresets();
    }
};

void PresetsBackend::removePreset(PresetID id)
{
    if (!preset(id))
        return;
    // Both lambdas share this state, which lives as long as either of them. If the backend is
    // gone, they pass null and the step does nothing.
    auto state = std::make_shared<RemovePresetStep::State>();
    QPointer<PresetsBackend> self(this);
    auto redo = [self, id, state] { RemovePresetStep::redo(self.data(), id, *state); };
    auto undo = [self, id, state] { RemovePresetStep::undo(self.data(), id, *state); };
    if (UndoRedoStack::exists()) {
        UndoRedoStack::instance()->pushAction(UndoRedoLambdaAction::immediate(redo, undo));
        return;
    }
    // With no undo stack the removal runs at once and cannot be undone.
    redo();
}

} // namespace OV2
