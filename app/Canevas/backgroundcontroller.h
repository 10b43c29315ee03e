#pragma once

// The canvas background of the project: whether a picture is shown behind
// the canvas, its file, how it is fitted into the rendering area and, for the
// custom fit, its position and size in rendering pixels. Created once by the
// main window with the canvas; it keeps and computes the settings and
// announces every change with settingsChanged, which the canvas and the
// settings dialog follow. The picture of a loaded project is asked for
// through the asset tables, so that a missing one is reported with the
// load's other files, can be located and is collected with the media. GUI
// thread.

#include "app/assets.h"
#include "src/core/base/coordinates.h"

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QXmlGet;
class QXmlPut;

namespace OV2 {

struct BackgroundSettings
{
    bool displayBackground = false;
    QString backgroundPath;
    Coordinates position {0.0f, 0.0f};
    Coordinates dimensions {1920.0f, 1080.0f};
    // 0 fit height, 1 fit width, 2 expand, 3 custom.
    int backgroundFitMode = 2;
    bool keepAspectRatio = true;
    float aspectRatio = 1920.0f / 1080.0f;

    bool operator==(const BackgroundSettings& other) const;
    bool operator!=(const BackgroundSettings& other) const { return !(*this == other); }
};

// The background picture as an asset of the project: its file is the path.
struct BackgroundSettingsAsset : BackgroundSettings, Asset
{
    BackgroundSettingsAsset() = default;
    BackgroundSettingsAsset& operator=(const BackgroundSettings& settings)
    {
        BackgroundSettings::operator=(settings);
        return *this;
    }
    QString path() const override { return backgroundPath; }
    AssetKind assetKind() const override { return ImageAssetKind; }
};

// The picture shown before the operator chose one: the program's own when
// it ships one (":/icones/misc/texture3_Orvane_1920x1080.jpg"), else a plain
// grid of the rendering size, so that it is never an error.
QImage defaultBackgroundImage();
bool isDefaultBackgroundPath(const QString& path);

// What the controller asks of the canvas it sits behind: the size of the
// rendering area the fits are computed in, and the preview of the picture
// while its settings are edited. The canvas widget implements it.
class BackgroundCanvas
{
public:
    virtual ~BackgroundCanvas() = default;
    virtual int renderingWidth() const = 0;
    virtual int renderingHeight() const = 0;
    virtual void setPreview(bool on) = 0;
};

class BackgroundController : public QObject, public AssetController
{
    Q_OBJECT
public:
    // Whether the picture (or the output preview) is shown. A plain value of
    // direct connections: no metatype, no enum of the meta-object.
    enum DisplayMode : quint8 { Hidden = 0, Shown = 1 };

    // Without a canvas the rendering area is 1920x1080 and there is no preview.
    explicit BackgroundController(BackgroundCanvas* canvas, QObject* parent = nullptr);

    const BackgroundSettings& settings() const { return m_settings; }
    const BackgroundSettings& backup() const { return m_backup; }
    // Taken when the dialog opens; Cancel goes back to it.
    void takeBackup() { m_backup = m_settings; }
    // When the dialog closes: the settings it left, when they differ from
    // the backup, are one undo step, already done; its undo brings the
    // backup back, its redo these settings.
    void recordSinceBackup();

    // Reads "backgroundSettings" among the children of the cursor's parent
    // (the defaults without it). Malformed values keep the defaults, each
    // with a warning; a missing file keeps the settings, is not shown and
    // is reported; once located it is shown again if the project showed it.
    void readXml(QXmlGet& reader);
    // The project writer's counterpart: the same element, the same shape.
    // pathToSave turns the picture's path into the one the file names (the
    // project writer hands the asset manager's, which names a collected
    // picture's copy); without one the picture's own path is written.
    void writeXml(QXmlPut& put, const std::function<QString(const QString&)>& pathToSave = {}) const;
    // Back to the defaults (new or loaded project); emits.
    void reset();

signals:
    void settingsChanged(BackgroundSettings settings);

public slots:
    void onFitWidthRequested(OV2::Coordinates imageDimensions);
    void onFitHeightRequested(OV2::Coordinates imageDimensions);
    void onExpandRequested();
    void onCustomRequested();
    void onSetXRequested(int x);
    void onSetYRequested(int y);
    void onSetWidthRequested(int width);
    void onSetHeightRequested(int height);
    void onShowImageRequested(DisplayMode displayMode);
    void onShowPreviewRequested(DisplayMode displayMode);
    // A new picture; an empty path (the dialog's remove button) leaves no
    // picture, and none shown.
    void onSetBackgroundImagePathRequested(QString path);
    void onSetPositionRequested(Coordinates position);
    void onSetDimensionsRequested(Coordinates dimensions);
    void onsetKeepAspectRatioRequested(bool keepAspectRatio);
    void onApplyParametersRequested();
    void onCancelParametersRequested();

private:
    float renderingWidth() const;
    float renderingHeight() const;
    void announce();

    BackgroundSettingsAsset m_settings;
    BackgroundSettings m_backup;
    BackgroundCanvas* m_canvas = nullptr;
};

namespace priv {

// The picture a project names, as the controller's asset tables ask for it:
// found (at once, or located by the operator later), it becomes the picture,
// shown when the project showed it.
class BackgroundControllerAssetFactory : public AssetFactory
{
public:
    BackgroundControllerAssetFactory(BackgroundController* controller, bool shown);
    void createAsset(const QString& path, std::function<void()> completion) override;

private:
    QPointer<BackgroundController> m_controller;
    bool m_shown;
};

} // namespace priv

} // namespace OV2

Q_DECLARE_METATYPE(OV2::BackgroundSettings)
