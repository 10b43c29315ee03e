/*
 * Opens, creates, saves and recovers projects, and keeps the current path and the modified mark. A
 * load reads and checks the whole file first, then runs a list of stages one after another on the
 * manager's thread; m_load identifies the running load, so late answers from an earlier one are
 * dropped. Saving serialises the blocks on the calling thread and queues the bytes on the file
 * writer, whose completion updates the path and the mark. Edit and generation counters decide
 * whether an edit made around a save still counts as unsaved. The last part keeps each project
 * file in a marked folder of its own.
 */
#include "app/SaveLoad/projectmanager.h"


#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/collectmedia.h"
#include "app/SaveLoad/legacydecrypt.h"
#include "app/SaveLoad/mapelements.h"
#include "app/SaveLoad/projectblocks.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/globalaccessors.h"
#include "app/windowservices.h"
#include "app/settings.h"
#include "app/sharedconstants.h"
#include "src/core/glmanager.h"
#include "src/core/heaprelease.h"
#include "src/ressource/qxmlputget.h"

#include <QMainWindow>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QtEndian>

#include <exception>
#include <utility>

// Q_INIT_RESOURCE declares an external function and does not work inside a namespace, hence this
// global wrapper.
static void initProjectFolderResources()
{
    Q_INIT_RESOURCE(projectfolder);
}

namespace OV2 {

namespace {

QSettings& store()
{
    return currentSettings().store();
}

// The reason a stage failed, for the log and the message.
QString stageFailure(const QString& stage, const QString& detail)
{
    return detail.isEmpty() ? QStringLiteral("the block \"%1\" could not be read").arg(stage)
                            : QStringLiteral("the block \"%1\" could not be read (%2)").arg(stage, detail);
}

// Only chooses between the plain and the legacy form and does not validate. A UTF-8 byte order
// mark and leading white space are passed over: EF BB BF 0A 3C starts at index 3, skips the line
// feed and finds '<' at 4. Empty or blank input gives false.
bool startsLikeXml(const QByteArray& bytes)
{
    int i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

QString tutorialsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data") + QStringLiteral("/Tutorials");
}

} // namespace

QString uniqueNameInList(const QStringList& names, const QString& base, const QString& suffixPattern)
{
    // A free base is returned untouched, even when it already ends in a numbered suffix.
    if (!names.contains(base, Qt::CaseSensitive))
        return base;
    // Builds an expression for an existing suffix. For " - %1" the escape puts a backslash before
    // the percent sign, so the first replacement finds the placeholder; the second catches a "%1"
    // that was left unescaped.
    QString pattern = QRegularExpression::escape(suffixPattern);
    pattern.replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("\\d+"));
    pattern.replace(QStringLiteral("%1"), QStringLiteral("\\d+"));
    // Anchored at the end, so just a trailing number goes. With "New Project - 1" taken, the stem
    // is "New Project", and numbering does not pile up as "New Project - 1 - 1".
    const QString stem = QString(base).remove(QRegularExpression(pattern + QStringLiteral("$")));
    // The bare stem is tried before any number. With "New Project" and "New Project - 1" in the
    // list, the loop tries the stem, then 1, and returns "New Project - 2".
    QString candidate = stem;
    int i = 0;
    while (names.contains(candidate, Qt::CaseSensitive))
        candidate = stem + suffixPattern.arg(++i);
    return candidate;
}

// One running load: the reader all its stages share, its stages, and
// whether the current project has been emptied yet.
struct ProjectManager::Load
{
    QString path;
    bool addToRecentProjects = false;
    // Run at the end of a load that succeeds; a load that fails drops it uncalled.
    std::function<void()> done;
    std::shared_ptr<QXmlGet> reader;
    std::vector<Stage> stages;
    // The stage last started, which the watchdog names when it fires.
    QString currentStage;
    // Set as the clear begins. It decides what a failure leaves behind: the current project
    // untouched, or an empty one with default content.
    bool cleared = false;
    // Rendering was paused by this load and was on before.
    bool resumeRendering = false;
};

ProjectManager::ProjectManager(QObject* parent)
    : ProjectManager(projectBlocks(), parent)
{
}

// Only the address of the table is kept, so the vector must outlive the manager.
ProjectManager::ProjectManager(const std::vector<ProjectBlock>& blocks, QObject* parent)
    : QObject(parent), m_blocks(&blocks)
{
    // One timer serves the stages in turn, and runStage restarts it for each. It fires from the
    // event loop, so a stage that blocks this thread is not interrupted, and a timeout without a
    // load does nothing.
    m_stageWatchdog.setSingleShot(true);
    connect(&m_stageWatchdog, &QTimer::timeout, this, [this] {
        if (m_load)
            failCurrentLoad(stageFailure(m_load->currentStage, QStringLiteral("it did not finish")));
    });
}

ProjectManager::~ProjectManager()
{
    // A save asked for before the end reaches the disk and is told.
    m_writer.waitForWrites();
}

void ProjectManager::setServices(Services services)
{
    m_services = std::move(services);
}

void ProjectManager::setBusy(bool busy)
{
    // Only a change is passed on, so repeated calls do not show or hide the busy display twice.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_services.showBusy)
        m_services.showBusy(busy);
}

// ---- state

void ProjectManager::followLoads(QObject* context, std::function<void()> started, std::function<void()> loaded)
{
    // The context owns both connections: they end when it is destroyed.
    connect(this, &ProjectManager::projectLoadingStarted, context, std::move(started));
    connect(this, &ProjectManager::projectLoaded, context, std::move(loaded));
}

void ProjectManager::markModified()
{
    // Counted before the loading test, so an edit during a load raises the counter too.
    // onProjectFileWritten compares this count with the one taken when the document was
    // serialised.
    ++m_editCount;
    if (m_loading.load())
        return;
    // Queued on the manager's own (GUI) thread, even from there; the
    // manager as context drops the call if it is gone by then. A mark made
    // before the project was last set unmodified (saved, loaded, new) is
    // dropped when it arrives after that.
    const quint64 generation = m_unmodifiedGeneration.load();
    // The conditions are tested again on arrival, as a load or the closing may have begun
    // meanwhile. A mark queued at generation 4 that arrives after a save raised it to 5 is
    // dropped.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            const OV2::WindowServices* window = OV2::WindowServices::existing();
            if (m_loading.load() || (window && window->isClosing()) || generation != m_unmodifiedGeneration.load())
                return;
            applyModifiedMark();
        },
        Qt::QueuedConnection);
}

