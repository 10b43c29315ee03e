#pragma once

// The controller behind the "Output Setup" dialog. It owns the output
// displays laid out as a grid of screen rows x columns, the canvas size with
// its ratio lock and limits, and the test-card switch; every change is one
// step of the program's undo history (one per mouse press), and a main
// backup is what Cancel returns to; it applies stored set-ups and opens every
// display on its destination. It also knows the connected screens, their
// identification windows, the destinations and the resolution presets.
// Everything runs on the GUI thread.

#include "app/outputs/destination.h"
#include "app/outputs/outputprojections.h"
#include "app/outputs/outputsetupblueprint.h"
#include "src/core/base/singletoncontroller.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector2D>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QScreen;
class QTimer;

namespace OV2 {

class OutputDisplayBackend;
class UndoRedoAction;
class ScreenResolution;

struct DisplayOutline
{
    QString label;
    QRect rect;
};

class OutputSetupBackend : public SingletonController<OutputSetupBackend>
{
    Q_OBJECT
    Q_PROPERTY(QVariantList displays READ displays CONSTANT)
    Q_PROPERTY(int maxResolution READ maxResolution WRITE setMaxResolution NOTIFY maxResolutionChanged)
    Q_PROPERTY(int maxTextureSize READ maxTextureSize WRITE setMaxTextureSize NOTIFY maxTextureSizeChanged)
    Q_PROPERTY(int maxWidth READ maxWidth NOTIFY maxWidthChanged)
    Q_PROPERTY(int maxHeight READ maxHeight NOTIFY maxHeightChanged)
    Q_PROPERTY(int canvasWidth READ canvasWidth NOTIFY canvasWidthChanged)
    Q_PROPERTY(int canvasHeight READ canvasHeight NOTIFY canvasHeightChanged)
    Q_PROPERTY(bool canvasKeepRatio READ canvasKeepRatio WRITE setCanvasKeepRatio NOTIFY canvasKeepRatioChanged)
    Q_PROPERTY(int screenRows READ screenRows WRITE setScreenRows NOTIFY screenRowsChanged)
    Q_PROPERTY(int screenColumns READ screenColumns WRITE setScreenColumns NOTIFY screenColumnsChanged)
    Q_PROPERTY(bool showTestCard READ showTestCard WRITE toggleShowTestCard NOTIFY showTestCardChanged)
    Q_PROPERTY(QList<QVariantMap> destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(QVariantList resolutions READ resolutions NOTIFY resolutionsChanged)
    Q_PROPERTY(bool screensIdentificatorShowed READ screensIdentificatorShowed WRITE setScreensIdentificatorShowed
                   NOTIFY screensIdentificatorShowedChanged)

public:
    using Completion = std::function<void()>;

    // What the set-up reaches outside itself; the defaults go to the main
    // window and its project manager.
    // A screen's label shown while the screens are identified: a view, made
    // for each screen the set-up lists and destroyed with its entry.
    class Identificator
    {
    public:
        virtual ~Identificator() = default;
        virtual void setText(const QString& text) = 0;
        // Places it on its screen again.
        virtual void reposition() = 0;
    };
    using IdentificatorMaker =
        std::function<std::unique_ptr<Identificator>(QScreen* screen, const QString& label, OutputSetupBackend* setup)>;

    struct Hooks
    {
        // Without it, a screen gets no label and a log line says so.
        IdentificatorMaker makeIdentificator;
        std::function<void(int, int)> setRenderingResolution;
        std::function<bool()> isGLInitialized;
        // The project's modified state, and an edit of the project; without
        // them the setup touches no project.
        std::function<bool()> isProjectModified;
        std::function<void(bool)> setProjectModified;
        std::function<void()> markProjectModified;
    };

    // maxTextureSize: GL_MAX_TEXTURE_SIZE as the GL manager read it.
    OutputSetupBackend(OutputProjections* projections, int maxTextureSize, Hooks hooks = {});
    ~OutputSetupBackend() override;

    OutputProjections* projections() const { return m_projections; }

    QVariantList displays() const { return m_displays; }
    QList<OutputDisplayBackend*> displayList() const;
    int maxResolution() const { return m_maxResolution; }
    int maxTextureSize() const { return m_maxTextureSize; }
    int maxScreens() const { return 100000; }
    int maxWidth() const { return m_textureLimit; }
    int maxHeight() const { return m_textureLimit; }
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }
    bool canvasKeepRatio() const { return m_canvasKeepRatio; }
    int screenRows() const { return m_screenRows; }
    int screenColumns() const { return m_screenColumns; }
    bool showTestCard() const;
    bool screensIdentificatorShowed() const { return m_screensIdentificatorShowed; }
    bool isApplyingBlueprint() const { return m_applyingBlueprint; }
    bool hasMainBackup() const { return m_mainBackup != nullptr; }
    // Whether the newest undo step is still taking the set-up's changes.
    bool hasOpenUndoStep() const;
    // Counts an edit of the project, through the hooks.
    void markProjectModified() const;
    // How long after its last change (and the mouse's release) a step takes
    // no more changes.
    static constexpr int undoStepQuietMs = 250;

