/*
 * Keeps the output set-up: a canvas size, a grid of rows and columns, and the list of displays
 * that fills the grid, each tied to a projection by its id. An edit first snapshots the set-up for
 * undo, then changes the state and signals it. Creating and removing displays can finish later, so
 * that work runs as chains of steps that pass a completion on and hold the set-up through a
 * QPointer. Applying a blueprint takes the same paths with m_applyingBlueprint set, which turns
 * off undo steps and the early returns for unchanged values until applyDisplayBlueprints clears
 * it.
 */
#include "app/outputs/outputsetupbackend.h"

#include "app/Actions/outputsetupaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Help/ov_orvane.h"
#include "app/windowservices.h"
#include "app/outputs/displaycoordinates.h"
#include "app/outputs/displayidentificatorcloser.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputdisplayhandlebackend.h"
#include "app/outputs/screenresolution.h"
#include "src/core/glmanager.h"

#include <QMainWindow>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace OV2 {

namespace {

using Completion = OutputSetupBackend::Completion;

// Completions are optional throughout, and calling an empty std::function would throw.
void call(const Completion& f)
{
    if (f)
        f();
}

// The set-up as an undo step keeps it.
class KeptSetup : public OutputSetupAction::State
{
public:
    // The blueprint is const because the undo step shares it by pointer.
    explicit KeptSetup(OutputSetupBlueprint kept) : blueprint(std::move(kept)) {}
    const OutputSetupBlueprint blueprint;
};

// The program's set-up, the one that exists when a step is undone or redone.
OutputSetupAction::Setup programSetup()
{
    // Both functions look the instance up when they run and capture nothing, so a step kept on the
    // history stays usable after the set-up was closed and built again.
    OutputSetupAction::Setup setup;
    setup.take = []() -> std::shared_ptr<const OutputSetupAction::State> {
        if (!OutputSetupBackend::exists())
            return nullptr;
        return std::make_shared<KeptSetup>(OutputSetupBackend::instance()->toBlueprint());
    };
    setup.apply = [](const OutputSetupAction::State& state, const Completion& done) {
        if (!OutputSetupBackend::exists()) {
            call(done);
            return;
        }
        // The static cast holds because take above and pushUndoState both make their states as
        // KeptSetup.
        OutputSetupBackend::instance()->applyRecordedState(static_cast<const KeptSetup&>(state).blueprint, done);
    };
    return setup;
}

// Fills in the two hooks that have a default through the main window. The others may stay empty
// and are tested where they are called.
OutputSetupBackend::Hooks withDefaults(OutputSetupBackend::Hooks hooks)
{
    if (!hooks.setRenderingResolution)
        hooks.setRenderingResolution = [](int width, int height) {
            if (OV2::WindowServices* window = OV2::WindowServices::existing())
                window->setRenderingResolution(width, height);
        };
    if (!hooks.isGLInitialized)
        hooks.isGLInitialized = [] {
            const OV2::WindowServices* window = OV2::WindowServices::existing();
            // No window or no GL manager counts as not initialised, which makes
            // clampRenderingResolution use its small limits.
            return window && window->glManager() && window->glManager()->isGLInitialized();
        };
    return hooks;
}

// The canvas editor's magnet for one axis: the smallest correction, within
// the threshold, that puts one of the values on one of the lines.
void snapAxis(const std::vector<int>& values, const std::vector<int>& lines, int threshold, float& best, bool& found)
{
    for (int v : values) {
        for (int line : lines) {
            const int correction = line - v;
            if (std::abs(correction) < threshold && (!found || std::abs(correction) < std::fabs(best))) {
                best = float(correction);
                found = true;
            }
        }
    }
}

} // namespace

OutputSetupBackend::OutputSetupBackend(OutputProjections* projections, int maxTextureSize, Hooks hooks)
    : m_projections(projections), m_hooks(withDefaults(std::move(hooks)))
{
    // The static makes the registration run once per process, however many set-ups are built.
    static const int registered = qRegisterMetaType<OutputDisplayBackend*>("OV2::OutputDisplayBackend*")
                                  + qRegisterMetaType<ScreenResolution*>("OV2::ScreenResolution*");
    Q_UNUSED(registered)

    m_textureLimit = maxTextureSize > 0 ? maxTextureSize : 16384;
    // The product is formed in 64 bits and capped: a limit of 16384 gives 268435456 pixels, which
    // fits an int, but from 46341 on the square no longer does.
    const qint64 pixels = qint64(m_textureLimit) * qint64(m_textureLimit);
    setMaxResolution(int(std::min<qint64>(pixels, std::numeric_limits<int>::max())));
    setMaxTextureSize(m_textureLimit);

    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &OutputSetupBackend::onPrimaryScreenChanged);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &OutputSetupBackend::onScreenAdded);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &OutputSetupBackend::onScreenRemoved);
    if (m_projections) {
        connect(m_projections, &OutputProjections::deckLinkDevicesChanged, this, &OutputSetupBackend::destinationsChanged);
        connect(m_projections, &OutputProjections::showTestCardChanged, this, &OutputSetupBackend::showTestCardChanged);
        connect(m_projections, &OutputProjections::projectionRecreated, this, &OutputSetupBackend::onProjectionRecreated);
    }
    m_undoStepQuiet = new QTimer(this);
    m_undoStepQuiet->setSingleShot(true);
    m_undoStepQuiet->setInterval(undoStepQuietMs);
    // Closing the step here means that the next change opens a new one. When the button is still
    // down the step is kept, and eventFilter starts the timer again on release.
    connect(m_undoStepQuiet, &QTimer::timeout, this, [this] {
        // A drag's step stays open until the button is released.
        if (!m_mouseButtonHeld)
            m_openUndoStep = nullptr;
    });
    // Filtering the whole application shows the set-up every press and release, whichever item is
    // dragged.
    qApp->installEventFilter(this);
    updateQScreenMap();
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        window->widget()->installEventFilter(DisplayIdentificatorCloser::instance());
    markAsInitialized();
}