void ProjectManager::applyModifiedMark()
{
    // exchange returns the old value, so the signal goes out on the change from unmodified only,
    // while the recovery copy is told of each mark.
    const bool changed = !m_modified.exchange(true);
    if (m_recovery)
        m_recovery->onEdited();
    // Each setting of the mark retitles the window on the display
    // server (a round trip); an edit of many shapes marks it often.
    if (OV2::WindowServices* target = OV2::WindowServices::existing(); target && !target->widget()->isWindowModified())
        target->widget()->setWindowModified(true);
    if (changed)
        emit m_notifier.modifiedChanged(true);
}

void ProjectManager::setModified(bool modified)
{
    if (modified) {
        // Only queued: m_modified may still be false when this returns. Code that needs the mark
        // at once calls applyModifiedMark.
        markModified();
        return;
    }
    // Raised first, so marks queued up to now no longer match when they arrive and cannot set the
    // mark again.
    ++m_unmodifiedGeneration;
    const bool changed = m_modified.exchange(false);
    // With nothing left unsaved the recovery copy has no purpose; it is dropped only when there
    // was a mark to clear.
    if (changed && m_recovery)
        m_recovery->discard();
    if (OV2::WindowServices* target = OV2::WindowServices::existing())
        target->widget()->setWindowModified(false);
    if (changed)
        emit m_notifier.modifiedChanged(false);
}

QString ProjectManager::projectName() const
{
    // completeBaseName cuts the last extension only, so a file named "show.v2.x" gives "show.v2".
    return m_currentProjectPath.isEmpty() ? QString() : QFileInfo(m_currentProjectPath).completeBaseName();
}

QString ProjectManager::projectFileName() const
{
    return m_currentProjectPath.isEmpty() ? QString() : QFileInfo(m_currentProjectPath).fileName();
}

void ProjectManager::setProjectPath(const QString& path)
{
    m_currentProjectPath = path;
    // The asset folder follows the path, so m_currentProjectPath should be changed through here. A
    // project without a file has an empty asset folder.
    AssetManager::setProjectFolder(path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
}

void ProjectManager::clearProject(bool withDefaultContent, std::function<void()> done)
{
    // An installed service takes precedence over the window, which lets the manager run without
    // one.
    if (m_services.clearProject) {
        m_services.clearProject(withDefaultContent, std::move(done));
        return;
    }
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        window->clearProject(withDefaultContent, std::move(done));
        return;
    }
    // With nothing to clear, done still has to run, because the "clear" stage and newProject wait
    // for it.
    if (done)
        done();
}

bool ProjectManager::isRenderingEnabled() const
{
    // The service can switch rendering but not report it, so it is taken as on; a load then
    // switches it back on at its end.
    if (m_services.setRenderingEnabled)
        return true;
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    return window && window->glManager() && window->glManager()->isRenderingEnabled();
}

void ProjectManager::setRenderingEnabled(bool enabled)
{
    if (m_services.setRenderingEnabled) {
        m_services.setRenderingEnabled(enabled);
        return;
    }
    if (OV2::WindowServices* window = OV2::WindowServices::existing(); window && window->glManager())
        window->glManager()->setRenderingEnabled(enabled);
}

void ProjectManager::releaseFreedHeap()
{
    if (m_services.releaseFreedHeap) {
        m_services.releaseFreedHeap();
        return;
    }
    if (OV2::WindowServices* window = OV2::WindowServices::existing(); window && window->glManager())
        OV2::releaseFreedHeapAtRest(*window->glManager());
}

// ---- questions

bool ProjectManager::confirmUnsavedModifications(const QString& title)
{
    // A save on its way may be the one that leaves nothing to lose.
    waitForPendingWrites();
    if (!m_modified.load())
        return true;
    // The tutorials' template projects are never saved.
    if (m_currentProjectPath.startsWith(tutorialsFolder(), Qt::CaseSensitive))
        return true;
    // Stays false unless Confirm is pressed, so cancelling or closing the question counts as a
    // refusal.
    bool confirmed = false;
    DialogChoiceParameters question(title, QStringLiteral("Some modifications are not saved.\n"
                                                          "Are you sure you want to continue?"));
    question.leftButtonText = QStringLiteral("Cancel");
    question.middleButtonText = QStringLiteral("Confirm");
    question.rightButtonText.clear();
    question.modal = true;
    question.onMiddle = [&confirmed] { confirmed = true; };
    showDialogChoice(question);
    return confirmed;
}

void ProjectManager::showIncompatibleProjectWarning(const QString& reason)
{
    QString text = QStringLiteral("The project file is incompatible with this version of %1.").arg(productName());
    // Reasons are written as a lower-case clause without a full stop, to fit the log line as well.
    // "the file is empty" is shown here as "The file is empty."
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
    DialogChoiceParameters warning(QStringLiteral("Project loading error"), text);
    showDialogChoice(warning);
}

// ---- new and open

void ProjectManager::newProject(bool askUser)
{
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    if (window && window->isClosing())
        return;
    // A new project during a load would clear what the stages are filling, so the request is
    // dropped with a log line.
    if (m_loading) {
        qWarning().noquote() << "A project is being opened, no new project now";
        return;
    }
    if (askUser && !confirmUnsavedModifications(QStringLiteral("New Project")))
        return;
    // A save asked for before belongs to the project being left.
    waitForPendingWrites();
    if (m_services.endTutorial)
        m_services.endTutorial();
    // A new project goes through the same pair of signals as a load, so followers need no separate
    // case. m_loading stays false, however, so edits made by the clear are queued as marks and
    // have to be outdated afterwards.
    emit projectLoadingStarted();
    setBusy(true);
    setProjectPath(QString());
    QPointer<ProjectManager> self(this);
    clearProject(true, [self] {
        // Gone with its window before the clear ended: nothing to tell.
        if (!self)
            return;
        // After the current event, so that the clear's own edits are in.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            // Raises the generation, which drops the marks the clear left in the queue.
            self->setModified(false);
            self->setBusy(false);
            emit self->projectLoaded();
            self->releaseFreedHeap();
        });
    });
}