    // Applies a whole set-up; done runs once, when every display has it.
    void initializeFromBlueprint(const OutputSetupBlueprint& blueprint, Completion done);
    OutputSetupBlueprint toBlueprint() const;
    // Called before every change: records the state before it as a new undo
    // step, unless the newest step is still open (see the .cpp).
    void pushUndoState();
    // An undo or a redo: applies the recorded state, marks the project
    // modified, then done.
    void applyRecordedState(const OutputSetupBlueprint& state, Completion done);
    // Makes sure a grid exists, opens the displays; done runs at once.
    void openOutputs(Completion done);
    // Limits a requested rendering size to what the canvas may be.
    void clampRenderingResolution(int& width, int& height) const;
    void clearDisplays();
    void onProjectionRecreated(OutputProjectionID id);
    QVector2D computeMagnetTranslation(OutputDisplayBackend* display, QVector2D offset, int threshold) const;
    static QVector2D pixelToNormalizedPoint(QVector2D point, QRect rect);
    static QVector2D normalizedToPixelPoint(QVector2D point, QRect rect);
    const std::vector<DisplayOutline>& displayOutlines() const { return m_displayOutlines; }

    // Screens and destinations.
    QList<QVariantMap> destinations() const;
    QVariantList resolutions() const { return m_resolutions; }
    std::map<int, QList<Destination>> availableDestinationsByType() const;
    void forEachAvailableDestination(const std::function<void(const Destination&)>& f) const;
    bool updateDestinationAvailability(Destination& destination) const;
    void releaseDestination(const Destination& destination);
    QString destinationLabel(const Destination& destination) const;
    QString destinationLabelWithoutResolution(const Destination& destination) const;
    QScreen* screenForUniqueName(const QString& uniqueName) const;
    void updateResolutions();
    void clearResolutions();
    // The screen table in its order: unique name and label.
    QList<QPair<QString, QString>> screenEntries() const;
    void onScreenGeometryChanged(const QString& uniqueName);

