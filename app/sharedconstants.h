#pragma once

// The QML singleton of the program's fixed lists (palettes, beat labels,
// tempo multipliers, animation shapes, MIDI LED colours, folders) and of a
// few values that change while it runs (saved swatches, main window geometry).

#include "src/core/base/singletoncontroller.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QQuickItem;

namespace OV2 {

class SharedConstants : public SingletonController<SharedConstants>
{
    Q_OBJECT
    Q_PROPERTY(QRect mainWindowGeometry READ mainWindowGeometry NOTIFY mainWindowGeometryChanged)
    Q_PROPERTY(QStringList groupColors READ groupColors CONSTANT)
    Q_PROPERTY(QStringList beatDurationsStringList READ beatDurationsStringList CONSTANT)
    Q_PROPERTY(QString deleteShortcut READ deleteShortcut CONSTANT)
    Q_PROPERTY(QUrl exportFolder READ exportFolder CONSTANT)
    Q_PROPERTY(QVariantList tempoMultipliers READ tempoMultipliers CONSTANT)
    Q_PROPERTY(QVariantList savedColors READ savedColors NOTIFY savedColorsChanged)
    Q_PROPERTY(QList<QVariantMap> lfos READ lfos CONSTANT)
    Q_PROPERTY(QUrl relocateDefaultDir READ relocateDefaultDir CONSTANT)
    Q_PROPERTY(QString projectExtension READ projectExtension CONSTANT)
    Q_PROPERTY(QUrl savedDir READ savedDir CONSTANT)
    Q_PROPERTY(QUrl desktopLocation READ desktopLocation CONSTANT)
    Q_PROPERTY(QUrl documentsLocation READ documentsLocation CONSTANT)
    Q_PROPERTY(QUrl homeLocation READ homeLocation CONSTANT)
    Q_PROPERTY(QUrl musicLocation READ musicLocation CONSTANT)
    Q_PROPERTY(QUrl moviesLocation READ moviesLocation CONSTANT)
    Q_PROPERTY(QUrl pictureLocation READ pictureLocation CONSTANT)
    Q_PROPERTY(QStringList sequenceColors READ sequenceColors CONSTANT)
    Q_PROPERTY(QColor defaultSequenceColor READ defaultSequenceColor CONSTANT)
    Q_PROPERTY(QString noTransitionFilename READ noTransitionFilename CONSTANT)
    Q_PROPERTY(QList<QVariantMap> midiColors READ midiColors CONSTANT)

public:
    enum VideoExportStatus { Stopped = 0, Started = 1, Running = 2, Finalizing = 3, Aborted = 4, Finished = 5 };
    Q_ENUM(VideoExportStatus)

    // The bindable-action identifiers each kind of control hands to its
    // assignable interface.
    enum class UniformAction {
        SetAnimationMode = 1, SetValue = 2, SetLeftValue = 3, SetRightValue = 4, SetTempoMultiplier = 5,
        SetSpeed = 6, SetChecked = 7, SetColor = 8, SetCurrentIndex = 9, SetX = 10, SetY = 11, Trigger = 12
    };
    Q_ENUM(UniformAction)
    enum class TimelineAction { PlayPauseTimeline = 1, StopTimeline = 2, SetPlayheadPos = 3, NextCue = 4, PreviousCue = 5 };
    Q_ENUM(TimelineAction)
    enum class TimelineCueAction { PlayCue = 1, SetCueTimestamp = 2 };
    Q_ENUM(TimelineCueAction)
    enum class AudioAnalysisAction {
        ToggleAudioAnalysis = 1, SetAudioAnalysisGlobalGain = 2, SetAudioAnalysisLowGain = 3,
        SetAudioAnalysisMidGain = 4, SetAudioAnalysisHighGain = 5
    };
    Q_ENUM(AudioAnalysisAction)
    enum class TempoAction { TapTempo = 1, ResyncTempo = 2, SetBPM = 3, ToggleAbletonLink = 4 };
    Q_ENUM(TempoAction)
    enum class AnimableAction {
        SetAnimationMode = 1, SetValue = 2, SetLeftValue = 3, SetRightValue = 4, SetTempoMultiplier = 5, SetSpeed = 6
    };
    Q_ENUM(AnimableAction)
    enum class PostShaderAction { Activate = 1 };
    Q_ENUM(PostShaderAction)
    enum class PostShaderListAction { ActivateAll = 1 };
    Q_ENUM(PostShaderListAction)
    enum class SequenceAction { Play = 1, Edit = 2 };
    Q_ENUM(SequenceAction)
    enum class SequenceManagerAction { Blackout = 1, PreviousTab = 2, NextTab = 3, SelectGroupAbove = 4, SelectGroupBelow = 5 };
    Q_ENUM(SequenceManagerAction)
    enum class AutoPilotAction { Toggle = 1, DirectionLinear = 2, DirectionRandom = 3, PlayPrevious = 4, PlayNext = 5 };
    Q_ENUM(AutoPilotAction)
    enum class SequencesGridAction { Select = 1 };
    Q_ENUM(SequencesGridAction)
    enum class GroupAction { Select = 1 };
    Q_ENUM(GroupAction)

    // Program-wide tables, built before main runs and never changed.
    static const QString deleteShortcutText;
    static const QStringList beatDurationLabels;
    static const QStringList groupColorList;
    static const QStringList groupColorChoicePalette; // the widget panels' group colour chooser
    static const QList<QVariantMap> lfoList;
    static const QVariantList tempoMultiplierList;
    static const QStringList sequenceColorList;
    static const QColor defaultSequenceColorValue;
    static const QString noTransitionFilenameText;
    static const QMap<QString, quint8> sequenceColorLedValues; // "#RRGGBB" upper case -> LED value
    static const QList<QVariantMap> midiColorList;

    // "%1/%2 beat" for a fraction of a beat, "%1 beat%2" for whole beats.
    static QString beatDurationLabel(int numerator, int denominator);

    SharedConstants();
    ~SharedConstants() override;

    QRect mainWindowGeometry() const;
    QStringList groupColors() const { return groupColorList; }
    QStringList beatDurationsStringList() const { return beatDurationLabels; }
    QString deleteShortcut() const { return deleteShortcutText; }
    QUrl exportFolder() const;
    QVariantList tempoMultipliers() const { return tempoMultiplierList; }
    QVariantList savedColors() const;
    QList<QVariantMap> lfos() const { return lfoList; }
    // The folder a missing file's relocation dialog opens in: the source's
    // answer while one is set, else the home folder.
    QUrl relocateDefaultDir() const;
    // The asset manager sets its own while it exists; empty removes it.
    static void setRelocateDefaultDirSource(std::function<QString()> source);
    QString projectExtension() const;
    QUrl savedDir() const;
    QUrl desktopLocation() const;
    QUrl documentsLocation() const;
    QUrl homeLocation() const;
    QUrl musicLocation() const;
    QUrl moviesLocation() const;
    QUrl pictureLocation() const;
    QStringList sequenceColors() const { return sequenceColorList; }
    QColor defaultSequenceColor() const { return defaultSequenceColorValue; }
    QString noTransitionFilename() const { return noTransitionFilenameText; }
    QList<QVariantMap> midiColors() const { return midiColorList; }

public slots:
    void removeAssignedColor(int index);
    void saveColor(int index, QColor color);
    QStringList selectGroupPostprocessingShaders();
    QRect getAvailableScreenGeometry(QQuickItem* item);

signals:
    void mainWindowGeometryChanged(QRect geometry);
    void savedColorsChanged();

private:
    void trackMainWindow();
};

} // namespace OV2