void ProjectManager::openProject(const QString& path, std::function<void()> done)
{
    OV2::WindowServices* window = OV2::WindowServices::existing();
    // Too early for the stages: the request is repeated once the window is initialised, unless the
    // manager has gone by then. Without a window the load starts directly.
    if (window && !window->isInitialized()) {
        QPointer<ProjectManager> self(this);
        window->runWhenInitialized([self, path, done] {
            if (self)
                self->openProject(path, done);
        });
        return;
    }
    loadProject(path, true, std::move(done));
}

bool ProjectManager::openTutorialProject(const QString& fileName)
{
    // False means the user kept the current project. The result is true even when the tutorial
    // file is not there and a new project is made instead.
    if (!confirmUnsavedModifications(QStringLiteral("Get Started with %1").arg(productName())))
        return false;
    const QFileInfo file(tutorialsFolder() + QLatin1Char('/') + fileName);
    if (file.isFile()) {
        loadProject(file.absoluteFilePath(), false, {});
        return true;
    }
    const OV2::WindowServices* window = OV2::WindowServices::existing();
    if (!window || !window->isClosing())
        newProject(true);
    return true;
}

void ProjectManager::openExistingProject()
{
    // openProject asks nothing about unsaved changes, so the question is put here, before the user
    // spends time choosing a file.
    if (!confirmUnsavedModifications(QStringLiteral("Open File")))
        return;
    const QString caption = QStringLiteral("Open File");
    const QString folder = store().value(QStringLiteral("savedDir")).toString();
    const QString filter = QStringLiteral("(*%1)").arg(projectFileExtension());
    QString path;
    if (m_services.chooseFileToOpen)
        path = m_services.chooseFileToOpen(caption, folder, filter);
    else
        path = QFileDialog::getOpenFileName(OV2::mainWindowWidget(), caption, folder, filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    // An empty path means the choice was cancelled.
    if (!path.isEmpty())
        openProject(path, {});
}

void ProjectManager::openRecentProject(const QString& path)
{
    if (confirmUnsavedModifications(QStringLiteral("Open Recent")))
        openProject(path, {});
}

// ---- reading the file

QByteArray ProjectManager::readProjectFileBytes(const QString& path, QString* error)
{
    QByteArray bytes;
    QString reason;
    if (!XmlLimits::readFile(path, bytes, &reason)) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("the file cannot be read") : reason;
        // An empty array is the failure sign, with the reason in error when the caller gave a
        // place for it.
        return {};
    }
    if (startsLikeXml(bytes))
        return bytes;
    // The legacy form: enciphered, then compressed as qCompress does (a
    // four-byte big-endian length before the zlib stream). The length is
    // checked before anything is allocated for it.
    const QByteArray compressed = LegacyCipher::legacyDecrypt(bytes);
    // The length prefix takes four bytes, and the read below needs them to be there.
    if (compressed.size() < 4) {
        if (error)
            *error = QStringLiteral("the file is neither XML nor a readable legacy project file");
        return {};
    }
    const quint32 declared = qFromBigEndian<quint32>(compressed.constData());
    // The declared length is limited like a plain document: the bytes 00 00 10 00 declare 4096.
    // Zero is refused as well, since no project document is empty.
    if (declared == 0 || declared > quint32(XmlLimits::maxDocumentBytes)) {
        if (error)
            *error = QStringLiteral("the legacy project file declares %1 bytes, more than %2 can read")
                         .arg(declared)
                         .arg(XmlLimits::maxDocumentBytes);
        return {};
    }
    QByteArray document = qUncompress(compressed);
    // qUncompress reports bad data by returning an empty array, so that is the test for failure
    // here.
    if (document.isEmpty() && error)
        *error = QStringLiteral("the legacy project file cannot be decompressed");
    return document;
}

// Checks a file without touching the running project, which is what lets startLoad refuse it while
// the current project is intact. A null result means refused; otherwise the cursor stands at the
// root.
std::shared_ptr<QXmlGet> ProjectManager::openProjectFile(const QString& path, QString* error) const
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::shared_ptr<QXmlGet>();
    };
    QString reason;
    const QByteArray bytes = readProjectFileBytes(path, &reason);
    if (bytes.isEmpty())
        return fail(reason.isEmpty() ? QStringLiteral("the file is empty") : reason);
    auto reader = std::make_shared<QXmlGet>();
    QString message;
    int line = 0;
    int column = 0;
    if (!reader->fromBytes(bytes, &message, &line, &column))
        return fail(QStringLiteral("not an %1 project file: %2 at line %3, column %4")
                        .arg(productName(), message)
                        .arg(line)
                        .arg(column));
    if (reader->tagName() != QLatin1String(rootTag))
        return fail(QStringLiteral("not an %1 project file").arg(productName()));
    for (const ProjectBlock& block : blocks()) {
        // The previous search may have moved the cursor, so each one begins at the root again. An
        // absent optional block does not stop the opening.
        reader->riseToTop();
        if (block.required && !reader->find(block.element))
            return fail(QStringLiteral("the block \"%1\" is missing").arg(block.element));
    }
    if (const OV2::XmlElement* root = reader->top()) {
        // Counts shapes in the document before a map is built, so an oversized file is refused
        // here and not halfway through the stages.
        const QString tooBig = mapsBeyondLimits(*root);
        if (!tooBig.isEmpty())
            return fail(tooBig);
    }
    reader->riseToTop();
    return reader;
}

std::vector<MappingBlueprint> ProjectManager::readMapsFromProjectFile(const QString& path)
{
    QString reason;
    // An import goes through the full project checks, so a file lacking another required block is
    // refused even though only its maps are wanted.
    std::shared_ptr<QXmlGet> reader = openProjectFile(path, &reason);
    try {
        if (reader) {
            reader->riseToTop();
            // Without identifiers. An empty result without a warning means the file has no maps;
            // the failures below warn first.
            return readMappings(*reader, false);
        }
    } catch (const std::exception& error) {
        reason = stageFailure(QStringLiteral("mappings"), QString::fromUtf8(error.what()));
    }
    qWarning().noquote() << "Project loading error:" << path << "-" << reason;
    showIncompatibleProjectWarning(reason);
    return {};
}