    // "%1 (%2)" of the model name and the size text; see screenResolutionText.
    static QString screenLabel(QScreen* screen);
    // "%1x%2" of the size times the device pixel ratio, 'g' with 6 digits.
    static QString screenResolutionText(QScreen* screen);
    static QString screenResolutionText(double width, double height);
    // candidate when free, else with " (%1)" filled with 1, 2, ... in place
    // of a trailing " (n)".
    static QString makeUniqueName(const QString& candidate, const QStringList& taken);
    // Within every limit; a request past one shrinks, never grows an axis.
    static void clampSize(int& width, int& height, int maxWidth, int maxHeight, qint64 maxPixels, bool keepRatio);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setMaxResolution(int max);
    void setMaxTextureSize(int max);
    void setCanvasKeepRatio(bool keepRatio);
    void setCanvasResolution(int width, int height);
    void setScreenRows(int rows, std::function<void()> callback = {});
    void setScreenColumns(int columns, std::function<void()> callback = {});
    void toggleShowTestCard(bool show);
    void openAllAssignedDisplays();
    void saveCurrentStateAsMainBackup();
    void restoreFromMainBackupState();
    // The dialog's Undo: the last step of the program's history.
    void restoreLastUndoableState();
    bool isDestinationUsedByADisplay(QVariant destination) const;
    bool isDirty() const;
    void setScreensIdentificatorShowed(bool show);

signals:
    void maxResolutionChanged(int max);
    void maxTextureSizeChanged(int max);
    void maxWidthChanged();
    void maxHeightChanged();
    void canvasWidthChanged(int width);
    void canvasHeightChanged(int height);
    void canvasKeepRatioChanged(bool keepRatio);
    void canvasResolutionChanged();
    void destinationsChanged();
    void screenRowsChanged();
    void screenColumnsChanged();
    void displaysSoonRemoved();
    void initializedFromBlueprint();
    void showTestCardChanged();
    void resolutionsChanged();
    void displayBackendAdded(uint projectionID);
    void displayBackendRemoved(uint projectionID);
    void canvasResolutionOverflown();
    void rejectDialog();
    void acceptDialog();
    void rejectOrPromptUserIfDirty();
    void screensIdentificatorShowedChanged(bool showed);

private slots:
    void onPrimaryScreenChanged(QScreen* primaryScreen);
    void onScreenAdded(QScreen* screenAdded);
    void onScreenRemoved(QScreen* screenRemoved);
    void onDisplayListGeometryChanged();
    void updateQScreenMap();

private:
    struct ScreenEntry
    {
        QString key;
        QString label;
        QPointer<QScreen> screen;
    };

    void setScreenCount(int axis, int value, Completion callback);
    void setScreenGrid(int rows, int columns, Completion done);
    void removeExcessDisplays(Completion next);
    void fillScreenGrid(bool rowsGrew, bool columnsGrew, Completion next);
    void addDisplay(const QRect& rect, Completion done);
    // The test-grid colour of display number n (from 1) when it is made:
    // the default colour (opaque black), then five colours, in turn.
    static QColor defaultTestGridColor(int number);
    void removeDisplay(OutputProjectionID id, Completion done);
    // keepNoGrid: a set-up without a grid (0 x 0) is applied as it is, no
    // display, instead of with one cell.
    void applySetup(const OutputSetupBlueprint& blueprint, bool keepNoGrid, Completion done);
    void applyDisplayBlueprints(const std::vector<OutputDisplayBlueprint>& blueprints, Completion next);
    void applyCanvasSize(int width, int height, bool always);
    OutputDisplayBackend* displayFor(OutputProjectionID id) const;
    void repositionIdentificators();
    const ScreenEntry* entryFor(const QString& key) const;
    void setRenderingResolution(int width, int height);

    QVariantList m_displays;
    int m_maxResolution = 2073600;
    int m_maxTextureSize = 16384;
    int m_canvasWidth = 1920;
    int m_canvasHeight = 1080;
    bool m_canvasKeepRatio = false;
    int m_screenRows = 0;
    int m_screenColumns = 0;
    QVariantList m_resolutions;
    std::vector<ScreenEntry> m_screens;
    std::map<QString, std::unique_ptr<Identificator>> m_identificators;
    std::unique_ptr<OutputSetupBlueprint> m_mainBackup;
    bool m_projectModifiedAtBackup = false;
    bool m_mouseButtonHeld = false;
    // The newest undo step while it takes changes, and what closes it.
    QPointer<UndoRedoAction> m_openUndoStep;
    QTimer* m_undoStepQuiet = nullptr;
    // Off while the first grid is made: no edit of the operator's.
    bool m_recordsUndoSteps = true;
    bool m_applyingBlueprint = false;
    bool m_screensIdentificatorShowed = false;
    std::vector<DisplayOutline> m_displayOutlines;

    OutputProjections* m_projections = nullptr;
    int m_textureLimit = 16384;
    Hooks m_hooks;
};

} // namespace OV2
