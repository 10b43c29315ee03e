/*
 * Brings a sequence's audio file into its settings by way of the asset table, and makes the choice
 * of a file undoable. chooseFile builds the two steps, each of which calls assignFile; that hands
 * the asset controller a factory for the settings, whose callbacks store the path. Completions are
 * passed along the whole chain, so the undo stack learns when a step is done.
 */
#include "app/sequences/sequenceaudioassetfactory.h"

#include "app/Actions/sequenceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/sequences/audiohelper.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"

namespace OV2 {

SequenceAudioAssetFactory::SequenceAudioAssetFactory(SequenceSettings* settings)
    : AssetFactory(AudioKind), m_settings(settings)
{
}

void SequenceAudioAssetFactory::createAsset(const QString& path, std::function<void()> completion)
{
    // The guarded pointer is null once the settings are destroyed; the completion still runs, so
    // whoever waits for the asset goes on.
    if (m_settings) {
        m_settings->audioPlayer()->setFilePath(path);
        m_settings->setAudioFilePath(path);
        SequenceManager::markProjectModified();
    }
    if (completion)
        completion();
}

void SequenceAudioAssetFactory::createMissingAsset(const QString& path, std::function<void()> completion)
{
    if (m_settings)
        m_settings->setAudioFilePath(path);
    if (completion)
        completion();
}

void SequenceAudioAssetFactory::assignFile(AssetController& assets, SequenceSettings* settings, const QString& path,
                                           std::function<void(bool)> completion)
{
    // Without settings or a path the answer is false at once and the asset table is not asked.
    if (!settings || path.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    assets.createAssetFromFile(path, std::make_shared<SequenceAudioAssetFactory>(settings), [completion](bool found) {
        if (completion)
            completion(found);
    });
}

void SequenceAudioAssetFactory::chooseFile(SceneID sequence, const QString& path)
{
    // Looks the settings up by sequence identifier at each use, because a step can run long after
    // this call, when the pointer held now may be gone.
    auto settingsOf = [sequence]() -> SequenceSettings* {
        SequenceBackend* s = SequenceManager::exists() ? SequenceManager::instance()->sequence(sequence) : nullptr;
        return s ? s->settings() : nullptr;
    };
    SequenceSettings* settings = settingsOf();
    if (!settings || settings->audioFilePath() == path)
        return;
    // Makes the step that leads to one file. With "a.wav" chosen where there was none, redo
    // assigns "a.wav" and undo, given an empty path, removes the audio.
    auto choose = [settingsOf](const QString& file) {
        return [settingsOf, file](const UndoRedoAction::Completion& done) {
            SequenceSettings* target = settingsOf();
            if (target && file.isEmpty())
                target->removeAudioFile();
            if (!target || file.isEmpty()) {
                done();
                return;
            }
            assignFile(*target, target, file, [done](bool) { done(); });
        };
    };
    // The former path is read here, before the first redo overwrites it.
    auto action = std::make_unique<SequenceLambdaAction>(sequence, choose(path), choose(settings->audioFilePath()));
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action));
    else
        action->redo([] {});
}

} // namespace OV2