// ---- the staged load

void ProjectManager::loadInfos(QXmlGet& reader)
{
    reader.riseToTop();
    // A file without "infos" (or without its "version") was written before
    // versions were recorded: 0.0.0, below every other.
    Version version;
    if (reader.findAndDescend(QStringLiteral("infos"))) {
        if (reader.find(QStringLiteral("version")))
            version = Version::parse(reader.getString());
        // Undoes the descent into "infos", whether or not a version was found.
        reader.rise();
    }
    // Stored in the "infos" stage, which runs ahead of the blocks, so the version is known before
    // their content is read.
    m_version = version;
}

// Builds the list without running it: clear, stop rendering, read the version, then the blocks in
// table order. A stage tells its outcome through done, and runStage starts the next one from
// there.
std::vector<ProjectManager::Stage> ProjectManager::stages(const std::shared_ptr<QXmlGet>& reader)
{
    std::vector<Stage> list;
    QPointer<ProjectManager> self(this);
    list.push_back({QStringLiteral("clear"), [self](std::function<void(bool)> done) {
                        // Set before the clear starts, so a failure or timeout in the middle of it
                        // already counts as an emptied project.
                        if (self && self->m_load)
                            self->m_load->cleared = true;
                        if (self)
                            self->clearProject(false, [done] { done(true); });
                    }});
    list.push_back({QStringLiteral("rendering"), [self](std::function<void(bool)> done) {
                        if (self && self->m_load) {
                            // Remembered before switching off, so that a load started with
                            // rendering off leaves it off.
                            self->m_load->resumeRendering = self->isRenderingEnabled();
                            self->setRenderingEnabled(false);
                        }
                        done(true);
                    }});
    list.push_back({QStringLiteral("infos"), [self, reader](std::function<void(bool)> done) {
                        if (self)
                            self->loadInfos(*reader);
                        done(true);
                    }});
    for (const ProjectBlock& block : blocks()) {
        // Points into the block table, which outlives the stages.
        const ProjectBlock* entry = &block;
        list.push_back({block.element, [entry, reader](std::function<void(bool)> done) {
                            reader->riseToTop();
                            // A block without a load function counts as loaded.
                            if (entry->load)
                                entry->load(reader, std::move(done));
                            else
                                done(true);
                        }});
    }
    return list;
}

void ProjectManager::loadProject(const QString& path, bool addToRecentProjects, std::function<void()> done)
{
    startLoad(path, std::nullopt, addToRecentProjects, std::move(done));
}

// The file read and the project's path can differ, as with a recovery copy. Without projectPath
// the file itself becomes the project; an empty string is a value of its own and means a project
// that has no file yet.
void ProjectManager::startLoad(const QString& path, std::optional<QString> projectPath, bool addToRecentProjects,
                               std::function<void()> done)
{
    // The second request is dropped together with its done; the running load goes on.
    if (m_loading) {
        qWarning().noquote() << "A project is already being opened, ignoring:" << path;
        return;
    }
    // A save asked for before belongs to the project being left (and may
    // be the very file that is opened).
    waitForPendingWrites();
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // Another project ends a running tutorial; its own template does not.
    if (!absolute.startsWith(tutorialsFolder(), Qt::CaseSensitive) && m_services.endTutorial)
        m_services.endTutorial();
    // The whole file is read and checked before anything of the current
    // project goes.
    QString reason;
    std::shared_ptr<QXmlGet> reader = absolute.isEmpty() ? nullptr : openProjectFile(absolute, &reason);
    if (!reader) {
        // Passing false for cleared keeps the current project: nothing of it has been touched at
        // this point.
        onLoadingFailed(path, reason.isEmpty() ? QStringLiteral("no file was given") : reason, false);
        return;
    }

    qInfo().noquote() << "Opening project: " + absolute;
    auto load = std::make_shared<Load>();
    load->path = absolute;
    load->addToRecentProjects = addToRecentProjects;
    load->done = std::move(done);
    load->reader = reader;
    // This pointer is the load's identity. Delayed callbacks compare it with the load they
    // captured and do nothing when it differs.
    m_load = load;
    m_loading = true;
    // The changes of the project that goes are not to be recovered.
    if (m_recovery)
        m_recovery->discard();
    emit projectLoadingStarted();
    setBusy(true);
    // Emptied before the first stage, so the names, bindings and left-out records found at the end
    // belong to this load.
    projectLoadingRegistry().clear();
    setProjectPath(projectPath ? *projectPath : absolute);
    load->stages = stages(reader);
    runStage(load, 0);
}

void ProjectManager::runStage(const std::shared_ptr<Load>& load, std::size_t index)
{
    // The load was ended or replaced since this step was asked for.
    if (m_load != load)
        return;
    if (index == load->stages.size()) {
        finishLoad(load);
        return;
    }
    const Stage& stage = load->stages[index];
    load->currentStage = stage.name;
    // Restarts the timer, so each stage has the full time to itself, not a share of the whole
    // load's.
    m_stageWatchdog.start(m_stageTimeoutMs);
    // The service calls back once, from any thread, possibly before it
    // returns; the next stage runs on this thread after that call, so that
    // no stage runs inside another's service.
    auto called = std::make_shared<std::atomic<bool>>(false);
    QPointer<ProjectManager> self(this);
    const QString name = stage.name;
    auto done = [self, load, index, called, name](bool ok) {
        if (called->exchange(true))
            return;
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, load, index, ok, name] {
                // The load may have ended while this call was queued. If the watchdog gave up on a
                // stage that answers afterwards, m_load is already empty and the answer is
                // ignored.
                if (!self || self->m_load != load)
                    return;
                if (!ok)
                    self->failCurrentLoad(stageFailure(name, {}));
                else
                    self->runStage(load, index + 1);
            },
            Qt::QueuedConnection);
    };
    try {
        stage.run(done);
    } catch (const std::exception& error) {
        // Closes done first, so a service that threw but still answers later cannot advance or
        // fail the load a second time.
        called->store(true);
        failCurrentLoad(stageFailure(name, QString::fromUtf8(error.what())));
    }
}