// Listeners are told first, while the displays still exist. The list is then emptied before the
// deletion, so code that runs while a display is destroyed finds no dangling pointer in
// m_displays.
OutputSetupBackend::~OutputSetupBackend()
{
    qApp->removeEventFilter(this);
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        window->widget()->removeEventFilter(DisplayIdentificatorCloser::instance());
    clearResolutions();
    emit displaysSoonRemoved();
    const QList<OutputDisplayBackend*> list = displayList();
    m_displays.clear();
    qDeleteAll(list);
    m_identificators.clear();
}

// Builds a new list on each call. Loops over it therefore go on unharmed when m_displays changes
// meanwhile, though the displays themselves may be deleted.
QList<OutputDisplayBackend*> OutputSetupBackend::displayList() const
{
    QList<OutputDisplayBackend*> list;
    for (const QVariant& v : m_displays)
        list << v.value<OutputDisplayBackend*>();
    return list;
}

// Searches by projection id and gives null when no display has it. Ids change when
// applyDisplayBlueprints creates the projections again, so an id should not be kept across that.
OutputDisplayBackend* OutputSetupBackend::displayFor(OutputProjectionID id) const
{
    for (OutputDisplayBackend* display : displayList()) {
        if (display->projectionID() == id)
            return display;
    }
    return nullptr;
}

bool OutputSetupBackend::showTestCard() const
{
    return m_projections && m_projections->showTestCard();
}

// ----- Limits and canvas -----

void OutputSetupBackend::setMaxResolution(int max)
{
    if (max == m_maxResolution)
        return;
    m_maxResolution = max;
    emit maxResolutionChanged(max);
}

void OutputSetupBackend::setMaxTextureSize(int max)
{
    if (max == m_maxTextureSize)
        return;
    m_maxTextureSize = max;
    emit maxTextureSizeChanged(max);
}

// Brings a size within a width, a height and a pixel count, in that order. With keepRatio, cutting
// one side shortens the other: 20000 x 10000 under a limit of 16384 becomes 16384 x 8192. Without
// it each side is cut by itself, giving 16384 x 10000. Sizes below 1 are raised to 1 on entry, so
// the ratio never divides by zero.
void OutputSetupBackend::clampSize(int& width, int& height, int maxWidth, int maxHeight, qint64 maxPixels,
                                   bool keepRatio)
{
    double w = std::max(1, width), h = std::max(1, height);
    if (keepRatio) {
        const double ratio = w / h;
        if (w > maxWidth) {
            w = maxWidth;
            h = std::floor(w / ratio);
        }
        if (h > maxHeight) {
            h = maxHeight;
            w = std::floor(h * ratio);
        }
    } else {
        w = std::min<double>(w, maxWidth);
        h = std::min<double>(h, maxHeight);
    }
    // The pixel limit scales both sides alike, even without keepRatio. For 4000 x 1000 and a limit
    // of 1000000 pixels the scale is the root of 1/4, so the result is 2000 x 500. Rounding down
    // keeps the product from creeping over the limit.
    if (maxPixels > 0 && w * h > double(maxPixels)) {
        const double scale = std::sqrt(double(maxPixels) / (w * h));
        w = std::floor(w * scale);
        h = std::floor(h * scale);
    }
    // A very flat size can round down to 0 on one side, and a canvas needs at least one pixel each
    // way.
    width = std::max(1, int(w));
    height = std::max(1, int(h));
}

void OutputSetupBackend::setCanvasResolution(int width, int height)
{
    if (width <= 0 || height <= 0) {
        qWarning().noquote() << QStringLiteral("OutputSetupBackend::setCanvasResolution : invalid size %1 x %2 refused")
                                    .arg(width)
                                    .arg(height);
        return;
    }
    // The product is compared in 64 bits, since two large int sides would overflow before the
    // check could see it.
    const bool overflow = qint64(width) * qint64(height) > qint64(m_maxResolution) || width > m_maxTextureSize
                          || height > m_maxTextureSize;
    if (overflow) {
        const int limit = std::min(m_textureLimit, m_maxTextureSize);
        // width and height are this method's own copies; clampSize changes them in place and
        // applyCanvasSize gets the reduced size.
        clampSize(width, height, limit, limit, m_maxResolution, m_canvasKeepRatio);
        emit canvasResolutionOverflown();
    }
    // While a blueprint is applied the size is sent on even when it equals the present one, so the
    // renderer is set again.
    applyCanvasSize(width, height, m_applyingBlueprint);
}

void OutputSetupBackend::applyCanvasSize(int width, int height, bool always)
{
    if (width == m_canvasWidth && height == m_canvasHeight && !always)
        return;
    // Must come before the members change, because the step records the set-up as it stands now.
    pushUndoState();
    if (width != m_canvasWidth) {
        m_canvasWidth = width;
        emit canvasWidthChanged(width);
    }
    if (height != m_canvasHeight) {
        m_canvasHeight = height;
        emit canvasHeightChanged(height);
    }
    // Both members are up to date here, so the renderer gets one call with the final size even
    // when both sides changed.
    setRenderingResolution(m_canvasWidth, m_canvasHeight);
    emit canvasResolutionChanged();
}

