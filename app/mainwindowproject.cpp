// The main window's part in the project's life: emptying it for a load or a
// new project, and the title that names its file.

#include "app/mainwindow.h"

#include "app/Actions/undoredostack.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "src/interface/projectionmanager.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QPointer>

#include <optional>
#include <utility>

void MainWindow::clearProject(bool withDefaultContent, std::function<void()> done)
{
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    if (m_undoRedoStack)
        m_undoRedoStack->clear();
    if (m_mediaController)
        m_mediaController->clear();
    if (m_audioAnalysis)
        m_audioAnalysis->reset();
    if (!OV2::SequenceManager::exists()) {
        if (OV2::MappingManager::exists())
            OV2::MappingManager::instance()->removeAllMappings();
        finish();
        return;
    }
    // The sequences hold the shapes' objects: they go before the maps. The
    // default content is a grid with a first sequence on a new map.
    OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    QPointer<OV2::SequenceDisplayerPrivate> engine(m_playbackEngine.get());
    QPointer<OV2::SequenceManager> manager(sequences);
    sequences->clear(false, [manager, engine, withDefaultContent, finish] {
        if (OV2::MappingManager::exists())
            OV2::MappingManager::instance()->removeAllMappings();
        if (!withDefaultContent || !manager) {
            finish();
            return;
        }
        manager->clear(true, [manager, engine, finish] {
            if (manager && engine && manager->editedSequence())
                engine->setDisplayedSequence(manager->editedSequence());
            finish();
        });
    });
}

void MainWindow::updateTitle()
{
    // "[*]" is where the title shows unsaved changes (setWindowModified).
    const QString file = m_projectManager ? m_projectManager->projectFileName() : QString();
    setWindowTitle(OV2::productName() + (file.isEmpty() ? QString() : QStringLiteral(" - ") + file)
                   + QStringLiteral("[*]"));
}

void MainWindow::installProjectBlockServices()
{
    // What the project file's blocks read into and write from; the output
    // set-up joins once the render context runs.
    OV2::ProjectBlockServices services;
    services.maps = m_mappingManager.get();
    services.sequences = OV2::SequenceManager::exists() ? OV2::SequenceManager::instance() : nullptr;
    services.masterShaders = m_masterShaders.get();
    services.media = m_mediaController.get();
    OV2::SettingsServices& settings = services.settings;
    settings.autoPilot = m_sequenceDisplayer ? m_sequenceDisplayer->autoPilotBackend() : nullptr;
    settings.displayer = m_sequenceDisplayer.get();
    settings.audioAnalysis = m_audioAnalysis.get();
    settings.background = m_backgroundController.get();
    settings.outputSetup = OV2::OutputSetupBackend::exists() ? OV2::OutputSetupBackend::instance() : nullptr;
    if (OV2::ProjectionManager* projections = m_projectionManager.get()) {
        settings.masterOpacity = [projections] { return projections->masterOpacity(); };
        settings.setMasterOpacity = [projections](float opacity) { projections->setMasterOpacity(opacity); };
    }
    settings.sliceCropUnit = [this] { return m_sliceCropUnit; };
    settings.setSliceCropUnit = [this](int unit) { m_sliceCropUnit = unit; };
    if (!settings.masterOpacity) {
        settings.masterOpacity = [] { return 1.0f; };
        settings.setMasterOpacity = [](float) {};
    }
    settings.sequenceOf = [](OV2::SceneID id) -> std::optional<std::pair<QString, QColor>> {
        if (!OV2::SequenceManager::exists())
            return std::nullopt;
        const OV2::SequenceBackend* sequence = OV2::SequenceManager::instance()->sequence(id);
        if (!sequence)
            return std::nullopt;
        return std::make_pair(sequence->name(), sequence->color());
    };
    OV2::ProjectManager* projects = m_projectManager.get();
    services.fileVersion = [projects] { return projects->version(); };
    OV2::setProjectBlockServices(std::move(services));
}