void ProjectManager::finishLoad(const std::shared_ptr<Load>& load)
{
    m_stageWatchdog.stop();
    // Reached only when every stage succeeded, so a file that fails to load is not added to the
    // recent projects.
    if (load->addToRecentProjects)
        currentSettings().addRecentProject(load->path);
    QPointer<ProjectManager> self(this);
    // After the current event, so that the stages' own edits are in.
    QTimer::singleShot(0, this, [self, load] {
        // A load that was failed or replaced before this event ran must not be announced as
        // opened.
        if (!self || self->m_load != load)
            return;
        self->m_load.reset();
        // The mark goes while m_loading is still set, so markModified calls made by its listeners
        // are counted but not queued.
        self->setModified(false);
        self->m_loading = false;
        if (load->resumeRendering)
            self->setRenderingEnabled(true);
        self->setBusy(false);
        qInfo().noquote() << "Project opened: " + load->path;
        emit self->projectLoaded();
        self->releaseFreedHeap();
        self->reportLeftOutRecords();
        // Last of all, when the project is open and unmodified. openRecoveredProject relies on
        // this: it sets the modified mark in its done, and an earlier call would be undone above.
        if (load->done)
            load->done();
    });
}

void ProjectManager::failCurrentLoad(const QString& reason)
{
    // Taken out of m_load before anything is shown, so answers that arrive while the message
    // stands find no running load, and a second failure of the same load ends here.
    std::shared_ptr<Load> load = std::move(m_load);
    m_load.reset();
    if (!load)
        return;
    m_stageWatchdog.stop();
    // Rendering comes back before the message is shown, and only if this load switched it off.
    if (load->resumeRendering)
        setRenderingEnabled(true);
    onLoadingFailed(load->path, reason, load->cleared);
}

void ProjectManager::onLoadingFailed(const QString& path, const QString& reason, bool cleared)
{
    qWarning().noquote() << "Project loading error:" << path << "-" << reason;
    // Released before the message, because a load or a save asked for afterwards would otherwise
    // be refused.
    m_loading = false;
    // The modal spinner would stand over the message.
    setBusy(false);
    showIncompatibleProjectWarning(reason);
    emit m_notifier.projectLoadingFailed(path, reason);
    if (!cleared) {
        // Refused before anything was emptied: the current project stays.
        return;
    }
    // What the stages loaded goes: an empty project with its default content.
    setProjectPath(QString());
    QPointer<ProjectManager> self(this);
    clearProject(true, [self] {
        // Delayed by one event, as after a successful load, so that edits made by the clear do not
        // leave the empty project marked as modified.
        QTimer::singleShot(0, self, [self] { self->setModified(false); });
    });
}

QString ProjectManager::leftOutRecordsText(const QStringList& leftOut)
{
    // Keeps the message readable: twelve records give ten lines and "and 2 more", while exactly
    // ten give no closing line.
    constexpr int shown = 10;
    QString text = QStringLiteral("The project was opened, but some of its records could not be used as they were "
                                  "written and were left out or put in another place:\n");
    for (int i = 0; i < leftOut.size() && i < shown; ++i)
        text += QStringLiteral("\n- ") + leftOut[i];
    if (leftOut.size() > shown)
        text += QStringLiteral("\n- and %1 more (see the log)").arg(leftOut.size() - shown);
    return text;
}

void ProjectManager::reportLeftOutRecords()
{
    // The list stays in the registry until the next load clears it, so this has to follow the
    // stages of the load it reports on.
    const QStringList leftOut = projectLoadingRegistry().leftOut();
    if (leftOut.isEmpty())
        return;
    DialogChoiceParameters message(QStringLiteral("Project opened with errors"), leftOutRecordsText(leftOut));
    message.width = 422;
    showDialogChoice(message);
}

// ---- recovery of unsaved changes

void ProjectManager::enableRecoveryCopy(const QString& root)
{
    // The old copy is destroyed before the new one is made; a plain assignment would have both
    // alive at once.
    m_recovery.reset();
    m_recovery = std::make_unique<RecoveryCopy>(
        [this](RecoveryCopy::Snapshot& snapshot) { return takeRecoverySnapshot(snapshot); }, root);
}

bool ProjectManager::takeRecoverySnapshot(RecoveryCopy::Snapshot& snapshot) const
{
    // False means there is nothing to copy: during a load the model is half filled, and an
    // unmodified project is already in its file.
    if (m_loading.load() || !m_modified.load())
        return false;
    snapshot.bytes = projectFileBytes();
    // The copy remembers the project it stands for; the path is empty when that project was never
    // saved.
    snapshot.originalPath = m_currentProjectPath;
    return true;
}

bool ProjectManager::keepUnsavedChanges()
{
    // A save on its way may leave nothing unsaved.
    waitForPendingWrites();
    // False without a recovery copy, so the caller must not take the changes as kept.
    return m_recovery && m_recovery->writeAndKeep();
}

void ProjectManager::openRecoveredProject(const RecoveryCopy::LeftBehind& slot, std::function<void()> done)
{
    qInfo().noquote() << "Opening the recovery copy" << slot.projectFile << "of"
                      << (slot.originalPath.isEmpty() ? QStringLiteral("a project never saved") : slot.originalPath);
    QPointer<ProjectManager> self(this);
    // Reads the copy but takes on the original path, so the next save writes the original project.
    // The false keeps the copy's own path out of the recent projects.
    startLoad(slot.projectFile, slot.originalPath, false, [self, slot, done] {
        if (!self)
            return;
        // The recovered changes are unsaved: the project is modified, and
        // this run's own copy holds them before the earlier one goes.
        self->applyModifiedMark();
        if (self->m_recovery) {
            // writeSoon comes first, so this run's copy is under way when the earlier one is given
            // up.
            self->m_recovery->writeSoon();
            self->m_recovery->removeLeftBehind(slot);
        }
        if (done)
            done();
    });
}