void OutputSetupBackend::setRenderingResolution(int width, int height)
{
    if (m_hooks.setRenderingResolution)
        m_hooks.setRenderingResolution(width, height);
}

void OutputSetupBackend::setCanvasKeepRatio(bool keepRatio)
{
    if (keepRatio == m_canvasKeepRatio && !m_applyingBlueprint)
        return;
    pushUndoState();
    m_canvasKeepRatio = keepRatio;
    emit canvasKeepRatioChanged(keepRatio);
}

// Limits a rendering size in place. Before GL is up the limits are 1920 x 1080, so 2560 x 1440
// comes out as 1920 x 1080; afterwards maxWidth and maxHeight apply. The pixel limit passed below
// is the product of both sides' limits, so it cuts nothing more once each side fits.
void OutputSetupBackend::clampRenderingResolution(int& width, int& height) const
{
    const bool gl = m_hooks.isGLInitialized && m_hooks.isGLInitialized();
    const int limitWidth = gl ? maxWidth() : 1920;
    const int limitHeight = gl ? maxHeight() : 1080;
    if (width <= limitWidth && height <= limitHeight)
        return;
    clampSize(width, height, limitWidth, limitHeight, qint64(limitWidth) * qint64(limitHeight), false);
}

void OutputSetupBackend::toggleShowTestCard(bool show)
{
    // The test card is part of the blueprint, so its present state has to be recorded before the
    // projections switch it.
    pushUndoState();
    if (m_projections)
        m_projections->setShowTestCard(show);
}

// ----- Undo and backup -----

bool OutputSetupBackend::hasOpenUndoStep() const
{
    if (!m_openUndoStep || !UndoRedoStack::exists())
        return false;
    const std::deque<UndoRedoAction*>& done = UndoRedoStack::instance()->doneActions();
    // The newest step is at the front. Once another action lies on top, or the step was undone,
    // later changes may no longer join it, or one undo would mix two edits.
    return !done.empty() && done.front() == m_openUndoStep.data();
}

void OutputSetupBackend::pushUndoState()
{
    // The step is on the history from the first change on, so an undo at
    // any moment finds it. Changes that follow closely (the ticks of a drag,
    // the later links of a change's chain) join it while it is the newest
    // step: until the button is released and no change came for a moment.
    if (m_applyingBlueprint || !m_recordsUndoSteps || !UndoRedoStack::exists())
        return;
    // Starting a running timer restarts it, so every change postpones the end of the step, also
    // one that merely joins it.
    m_undoStepQuiet->start();
    if (hasOpenUndoStep())
        return;
    UndoRedoStack* stack = UndoRedoStack::instance();
    // Changes made by an undo or redo itself must not add to the history that is being walked.
    if (stack->isUndoingOrRedoing())
        return;
    // The snapshot is the set-up before the change, so callers have to call this method before
    // they touch any member.
    auto step = std::make_unique<OutputSetupAction>(std::make_shared<KeptSetup>(toBlueprint()), programSetup());
    // The raw pointer is read before the move below hands the step to the stack, which owns it
    // from then on.
    m_openUndoStep = step.get();
    stack->pushAction(std::move(step), true);
}

void OutputSetupBackend::applyRecordedState(const OutputSetupBlueprint& state, Completion done)
{
    // What comes after an undo or a redo is a step of its own.
    m_openUndoStep = nullptr;
    // Stopped as well, so that a timeout left from the earlier edit cannot close a step that opens
    // after this one.
    m_undoStepQuiet->stop();
    QPointer<OutputSetupBackend> self(this);
    // A state from before the first grid comes back without one.
    applySetup(state, true, [self, done] {
        // The project is marked as modified when the state is in place, not when the undo starts.
        if (self && self->m_hooks.setProjectModified)
            self->m_hooks.setProjectModified(true);
        call(done);
    });
}

void OutputSetupBackend::restoreLastUndoableState()
{
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->undoLastDoneAction();
}

void OutputSetupBackend::saveCurrentStateAsMainBackup()
{
    // The snapshot is taken when the timer fires, not at the call, so changes made in these 500 ms
    // belong to the backup. The timer is bound to this object and is dropped with it.
    QTimer::singleShot(500, this, [this] {
        m_mainBackup = std::make_unique<OutputSetupBlueprint>(toBlueprint());
        m_mouseButtonHeld = false;
        // Remembered so that going back to this backup can also take back the modified mark, if
        // there was none at this moment.
        m_projectModifiedAtBackup = m_hooks.isProjectModified && m_hooks.isProjectModified();
    });
}

void OutputSetupBackend::markProjectModified() const
{
    if (m_hooks.markProjectModified)
        m_hooks.markProjectModified();
}

bool OutputSetupBackend::isDirty() const
{
    // Without a backup there is nothing to differ from, so the set-up counts as unchanged.
    if (!m_mainBackup)
        return false;
    return outputSetupDiffers(*m_mainBackup, toBlueprint());
}

