// The main window's part in the project's life: emptying it for a load or a
// new project, the title that names its file, and the objects the project
// file's blocks read into and write from.

#include "app/mainwindow.h"

#include "app/Actions/undoredostack.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/layers/sliceselector.h"
#include "app/media/mediacontroller.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Canevas/backgroundcontroller.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "src/interface/projectionmanager.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QPointer>

#include <atomic>
#include <memory>

void MainWindow::clearProject(bool withDefaultContent, std::function<void()> given)
{
    // done runs once, when all of it is over, whichever completion comes
    // last and on whatever thread.
    auto pending = std::make_shared<std::atomic<bool>>(true);
    std::function<void()> done = [pending, given = std::move(given)] {
        if (pending->exchange(false) && given)
            given();
    };
    // The bindings of the project go first: the learnable controls and the
    // assignments pages forget them before the content they drive goes.
    if (OV2::BindingsDialog* bindings = OV2::bindingsDialog()) {
        QPointer<MainWindow> self(this);
        bindings->clearAllBindings([self, withDefaultContent, done = std::move(done)]() mutable {
            if (self)
                self->clearProjectContent(withDefaultContent, std::move(done));
            else if (done)
                done();
        });
        return;
    }
    clearProjectContent(withDefaultContent, std::move(done));
}

void MainWindow::clearProjectContent(bool withDefaultContent, std::function<void()> done)
{
    // The sequences go through undoable removals, each waited for: once
    // they have run, the stack is emptied again, so that the new or loaded
    // project starts with nothing to undo (an undo would bring back a
    // sequence of the project that was closed).
    QPointer<MainWindow> window(this);
    auto finish = [window, done = std::move(done)] {
        if (window && window->m_undoRedoStack)
            window->m_undoRedoStack->clear();
        if (done)
            done();
    };
    if (m_undoRedoStack)
        m_undoRedoStack->clear();
    // The closed project's cues, sound, length and auto-pilot go with it: a
    // new project starts with an empty timeline (a loaded one replaces them).
    if (m_sequenceDisplayer)
        m_sequenceDisplayer->resetPlaybackSettings();
    if (m_mediaController)
        m_mediaController->clear();
    if (m_audioAnalysis)
        m_audioAnalysis->reset();
    if (OV2::SliceSelector::exists())
        OV2::SliceSelector::instance()->reset();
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
    const QString project = m_projectManager ? m_projectManager->projectName() : QString();
    setWindowTitle(titleBase() + project + QStringLiteral(" [*]"));
}

void MainWindow::installProjectBlockServices()
{
    using namespace OV2;
    ProjectBlockServices s;
    s.maps = mappingManager();
    s.masterShaders = masterShadersListBackend();
    s.media = mediaController();
    SequenceDisplayer* displayer = sequenceDisplayer();
    s.settings.displayer = displayer;
    s.settings.autoPilot = displayer ? displayer->autoPilotBackend() : nullptr;
    s.settings.audioAnalysis = audioAnalysis();
    s.settings.background = backgroundController();
    ProjectionManager* projection = projectionManager();
    s.settings.masterOpacity = [projection] { return projection ? projection->masterOpacity() : 1.0f; };
    s.settings.setMasterOpacity = [projection](float opacity) {
        if (projection)
            projection->setMasterOpacity(opacity);
    };
    // The slice selector shows its crop in one unit; the project keeps it.
    s.settings.sliceCropUnit = [] {
        return SliceSelector::exists() ? int(SliceSelector::instance()->cropUnit()) : int(SliceSelector::CropUnit::Pixel);
    };
    s.settings.setSliceCropUnit = [](int unit) {
        if (SliceSelector::exists())
            SliceSelector::instance()->setCropUnit(unit == 1 ? SliceSelector::CropUnit::Pixel : SliceSelector::CropUnit::Percentage);
    };
    s.settings.sequenceOf = [](SceneID id) -> std::optional<std::pair<QString, QColor>> {
        if (!SequenceManager::exists())
            return std::nullopt;
        if (SequenceBackend* sequence = SequenceManager::instance()->sequence(id))
            return std::make_pair(sequence->name(), sequence->color());
        return std::nullopt;
    };
    s.fileVersion = [projects = m_projectManager.get()] { return projects->version(); };
    // Bindings whose command is a learnable control go to the assignments
    // dialog, which also shows the ones that wait for their command.
    s.placeBindings = [](std::vector<Binding> bindings, std::function<void(std::vector<Binding>)> done) {
        if (BindingsDialog* dialog = bindingsDialog())
            dialog->restoreLoadedBindings(std::move(bindings), std::move(done));
        else if (done)
            done(std::move(bindings));
    };
    s.showPendingBinding = [](const Binding& binding) {
        if (BindingsDialog* dialog = bindingsDialog())
            dialog->addMissingBindingRows(binding);
    };
    s.learnableBindings = [] {
        BindingsDialog* dialog = bindingsDialog();
        return dialog ? dialog->learnableBindings() : std::vector<Binding>();
    };
    s.actionIds = [](const BindingControllerBase& installed) {
        const auto* controller = dynamic_cast<const BindingController*>(&installed);
        return controller ? controller->actionIds() : std::vector<int>();
    };
    setProjectBlockServices(std::move(s));
}