QString ProjectManager::recoveryQuestionText(const QString& originalPath, const QDateTime& written)
{
    const QString project = originalPath.isEmpty()
        ? QStringLiteral("a project that was never saved")
        : QStringLiteral("the project \"%1\"").arg(QDir::toNativeSeparators(originalPath));
    return QStringLiteral("%1 ended before the changes to %2 were saved. A recovery copy of them was kept "
                          "(%3).\n\nThe project file itself was not changed: \"Recover\" opens the copy, "
                          "and saving it then writes the project file.")
        .arg(productName(), project, written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

bool ProjectManager::offerRecoveryLeftBehind()
{
    if (!m_recovery)
        return false;
    // Slots lie side by side in one folder, so the parent of this run's own slot is where earlier
    // ones are looked for.
    const std::vector<RecoveryCopy::LeftBehind> found = RecoveryCopy::findLeftBehind(
        QFileInfo(m_recovery->slotFolder()).absolutePath());
    if (found.empty())
        return false;
    // One question is asked, about the first slot found; others stay where they are.
    const RecoveryCopy::LeftBehind slot = found.front();
    qInfo().noquote() << "A recovery copy was left behind:" << slot.projectFile;
    DialogChoiceParameters question(QStringLiteral("Recover Unsaved Changes"),
                                    recoveryQuestionText(slot.originalPath, slot.written));
    question.leftButtonText = QStringLiteral("Discard");
    question.middleButtonText = QStringLiteral("Recover");
    question.modal = true;
    question.width = 422;
    // The answers may come after this returns (a question nobody can answer
    // takes its default button later).
    QPointer<ProjectManager> self(this);
    // Captures the slot alone, so discarding works even if the manager is gone when the answer
    // comes.
    question.onLeft = [slot] {
        qInfo().noquote() << "The recovery copy was discarded:" << slot.projectFile;
        RecoveryCopy::removeSlot(slot.folder);
    };
    question.onMiddle = [self, slot] {
        if (self)
            self->openRecoveredProject(slot, {});
    };
    question.onCancel = [slot] {
        qInfo().noquote() << "The recovery copy is kept for the next start:" << slot.projectFile;
    };
    showDialogChoice(question);
    // True says that a question was put, not that a project was recovered.
    return true;
}

// ---- writing the file

QByteArray ProjectManager::projectFileBytes() const
{
    // The version goes in first, then the blocks in table order. This reads the live model, so it
    // runs on the caller's thread and only the finished bytes go to the writer.
    QXmlPut put{QLatin1String(rootTag)};
    put.descend(QStringLiteral("infos"));
    put.putString(QStringLiteral("version"), Version::current().toString());
    put.rise();
    for (const ProjectBlock& block : blocks())
        if (block.write)
            block.write(put);
    return put.toByteArray();
}

void ProjectManager::writeProjectFileLater(const QString& path,
                                           std::function<void(bool ok, const QString& error)> done)
{
    QByteArray bytes;
    QString failure;
    try {
        // The document is complete before this returns, so edits made while the file is being
        // written cannot reach it.
        bytes = projectFileBytes();
    } catch (const std::exception& e) {
        failure = QStringLiteral("the project could not be written (%1)").arg(QString::fromUtf8(e.what()));
    }
    // The edits the document holds: those marked before it was taken.
    const quint64 editsBefore = m_editCount.load();
    const QPointer<ProjectManager> self(this);
    // Calls done only while the manager exists: a result that arrives later has no project to
    // update.
    auto written = [self, path, editsBefore, done = std::move(done)](const ProjectFileWriter::Result& result) {
        if (self)
            self->onProjectFileWritten(path, editsBefore, result, done);
    };
    if (!failure.isEmpty()) {
        // A failed serialisation still takes its place in the writer's queue, so its done does not
        // overtake those of earlier saves.
        m_writer.reportFailure(failure, std::move(written));
        return;
    }
    m_writer.write(path, std::move(bytes), std::move(written));
}

void ProjectManager::onProjectFileWritten(const QString& path, quint64 editsBefore,
                                          const ProjectFileWriter::Result& result,
                                          const std::function<void(bool, const QString&)>& done)
{
    // A failed write leaves the path and the modified mark alone, so a refused "save as" does not
    // move the project.
    if (!result.ok) {
        qWarning().noquote() << "Project saving error:" << path << "-" << result.error;
        if (done)
            done(false, result.error);
        return;
    }
    // Read before anything below marks the project: an edit made while the
    // file was on its way is not in it.
    const bool editedSince = m_editCount.load() != editsBefore;
    // Taken on only after the file is on disk. Until then the project keeps its former path, which
    // is why saveProject waits for a first save on its way.
    setProjectPath(QFileInfo(path).absoluteFilePath());
    // If the count was 12 when the document was taken and is 13 now, one edit is not in the file
    // and the project stays modified.
    if (!editedSince)
        setModified(false);
    // A project saved for the first time is one to reopen.
    currentSettings().addRecentProject(m_currentProjectPath);
    qInfo().noquote() << "Project saved: " + m_currentProjectPath;
    emit projectSaved();
    if (done)
        done(true, {});
}

bool ProjectManager::writeProjectFile(const QString& path, QString* error)
{
    bool ok = false;
    // The callback refers to locals of this function, so the wait below must run it before the
    // function returns.
    writeProjectFileLater(path, [&ok, error](bool written, const QString& reason) {
        ok = written;
        if (error)
            *error = reason;
    });
    waitForPendingWrites();
    return ok;
}

void ProjectManager::writeAndReport(const QString& path, std::function<void(bool)> done)
{
    writeProjectFileLater(path, [path, done = std::move(done)](bool ok, const QString& reason) {
        if (!ok) {
            DialogChoiceParameters message(QStringLiteral("Project saving error"),
                                           QStringLiteral("The project could not be saved to\n%1\n\n%2")
                                               .arg(QDir::toNativeSeparators(path), reason));
            showDialogChoice(message);
        }
        if (done)
            done(ok);
    });
}

// ---- saving

void ProjectManager::saveProject(std::function<void(bool)> done)
{
    auto finish = [&done](bool ok) {
        if (done)
            done(ok);
    };
    // A half-loaded model must not be written over a good file.
    if (m_loading) {
        finish(false);
        return;
    }
    // A first save still on its way decides where this one goes.
    if (isWriting() && (m_currentProjectPath.isEmpty() || !QFileInfo(m_currentProjectPath).isFile()))
        waitForPendingWrites();
    const QFileInfo file(m_currentProjectPath);
    // A path whose file has disappeared is treated like a project never saved: the user is asked
    // for a place instead of the file being recreated silently.
    if (m_currentProjectPath.isEmpty() || !file.isFile()) {
        const QString path = runSaveAsDialog();
        if (path.isEmpty())
            finish(false);
        else
            writeAndReport(path, std::move(done));
        return;
    }
    // A project file outside a folder of its own has to be moved first; if it is not, the save
    // ends without writing.
    if (!isInProjectFolder(m_currentProjectPath) && !askMoveIntoProjectFolder()) {
        finish(false);
        return;
    }
    // Read again on purpose: a move changes m_currentProjectPath.
    writeAndReport(m_currentProjectPath, std::move(done));
}

void ProjectManager::saveProjectAs(std::function<void(bool)> done)
{
    if (m_loading) {
        if (done)
            done(false);
        return;
    }
    const QString path = runSaveAsDialog();
    if (!path.isEmpty())
        writeAndReport(path, std::move(done));
    else if (done)
        done(false);
}

void ProjectManager::collectAndSaveProject()
{
    if (m_loading)
        return;
    const QPointer<ProjectManager> self(this);
    // The first callback names the target file, with an empty path meaning there is none; the
    // second saves to the path it is given. Both hold the manager weakly, since the collecting can
    // outlast it.
    collectMediaFilesAndSave(
        m_currentProjectPath,
        [self]() -> QString {
            if (!self)
                return {};
            const QFileInfo file(self->m_currentProjectPath);
            if (self->m_currentProjectPath.isEmpty() || !file.isFile())
                return self->runSaveAsDialog();
            if (isInProjectFolder(self->m_currentProjectPath))
                return self->m_currentProjectPath;
            // Tells a closed question from a move that failed. Both end without a project folder,
            // but only the first leads back to the collect question.
            bool declined = false;
            if (self->askMoveIntoProjectFolder(&declined))
                return self->m_currentProjectPath;
            // Closing the move question steps back to the collect question:
            // the collect goes on only once the file has a folder.
            if (declined)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->collectAndSaveProject();
                });
            return {};
        },
        [self](const QString& path) {
            if (self)
                self->writeAndReport(path, {});
        });
}