// Goes back to the last main backup. It does nothing without a backup, and nothing while another
// set-up is being applied, since both would work on the same displays and the same
// m_applyingBlueprint flag.
void OutputSetupBackend::restoreFromMainBackupState()
{
    if (!m_mainBackup || m_applyingBlueprint)
        return;
    // Going back to the backup is one undo step of its own.
    m_openUndoStep = nullptr;
    pushUndoState();
    // Cleared a second time so that edits made after the restore cannot join the step just pushed.
    m_openUndoStep = nullptr;
    if (m_projections)
        m_projections->deleteAllProjectionWindows();
    // A copy, because the completion below replaces m_mainBackup.
    const OutputSetupBlueprint backup = *m_mainBackup;
    initializeFromBlueprint(backup, [this] {
        // Taken afresh from the restored set-up: projections made again may have got other ids
        // than the old backup names, and isDirty would compare against those.
        m_mainBackup = std::make_unique<OutputSetupBlueprint>(toBlueprint());
        QTimer::singleShot(500, this, [this] {
            // Changes caused by the restore may have marked the project as modified. The mark goes
            // only if the project had none at the backup; older unsaved edits keep theirs.
            if (!m_projectModifiedAtBackup && m_hooks.isProjectModified && m_hooks.isProjectModified()
                && m_hooks.setProjectModified)
                m_hooks.setProjectModified(false);
        });
    });
}

OutputSetupBlueprint OutputSetupBackend::toBlueprint() const
{
    OutputSetupBlueprint b;
    b.showTestCard = showTestCard();
    b.canvasWidth = m_canvasWidth;
    b.canvasHeight = m_canvasHeight;
    b.canvasKeepRatio = m_canvasKeepRatio;
    b.screenRows = m_screenRows;
    b.screenColumns = m_screenColumns;
    // The order of the list matters: applyDisplayBlueprints pairs blueprint and display by index.
    for (OutputDisplayBackend* display : displayList())
        b.displays.push_back(display->toBlueprint());
    return b;
}

bool OutputSetupBackend::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched)
    if (event->type() == QEvent::MouseButtonPress) {
        m_mouseButtonHeld = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // After a release the timer starts anew, so a last change that arrives just behind the
        // release still joins the drag's step.
        m_mouseButtonHeld = false;
        if (m_openUndoStep)
            m_undoStepQuiet->start();
    }
    // The filter merely watches; returning true would keep the event from its receiver.
    return false;
}

// ----- Screen grid -----

void OutputSetupBackend::setScreenRows(int rows, std::function<void()> callback)
{
    setScreenCount(0, rows, std::move(callback));
}

void OutputSetupBackend::setScreenColumns(int columns, std::function<void()> callback)
{
    setScreenCount(1, columns, std::move(callback));
}

// Changes one side of the grid, axis 0 for rows and 1 for columns, then adds or removes displays
// to match. The callback runs at the end of the chain, or at once when the count stays the same.
// While a blueprint is applied an equal count still runs the chain.
void OutputSetupBackend::setScreenCount(int axis, int value, Completion callback)
{
    int& count = axis == 0 ? m_screenRows : m_screenColumns;
    const int other = axis == 0 ? m_screenColumns : m_screenRows;
    if (value == count && !m_applyingBlueprint) {
        call(callback);
        return;
    }
    pushUndoState();
    const int old = count;
    // Zero and negative counts become 1; a grid of no cells comes from applySetup alone.
    count = value < 2 ? 1 : value;
    // The side being changed gives way: if the limit were 16, asking for 9 rows with 3 columns
    // would give 16 / 3 = 5 rows. This is skipped while applying, because setScreenGrid sets the
    // rows while the old columns still stand, and that passing product may exceed the limit though
    // the final grid does not.
    if (!m_applyingBlueprint && qint64(m_screenRows) * qint64(m_screenColumns) > maxScreens())
        count = std::max(1, maxScreens() / std::max(1, other));
    const bool grew = old < count;
    const bool rowsGrew = axis == 0 && grew;
    const bool columnsGrew = axis == 1 && grew;

    QPointer<OutputSetupBackend> self(this);
    std::deque<SequentialStep> steps;
    // Surplus displays go first, then missing ones are made, and the change is signalled last, so
    // listeners find the grid complete. A step that finds the set-up gone does not call next,
    // which ends the chain there.
    steps.push_back([self](Completion next) {
        if (self)
            self->removeExcessDisplays(std::move(next));
    });
    steps.push_back([self, rowsGrew, columnsGrew](Completion next) {
        if (self)
            self->fillScreenGrid(rowsGrew, columnsGrew, std::move(next));
    });
    steps.push_back([self, axis](Completion next) {
        if (!self)
            return;
        if (axis == 0)
            emit self->screenRowsChanged();
        else
            emit self->screenColumnsChanged();
        next();
    });
    runSequentially(std::move(steps), [callback] { call(callback); });
}

void OutputSetupBackend::setScreenGrid(int rows, int columns, Completion done)
{
    QPointer<OutputSetupBackend> self(this);
    // The columns wait for the rows' chain to finish, because both chains add to and remove from
    // the same display list.
    setScreenCount(0, rows, [self, columns, done] {
        if (self)
            self->setScreenCount(1, columns, done);
    });
}

void OutputSetupBackend::removeExcessDisplays(Completion next)
{
    // The cells are capped at the screen limit, as the product may be above it for a moment while
    // a set-up is applied.
    const qint64 cells = std::min<qint64>(maxScreens(), qint64(m_screenRows) * qint64(m_screenColumns));
    const int n = int(m_displays.size() - cells);
    if (n < 1) {
        call(next);
        return;
    }
    // Each of the n removals reports to this shared callback, and next runs after the last one.
    auto all = metaCallback(n, std::move(next));
    const QList<OutputDisplayBackend*> list = displayList();
    // The last displays go first, so the remaining ones keep their numbers. From 2 x 3 down to 1 x
    // 3, n is 3 and the displays at index 5, 4 and 3 are removed. The list is a copy, so its
    // indexes stay valid while m_displays shrinks.
    for (int k = list.size() - 1; k >= list.size() - n; --k)
        removeDisplay(list.at(k)->projectionID(), all);
}

// Creates the displays the grid lacks, placed beyond the existing ones. A product above the limit
// is left alone, since it can occur between the two halves of setScreenGrid; the columns' half
// then fills the grid.
void OutputSetupBackend::fillScreenGrid(bool rowsGrew, bool columnsGrew, Completion next)
{
    const qint64 cells = qint64(m_screenRows) * qint64(m_screenColumns);
    if (m_displays.size() > maxScreens() || cells > maxScreens()) {
        call(next);
        return;
    }
    const QList<OutputDisplayBackend*> list = displayList();
    int x0 = 0, y0 = 0;
    for (int k = 0; k < list.size(); ++k) {
        const QRect g = list.at(k)->geometry();
        // Finds the corner where the new block starts. New rows take the smallest left edge and
        // the largest bottom edge: two 1920 x 1080 displays side by side at y 0 give (0, 1080).
        // New columns take the largest right edge and the smallest top edge.
        const int x = rowsGrew ? g.x() : g.x() + g.width();
        const int y = columnsGrew ? g.y() : g.y() + g.height();
        if (k == 0) {
            x0 = x;
            y0 = y;
            continue;
        }
        x0 = rowsGrew ? std::min(x0, x) : std::max(x0, x);
        y0 = columnsGrew ? std::min(y0, y) : std::max(y0, y);
    }
    const int missing = int(cells - list.size());
    if (missing <= 0) {
        call(next);
        return;
    }
    // New displays copy the size of the last one; these values serve for an empty set-up, whose
    // first display starts at (0, 0).
    int width = 1920, height = 1080;
    if (!list.isEmpty()) {
        OutputDisplayBackend* last = list.last();
        width = last->geometry().width();
        height = last->geometry().height();
        // A display turned by a quarter has its sides exchanged for the new one: a last display of
        // 1080 x 1920 leads to 1920 x 1080.
        if (last->orientationAngle() == 90 || last->orientationAngle() == 270)
            std::swap(width, height);
    }
    // New rows are laid out row by row across the columns, new columns
    // column by column down the rows, so that a jump of several rows or
    // columns still fills a grid.
    auto all = metaCallback(missing, std::move(next));
    const int across = std::max(1, m_screenColumns);
    const int down = std::max(1, m_screenRows);
    // With 2 rows, going from 1 to 3 columns of 1920 x 1080 starts at (1920, 0). The four displays
    // land at (1920, 0), (1920, 1080), (3840, 0) and (3840, 1080).
    for (int i = 0; i < missing; ++i) {
        int x = x0, y = y0;
        if (rowsGrew) {
            x = x0 + (i % across) * width;
            y = y0 + (i / across) * height;
        } else if (columnsGrew) {
            x = x0 + (i / down) * width;
            y = y0 + (i % down) * height;
        }
        addDisplay(QRect(x, y, width, height), all);
    }
}

// ----- Displays -----

QColor OutputSetupBackend::defaultTestGridColor(int number)
{
    // Opaque black stands for the default colour (drawn as the first entry).
    static const char* const colours[] = {"#787878", "#7030A2", "#0170C1", "#00AF52", "#FF6600", "#FE0002"};
    // Numbers count from 1 and repeat after six: 1 and 7 give index 0, 2 gives 1. The second
    // addition and remainder keep 0 and negative numbers in range, as 0 gives -1 and then 5.
    const int index = ((number - 1) % 6 + 6) % 6;
    return index == 0 ? QColor(0, 0, 0, 255) : QColor(QLatin1String(colours[index]));
}

// Creates a display with its projection, but puts it in the list only when its geometry and
// handles are ready. Until then displayFor and the blueprints do not see it. The set-up deletes it
// later, in removeDisplay, clearDisplays or its destructor.
void OutputSetupBackend::addDisplay(const QRect& rect, Completion done)
{
    auto* display = new OutputDisplayBackend(m_projections);
    // With no projections the id is 0, the value for none.
    const OutputProjectionID id =
        m_projections ? m_projections->createProjection(Destination::noDisplayType, 0) : OutputProjectionID(0);
    // Off until the display is in the list, so that its first geometry and handles do not become
    // undo steps.
    display->setRecordsUndo(false);
    display->setOwner(this);
    display->setProjectionId(id);

    QPointer<OutputDisplayBackend> guard(display);
    QPointer<OutputSetupBackend> self(this);
    std::deque<SequentialStep> steps;
    steps.push_back([guard, rect](Completion next) {
        if (guard)
            guard->setGeometry(rect, std::move(next));
    });
    steps.push_back([guard](Completion next) {
        // If the display was deleted in between, the chain stops and done is not called.
        if (!guard)
            return;
        guard->setName(Destination::noDisplayId());
        guard->rebuildHandles(std::move(next));
    });
    runSequentially(std::move(steps), [self, guard, id, done] {
        if (!self || !guard)
            return;
        // Each new display gets the next colour of the set, so neighbours
        // tell apart on the test card.
        guard->setTestGridColor(defaultTestGridColor(self->m_displays.size() + 1));
        self->m_displays.push_back(QVariant::fromValue(guard.data()));
        self->onDisplayListGeometryChanged();
        guard->setRecordsUndo(true);
        // Connected after the display joined the list, so the geometry set while it was built did
        // not trigger a recomputation; the direct call above makes up for it.
        connect(guard.data(), &OutputDisplayBackend::geometryChanged, self.data(),
                &OutputSetupBackend::onDisplayListGeometryChanged);
        emit self->displayBackendAdded(id);
        call(done);
    });
}