// Turns the dialog's choice into a project folder and name. Choosing the existing file
// /p/Show/Show.x of a project folder gives /p/Show and "Show"; a lone file /p/a.x gives /p/a and
// "a"; typing /p/New gives /p/New and "New". Typing "Two" inside the project folder /p/Show gives
// /p/Two and "Two".
void ProjectManager::resolveSaveAsSelection(const QString& selection, QString* folder, QString* name)
{
    const QFileInfo chosen(selection);
    if (chosen.isFile()) {
        // Overwriting a file in its project folder stays in that folder, and the name is taken
        // from the folder.
        if (isInProjectFolder(chosen.absoluteFilePath())) {
            *folder = chosen.absolutePath();
            *name = QDir(*folder).dirName();
        } else {
            *folder = chosen.absolutePath() + QLatin1Char('/') + chosen.completeBaseName();
            *name = chosen.completeBaseName();
        }
        return;
    }
    // A name typed inside an existing project folder: the new folder goes
    // beside that one, never inside it.
    const QString holder = chosen.absolutePath();
    QString typed = chosen.fileName();
    // The caller appends the extension again, so one that was typed has to go first.
    if (typed.endsWith(projectFileExtension()))
        typed.chop(projectFileExtension().size());
    if (QFileInfo::exists(projectMarkerPath(holder))) {
        *name = typed;
        *folder = QFileInfo(holder).absolutePath() + QLatin1Char('/') + typed;
        return;
    }
    *folder = holder + QLatin1Char('/') + typed;
    *name = typed;
}