// Takes a display out of the list at once and deletes it later; done runs when the object is
// really gone. An unknown id counts as already removed and calls done directly.
void OutputSetupBackend::removeDisplay(OutputProjectionID id, Completion done)
{
    OutputDisplayBackend* display = displayFor(id);
    if (!display) {
        call(done);
        return;
    }
    QPointer<OutputSetupBackend> self(this);
    QPointer<OutputDisplayBackend> guard(display);
    auto remove = [self, guard, id, done] {
        if (!self || !guard) {
            call(done);
            return;
        }
        // Sent while the display is still in the list, so a listener can look it up by the id.
        emit self->displayBackendRemoved(id);
        for (int k = 0; k < self->m_displays.size(); ++k) {
            // Matched by pointer, as its place in the list may have changed since removal was
            // asked for.
            if (self->m_displays.at(k).value<OutputDisplayBackend*>() == guard.data()) {
                self->m_displays.removeAt(k);
                break;
            }
        }
        self->onDisplayListGeometryChanged();
        // Tied to the set-up as receiver, so nothing is called if the set-up itself goes first.
        connect(guard.data(), &QObject::destroyed, self.data(), [done] { call(done); });
        // The deletion is asked for from the event loop that runs next. Asked
        // for here, it would wait for the loop this call came from: an undo
        // waits for its completion in a loop of its own, inside the handler
        // of the key that undid, and would never see the display go.
        QTimer::singleShot(0, guard.data(), [guard] {
            if (guard)
                guard->deleteLater();
        });
    };
    // A display still taking in its blueprint is removed when it has finished, so that its own
    // chain does not lose it halfway. The connection sits in a shared pointer so that the handler
    // can cut it and run once.
    if (display->applyingBlueprint()) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(display, &OutputDisplayBackend::finishInitializingFromBlueprint, this,
                              [connection, remove] {
                                  QObject::disconnect(*connection);
                                  remove();
                              });
        return;
    }
    remove();
}

// Deletes every display immediately, unlike removeDisplay, which waits for the event loop. The
// list is emptied first so that nothing reaches a half-deleted display through it.
void OutputSetupBackend::clearDisplays()
{
    emit displaysSoonRemoved();
    const QList<OutputDisplayBackend*> list = displayList();
    m_displays.clear();
    m_displayOutlines.clear();
    qDeleteAll(list);
}

void OutputSetupBackend::onProjectionRecreated(OutputProjectionID id)
{
    // The id stayed the same but the projection behind it is new, so the display has to send its
    // settings again.
    if (OutputDisplayBackend* display = displayFor(id))
        display->reapplyStoredBlueprint();
}

// ----- Applying a set-up -----

void OutputSetupBackend::initializeFromBlueprint(const OutputSetupBlueprint& blueprint, Completion done)
{
    // Passing false means that a blueprint with no rows and no columns still ends as a 1 x 1 grid,
    // because setScreenCount raises both to 1.
    applySetup(blueprint, false, std::move(done));
}

void OutputSetupBackend::applySetup(const OutputSetupBlueprint& blueprint, bool keepNoGrid, Completion done)
{
    // Set before anything changes, so that no setter below records an undo step. The flag stays on
    // across the asynchronous steps and falls at the end of applyDisplayBlueprints.
    m_applyingBlueprint = true;
    if (m_projections)
        m_projections->setShowTestCard(blueprint.showTestCard);

    int width = blueprint.canvasWidth, height = blueprint.canvasHeight;
    // Replaced here because setCanvasResolution would merely refuse such a size and keep the
    // canvas of the previous set-up.
    if (width <= 0 || height <= 0) {
        qWarning().noquote() << QStringLiteral("OutputSetupBackend : invalid canvas size %1 x %2 refused, using 1920 x 1080")
                                    .arg(width)
                                    .arg(height);
        width = 1920;
        height = 1080;
    }
    setCanvasResolution(width, height);
    m_canvasKeepRatio = blueprint.canvasKeepRatio;
    emit canvasKeepRatioChanged(m_canvasKeepRatio);

    // A grid above the limit becomes one column with as many rows as screens are allowed.
    const bool tooMany = qint64(blueprint.screenRows) * qint64(blueprint.screenColumns) > maxScreens();
    const int rows = tooMany ? maxScreens() : blueprint.screenRows;
    const int columns = tooMany ? 1 : blueprint.screenColumns;

    QPointer<OutputSetupBackend> self(this);
    // The steps can run after this method has returned, when the caller's blueprint may be gone,
    // so they share a copy of the displays.
    auto displays = std::make_shared<std::vector<OutputDisplayBlueprint>>(blueprint.displays);
    std::deque<SequentialStep> steps;
    if (keepNoGrid && rows == 0 && columns == 0) {
        // The set-up as it is before its first grid: no display at all.
        displays->clear();
        steps.push_back([self](Completion next) {
            if (!self)
                return;
            // Deleted directly, as the usual way through setScreenCount cannot go below one cell.
            self->clearDisplays();
            for (int* count : {&self->m_screenRows, &self->m_screenColumns}) {
                // A count that is 0 already is skipped, so its signal is not sent without a
                // change.
                if (*count == 0)
                    continue;
                *count = 0;
                if (count == &self->m_screenRows)
                    emit self->screenRowsChanged();
                else
                    emit self->screenColumnsChanged();
            }
            next();
        });
    } else {
        steps.push_back([self, rows, columns](Completion next) {
            if (self)
                self->setScreenGrid(rows, columns, std::move(next));
        });
    }
    // Runs last because it pairs blueprints with displays that the grid step has to create first.
    // It also runs with no display, since it clears m_applyingBlueprint.
    steps.push_back([self, displays](Completion next) {
        if (self)
            self->applyDisplayBlueprints(*displays, std::move(next));
    });
    runSequentially(std::move(steps), [done] { call(done); });
}

// Gives each display its blueprint by index, and first makes the projections again if the present
// ones do not match. They match when the counts are equal, each blueprint's id belongs to a
// display and each display's projection still exists.
void OutputSetupBackend::applyDisplayBlueprints(const std::vector<OutputDisplayBlueprint>& blueprints, Completion next)
{
    const QList<OutputDisplayBackend*> list = displayList();
    if (list.size() > maxScreens())
        qWarning() << "Number of displays overflows maximum number of screens";

    bool rebuild = list.size() != int(blueprints.size());
    for (const OutputDisplayBlueprint& b : blueprints) {
        if (!displayFor(b.projectionID))
            rebuild = true;
    }
    // Projections deleted meanwhile (Cancel deletes every projection window
    // first) are made again as well.
    for (OutputDisplayBackend* display : list) {
        if (m_projections && !m_projections->state(display->projectionID()))
            rebuild = true;
    }
    const int c = std::min(maxScreens(), list.size());
    if (rebuild && m_projections) {
        // All old projections go before the first new one is created, so the ids the blueprints
        // ask for are free again.
        for (OutputDisplayBackend* display : list)
            m_projections->deleteProjection(display->projectionID());
        for (int i = 0; i < c; ++i) {
            const bool has = std::size_t(i) < blueprints.size();
            // The id is a wish: the manager may answer with another one, and the display takes
            // what it gets. A display beyond the blueprints gets a projection without destination
            // and any id.
            const OutputProjectionID id =
                m_projections->createProjection(has ? blueprints[std::size_t(i)].destinationType : int(Destination::noDisplayType),
                                                has ? blueprints[std::size_t(i)].projectionID : 0);
            list.at(i)->setProjectionId(id);
        }
    }

    QPointer<OutputSetupBackend> self(this);
    auto final = [self, next] {
        if (!self)
            return;
        // Cleared before the displays open and the listeners run, so edits from there on are
        // recorded again.
        self->m_applyingBlueprint = false;
        self->openAllAssignedDisplays();
        emit self->initializedFromBlueprint();
        call(next);
    };
    // With no display there is no callback to wait for, so the end is reached directly; otherwise
    // the flag would stay set.
    if (c == 0) {
        final();
        return;
    }
    auto all = metaCallback(c, final);
    for (int i = 0; i < c; ++i) {
        OutputDisplayBackend* display = list.at(i);
        display->setOwner(this);
        // Displays without a blueprint keep their settings and need new handles only if their
        // projection was replaced. They still report to all, or the count would never be complete.
        if (std::size_t(i) < blueprints.size()) {
            OutputDisplayBlueprint b = blueprints[std::size_t(i)];
            // The display takes the id the manager answered.
            b.projectionID = display->projectionID();
            // New projections have a new warp grid: the handles follow it.
            display->initializeFromBlueprint(b, rebuild, all);
        } else {
            if (rebuild)
                display->rebuildHandles(all);
            else
                all();
        }
    }
}

// Brings each projection in line with its display's destination. It runs after a set-up was
// applied and from openOutputs.
void OutputSetupBackend::openAllAssignedDisplays()
{
    if (!m_projections)
        return;
    m_projections->closeSingleOutputProjection();
    for (OutputDisplayBackend* display : displayList()) {
        const OutputProjectionID id = display->projectionID();
        const Destination destination = display->destination();
        // An inactive destination closes the projection but keeps the assignment in the display.
        if (!destination.active) {
            m_projections->closeProjection(id);
            continue;
        }
        switch (destination.type) {
        case Destination::normalType:
            // If the assigned screen is not found, nothing is opened and the projection is left as
            // it is.
            if (QScreen* screen = screenForUniqueName(destination.id))
                m_projections->showWindowProjectionOnScreen(id, screen);
            break;
        case Destination::noDisplayType: m_projections->closeProjection(id); break;
        case Destination::deckLinkType: m_projections->toggleDeckLinkProjection(id, destination.id); break;
        default: break;
        }
    }
}