// Returns the full path of the project file to write, or an empty string when the dialog was
// cancelled or the folder failed. The folder, its marker and icon exist on return; the project
// file itself is left to the caller.
QString ProjectManager::runSaveAsDialog()
{
    // The folder of the last project, else the user's documents folder.
    QString startPath = store().value(QStringLiteral("savedDir")).toString();
    if (startPath.isEmpty() || !QFileInfo(startPath).isDir())
        startPath = documentsFolderPath();
    const QDir start(startPath);
    // The listing has no filter, so files and folders both block a name: with "New Project"
    // present the dialog proposes "New Project - 1".
    const QString defaultName =
        uniqueNameInList(start.entryList(QDir::NoFilter, QDir::Unsorted), QStringLiteral("New Project"),
                         QStringLiteral(" - %1"));
    const QString caption = QStringLiteral("Save Project As...");
    QString selection;
    // A service stands in for the dialog, with the same caption, folder and proposed name.
    if (m_services.chooseFileToSave) {
        selection = m_services.chooseFileToSave(caption, start.absolutePath(), defaultName);
    } else {
        OV2::WindowServices* window = OV2::WindowServices::existing();
        QFileDialog dialog(window ? window->widget() : nullptr, caption, start.absolutePath());
        dialog.setObjectName(QStringLiteral("saveProjectAsDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Project Name"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Save Project"));
        dialog.selectFile(defaultName);
        if (window)
            dialog.move(window->widget()->geometry().center() - dialog.rect().center());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            selection = dialog.selectedFiles().front();
    }
    if (selection.isEmpty())
        return {};
    QString folder;
    QString name;
    resolveSaveAsSelection(selection, &folder, &name);
    // Happens, for example, when nothing but the extension was typed and resolveSaveAsSelection
    // cut it off.
    if (name.isEmpty())
        return {};
    if (!createProjectFolder(folder, name)) {
        DialogChoiceParameters message(QStringLiteral("Project saving error"),
                                       QStringLiteral("The project folder\n%1\ncould not be made.")
                                           .arg(QDir::toNativeSeparators(folder)));
        showDialogChoice(message);
        return {};
    }
    return folder + QLatin1Char('/') + name + projectFileExtension();
}

bool ProjectManager::askOnceCollectOrSave()
{
    // After the first question the answer is false, so later saves go ahead without collecting.
    if (m_askedOnceCollectOrSave)
        return false;
    bool collect = false;
    DialogChoiceParameters question(
        QStringLiteral("Save Project"),
        QStringLiteral("If your project contains external media files, we recommend using <b>File -> Collect Media "
                       "Files & Save...</b> when saving so that they never go missing and you can transfer your "
                       "project easily."),
        true);
    question.width = 347;
    question.leftButtonText = QStringLiteral("Save only");
    question.middleButtonText.clear();
    question.rightButtonText = QStringLiteral("Collect && Save");
    question.useDontShowAgain = true;
    question.dontShowAgainKey = Settings::CollectAndSaveAsked;
    question.modal = true;
    question.onRight = [&collect] { collect = true; };
    showDialogChoice(question);
    // Set whatever the answer was, so the question comes at most once for each manager.
    m_askedOnceCollectOrSave = true;
    return collect;
}

void ProjectManager::askUserOneTimeToChooseBetweenCollectAndSaveOrSave()
{
    if (askOnceCollectOrSave())
        collectAndSaveProject();
    else
        saveProject([](bool) {});
}

void ProjectManager::askUserOneTimeToChooseBetweenCollectAndSaveOrSaveAs()
{
    if (askOnceCollectOrSave()) {
        collectAndSaveProject();
        return;
    }
    if (m_loading)
        return;
    const QString path = runSaveAsDialog();
    if (path.isEmpty())
        return;
    // Only once a place is chosen, so cancelling the dialog leaves a running tutorial as it is.
    if (m_services.endTutorial)
        m_services.endTutorial();
    writeAndReport(path, [](bool) {});
}

// The result tells whether the project file now lies in a project folder, not what the user
// answered: an agreed move that fails gives false, with declined left false.
bool ProjectManager::askMoveIntoProjectFolder(bool* declined)
{
    bool move = false;
    DialogChoiceParameters question(
        QStringLiteral("Save Project"),
        QStringLiteral("The project you are trying to save is located outside of a project folder. %1 will create "
                       "a project folder at the same location and move your file into it before saving.")
            .arg(productName()));
    question.width = 347;
    question.leftButtonText.clear();
    question.middleButtonText = QStringLiteral("Move && Save");
    question.rightButtonText.clear();
    question.modal = true;
    question.onMiddle = [&move] { move = true; };
    showDialogChoice(question);
    if (declined)
        *declined = !move;
    if (move) {
        // Kept aside because setProjectPath below replaces the member, while the startup setting
        // is still compared with the former path.
        const QString old = m_currentProjectPath;
        const QString folder = freeSiblingFolderPath(old);
        // The file keeps its name even when the folder needs a number. With /p/a taken, /p/a.x
        // moves to /p/a - 1/a.x and the marker holds "a", which is what isInProjectFolder
        // compares.
        const QString name = QFileInfo(old).completeBaseName();
        if (createProjectFolder(folder, name)) {
            const QString moved = folder + QLatin1Char('/') + QFileInfo(old).fileName();
            // Copied first and removed afterwards, so a failed copy leaves the original in use. If
            // just the removal fails, the project goes on with the copy and the old file stays
            // behind.
            if (QFile::copy(old, moved)) {
                if (!QFile::remove(old))
                    qWarning().noquote() << "The project file could not be removed after its copy:" << old;
                setProjectPath(moved);
                // The startup project follows the move; otherwise the setting would name a file
                // that is gone.
                if (store().value(QStringLiteral("startupProjectPath")).toString() == old)
                    store().setValue(QStringLiteral("startupProjectPath"), moved);
            }
        }
    }
    return isInProjectFolder(m_currentProjectPath);
}

// ---- project folders

QString ProjectManager::projectMarkerPath(const QString& folder)
{
    // The name depends on the extension and suffix alone, not on the project, so a folder has one
    // marker and a new one replaces it.
    return folder + QStringLiteral("/%1").arg(projectFileExtension() + QLatin1String(markerSuffix));
}

bool ProjectManager::isInProjectFolder(const QString& path)
{
    const QFileInfo file(path);
    QFile marker(projectMarkerPath(file.absolutePath()));
    if (!marker.exists() || !marker.open(QIODevice::ReadOnly))
        return false;
    // The marker holds the project's name and must match the file. With "Show" in it, Show.x
    // belongs to the folder but a copy named Other.x beside it does not, and neither does the file
    // after a renaming.
    return QString::fromUtf8(marker.readAll()) == file.completeBaseName();
}

bool ProjectManager::writeProjectMarker(const QString& folder, const QString& name)
{
    // A dot file: hidden already.
    QFile marker(projectMarkerPath(folder));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Compared in bytes, since UTF-8 may need more bytes than the name has characters.
    const QByteArray bytes = name.toUtf8();
    return marker.write(bytes) == bytes.size();
}

bool ProjectManager::setProjectFolderIcon(const QString& folder)
{
    // The folder keeps the icon beside its files; on this system the file
    // manager has no per-folder icon to set, so that is all there is to do.
    initProjectFolderResources();
    const QString target = folder + QLatin1Char('/') + QLatin1String(iconFileName);
    // An icon already in the folder is kept, and so a repeated save does not copy it again.
    if (!QFileInfo::exists(target))
        QFile::copy(QStringLiteral(":/icones/project/") + QLatin1String(iconFileName), target);
    // A copy out of the resources is read-only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    return QFileInfo::exists(target);
}

// Can be run on an existing project folder, as when a project is saved over itself: mkpath
// succeeds there and the marker is rewritten. It stops at the first step that fails and leaves in
// place what was made so far.
bool ProjectManager::createProjectFolder(const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "Impossible to create directory" << folder;
        return false;
    }
    if (AssetManager::exists()) {
        if (!AssetManager::instance()->createMediaFilesFolder(folder))
            return false;
    } else if (!QDir().mkpath(folder + QStringLiteral("/MediaFiles"))) {
        qWarning().noquote() << "Impossible to create directory" << folder + QStringLiteral("/MediaFiles");
        return false;
    }
    // The icon is copied only after the marker is written, and a failure of either makes the whole
    // folder count as failed.
    return writeProjectMarker(folder, name) && setProjectFolderIcon(folder);
}

QString ProjectManager::freeSiblingFolderPath(const QString& filePath)
{
    const QFileInfo file(filePath);
    // Files count as well as folders, so the new folder cannot collide with a file of the same
    // name: beside /p/a.x an extensionless file "a" leads to "/p/a - 1".
    const QStringList names = QDir(file.absolutePath()).entryList(QDir::NoFilter, QDir::Unsorted);
    return file.absolutePath() + QLatin1Char('/')
        + uniqueNameInList(names, file.completeBaseName(), QStringLiteral(" - %1"));
}

} // namespace OV2