void OutputSetupBackend::openOutputs(Completion done)
{
    QPointer<OutputSetupBackend> self(this);
    std::deque<SequentialStep> steps;
    // Both counts are 0 only before the first grid. In other cases the chain is empty and goes
    // straight to its end.
    if (m_screenRows == 0 && m_screenColumns == 0) {
        steps.push_back([self](Completion next) {
            if (!self)
                return;
            // The first grid is where the set-up starts, not an edit.
            self->m_recordsUndoSteps = false;
            self->setScreenGrid(1, 1, [self, next] {
                if (!self)
                    return;
                // Switched on again after the grid's chain has ended, since its steps may run
                // after setScreenGrid returned.
                self->m_recordsUndoSteps = true;
                next();
            });
        });
    }
    runSequentially(std::move(steps), [self, done] {
        if (!self)
            return;
        self->openAllAssignedDisplays();
        // The backup follows the first grid and the opening of the outputs, so isDirty does not
        // count them as edits.
        self->saveCurrentStateAsMainBackup();
        call(done);
    });
}

// ----- Outlines, overlaps and magnet -----

void OutputSetupBackend::onDisplayListGeometryChanged()
{
    const QList<OutputDisplayBackend*> list = displayList();
    m_displayOutlines.clear();
    for (int k = 0; k < list.size(); ++k) {
        const QRect rect = list.at(k)->geometry();
        // Displays with the same rectangle share one outline: if the first and third coincide, its
        // label reads 1 + 3.
        auto same = std::find_if(m_displayOutlines.begin(), m_displayOutlines.end(),
                                 [&rect](const DisplayOutline& o) { return o.rect == rect; });
        if (same != m_displayOutlines.end())
            same->label += QStringLiteral(" + ") + QString::number(k + 1);
        else
            m_displayOutlines.push_back({QString::number(k + 1), rect});
    }

    for (OutputDisplayBackend* display : list) {
        const QRect me = display->geometry();
        // Edges here are inclusive, the last pixel of a 1920 wide display at 0 being 1919, which
        // is why the widths below add 1.
        const int left = me.x(), top = me.y(), right = me.x() + me.width() - 1, bottom = me.y() + me.height() - 1;
        EdgeSideMap<int> overlaps = edgeSideMap<int>(0);
        for (OutputDisplayBackend* other : list) {
            if (other == display)
                continue;
            const QRect o = other->geometry();
            const int oLeft = o.x(), oTop = o.y(), oRight = o.x() + o.width() - 1, oBottom = o.y() + o.height() - 1;
            if (!(oLeft <= right && left <= oRight && oTop <= bottom && top <= oBottom))
                continue;
            // Several neighbours can cover the same side; the widest overlap counts.
            auto keep = [&overlaps](EdgeSide side, int value) {
                overlaps[side] = std::max(overlaps[side], value);
            };
            // A side overlaps when the other display reaches in across it and ends inside. With
            // two 1920 x 1080 displays at x 0 and 1720, the first gets 1919 - 1720 + 1 = 200 on
            // its right and the second 200 on its left. Their tops and bottoms are level, and the
            // strict comparisons give nothing there. A display that covers another entirely also
            // gives no overlap.
            if (oTop < top && top <= oBottom && oBottom < bottom)
                keep(EdgeSide::Top, oBottom - top + 1);
            if (left < oLeft && oLeft <= right && right < oRight)
                keep(EdgeSide::Right, right - oLeft + 1);
            if (top < oTop && oTop <= bottom && bottom < oBottom)
                keep(EdgeSide::Bottom, bottom - oTop + 1);
            if (oLeft < left && left <= oRight && oRight < right)
                keep(EdgeSide::Left, oRight - left + 1);
        }
        // Also called with zeros, so that a display moved away from its neighbours loses its
        // former overlap.
        display->setOverlaps(overlaps);
    }
}

// Gives the extra shift that snaps a display, dragged by offset, to the canvas or to another
// display, and changes nothing itself. Edges and centres of both are compared. A 1920 wide display
// at 0 dragged by 1905 beside one at 0 has its left edge 15 short of 1920, so a threshold of 20
// gives dx 15. An axis with nothing near gives 0.
QVector2D OutputSetupBackend::computeMagnetTranslation(OutputDisplayBackend* display, QVector2D offset,
                                                       int threshold) const
{
    if (!display)
        return QVector2D();
    const QRect moved = display->geometry().translated(int(offset.x()), int(offset.y()));
    // Exclusive edges: right and bottom lie one past the last pixel.
    const std::vector<int> xs{moved.x(), moved.x() + moved.width(), moved.x() + moved.width() / 2};
    const std::vector<int> ys{moved.y(), moved.y() + moved.height(), moved.y() + moved.height() / 2};
    std::vector<QRect> targets;
    const QSize canvas = m_projections ? m_projections->renderingSize() : QSize(m_canvasWidth, m_canvasHeight);
    targets.emplace_back(0, 0, canvas.width(), canvas.height());
    for (OutputDisplayBackend* other : displayList()) {
        if (other != display)
            targets.push_back(other->geometry());
    }
    float dx = 0.0f, dy = 0.0f;
    bool foundX = false, foundY = false;
    // Both axes are searched separately, so x may snap to one display and y to another.
    for (const QRect& t : targets) {
        snapAxis(xs, {t.x(), t.x() + t.width(), t.x() + t.width() / 2}, threshold, dx, foundX);
        snapAxis(ys, {t.y(), t.y() + t.height(), t.y() + t.height() / 2}, threshold, dy, foundY);
    }
    return QVector2D(dx, dy);
}

QVector2D OutputSetupBackend::pixelToNormalizedPoint(QVector2D point, QRect rect)
{
    return pixelToNormalized(point, rect);
}

QVector2D OutputSetupBackend::normalizedToPixelPoint(QVector2D point, QRect rect)
{
    return normalizedToPixel(point, rect);
}

} // namespace OV2
