#include "app/qmlregistration.h"

#include "app/presets/presetsmanager.h"
#include "app/presets/presettarget.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Interface/qmlfiledialog.h"
#include "app/SaveLoad/assettablemodel.h"
#include "app/SaveLoad/collectandsavedialogbackend.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputdisplayhandlebackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsharedconstants.h"
#include "app/outputs/screenresolution.h"
#include "app/Effects/effect.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/Sources/ov_shaderISF/shaderlibraryfiles.h"
#include "app/Sources/ov_shaderISF/shaderviews.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/playerbackend.h"
#include "app/layers/layerviews.h"
#include "app/layers/propertiespanel.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/layers/sliceselector.h"
#include "app/sharedconstants.h"
#include "app/textinputwitness.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencerids.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sequences/timelinecuemodel.h"
#include "app/sequences/timelineeditor.h"
#include "app/sequences/timelineshadereffect.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/core/glshadereffectid.h"
#include "src/interface/projectionid.h"
#include "src/ressource/animableparameterbackend.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QQmlEngine>

namespace OV2 {

namespace {

// A controller singleton: every engine gets the one controller, which no
// engine may delete. Calling it before the controller exists fails the
// controller's own check.
template<class T>
QObject* controllerProvider(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(T::instance(), QQmlEngine::CppOwnership);
    return T::instance();
}

template<class T>
void registerControllerSingleton(const char* qmlName)
{
    qmlRegisterSingletonType<T>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, qmlName,
                                &controllerProvider<T>);
}

// The left panel's controllers: a view built where they are not made (a
// window without its controllers) gets no object and says so in the log.
template<class T>
QObject* panelControllerProvider(QQmlEngine*, QJSEngine*)
{
    if (!T::exists()) {
        qWarning().noquote() << "The panel's controller is not created:" << T::staticMetaObject.className();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(T::instance(), QQmlEngine::CppOwnership);
    return T::instance();
}

template<class T>
void registerPanelControllerSingleton(const char* qmlName)
{
    qmlRegisterSingletonType<T>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, qmlName,
                                &panelControllerProvider<T>);
}

// Creatable and uncreatable registrations for the classes that join the
// module later; both also register QQmlListProperty<T>.
template<class T>
[[maybe_unused]] void registerCreatable(const char* qmlName)
{
    qmlRegisterType<T>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, qmlName);
}

template<class T>
[[maybe_unused]] void registerUncreatable(const char* qmlName, const QString& reason = QString())
{
    qmlRegisterUncreatableType<T>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, qmlName,
                                  reason.isEmpty() ? qmlUncreatableReason(QString::fromLatin1(qmlName)) : reason);
}

} // namespace

QString qmlUncreatableReason(const QString& qmlName)
{
    return QStringLiteral("%1 cannot be instantiated in QML").arg(qmlName);
}

void registerMetaTypes()
{
    // The identifiers the callables below take.
    GLManager::registerMetaTypes();
    registerEffectMetaTypes();

    qRegisterMetaType<Coordinates>("OV2::Coordinates");
    // Every custom type that crosses threads in a signal, under the name the
    // declarations spell, before any queued connection carries it.
    qRegisterMetaType<MediaID>("OV2::MediaID");
    qRegisterMetaType<RenderGroupID>("OV2::RenderGroupID");
    qRegisterMetaType<GLShaderEffectId>("OV2::GLShaderEffectId");
    qRegisterMetaType<ProjectionID>("OV2::ProjectionID");
    qRegisterMetaType<TimelineCueID>("OV2::TimelineCueID");
    qRegisterMetaType<TimelineCue::ActionType>();
    qRegisterMetaType<TimelineCue::TriggerType>();
    qRegisterMetaType<MappingPointQmlBackend::TangentMode>();
    qRegisterMetaType<MappingGeoObjectQMLBackend*>("OV2::MappingGeoObjectQMLBackend*");
    qRegisterMetaType<TimelineCue*>("OV2::TimelineCue*");
    qRegisterMetaType<QAbstractSocket::SocketError>();
    qRegisterMetaType<QAbstractSocket::SocketState>();
    registerPresetMetaTypes();
    qRegisterMetaType<MappingID>("OV2::MappingID");
    qRegisterMetaType<RessourceID>("OV2::RessourceID");
    qRegisterMetaType<SceneID>("OV2::SceneID");
    qRegisterMetaType<SequencesGridID>("OV2::SequencesGridID");
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    qRegisterMetaType<std::function<void(GLAppearanceID)>>("std::function<void(OV2::GLAppearanceID)>");
    qRegisterMetaType<std::function<void(MappingGeoObjectID)>>("std::function<void(OV2::MappingGeoObjectID)>");
    qRegisterMetaType<std::function<void(OpaqueMediaID)>>("std::function<void(OV2::OpaqueMediaID)>");
    qRegisterMetaType<std::function<void(RenderGroupID)>>("std::function<void(OV2::RenderGroupID)>");
    qRegisterMetaType<std::function<void(RessourceID)>>("std::function<void(OV2::RessourceID)>");
    qRegisterMetaType<std::function<void(SceneID)>>("std::function<void(OV2::SceneID)>");
    qRegisterMetaType<std::function<void(SceneObjectID)>>("std::function<void(OV2::SceneObjectID)>");
}

void registerQmlTypes()
{
    // The binding side exists before the first action registers, so every
    // action id comes from it.
    BindingController::instance();
    qmlRegisterSingletonType<BindingController>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                "BindingController", [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                    return &BindingController::instance();
                                                });
    registerUncreatable<AssignableInterfaceBase>("AssignableInterfaceBase",
                                                 QStringLiteral("AssignableInterfaceBase cannot be created in QML"));
    registerControllerSingleton<SharedConstants>("SharedConstants");
    registerControllerSingleton<TextInputWitness>("TextInputWitness");
    registerControllerSingleton<MappingManager>("MappingManager");
    // The left panel's layers and properties panels.
    registerPanelControllerSingleton<SceneViewController>("SceneViewController");
    // What the layers panel's rows read beyond the controller's members; the
    // engine owns its one.
    qmlRegisterSingletonType<LayerViews>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, "LayerViews",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new LayerViews; });
    registerPanelControllerSingleton<PropertiesPanel>("PropertiesPanel");
    registerPanelControllerSingleton<SliceSelector>("SliceSelector");
    registerUncreatable<GroupBackend>("GroupBackend");
    registerUncreatable<PlayerBackend>("PlayerBackend");
    // Presets: the manager with its kinds, the backends and their presets.
    registerControllerSingleton<PresetsManager>("PresetsManager");
    registerUncreatable<PresetsBackend>("PresetsBackend");
    registerUncreatable<Preset>("Preset");
    registerUncreatable<PresetTarget>("PresetTarget");

    registerUncreatable<AnimableParameterBackend>("AnimableParameterBackend");
    // The shaders' settings and library.
    registerUncreatable<UniformBackend>("UniformBackend");
    registerUncreatable<ShaderBackend>("ShaderBackend");
    registerUncreatable<PostshaderBackend>("PostshaderBackend");
    registerUncreatable<PostshaderListBackend>("PostshaderListBackend");
    registerCreatable<ShaderDialogBackend>("ShaderDialogBackend");
    registerCreatable<ShaderLibraryFiles>("ShaderLibraryFiles");
    // What the shader views read and call beyond the backends' members; the
    // engine owns its one.
    qmlRegisterSingletonType<ShaderViews>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion, "ShaderViews",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShaderViews; });
    registerUncreatable<MappingGeoObjectQMLBackend>("MappingGeoObjectQMLBackend");
    registerUncreatable<MappingPointQmlBackend>("MappingPointQmlBackend");

    // The output set-up: its displays, their handles and presets are made by
    // the set-up; each view gets its own constants object.
    registerUncreatable<OutputSetupBackend>("OutputSetupBackend");
    registerUncreatable<ScreenResolution>("ScreenResolution");
    registerUncreatable<OutputDisplayBackend>("OutputDisplayBackend");
    registerUncreatable<OutputDisplayHandleBackend>("OutputDisplayHandleBackend");
    // The missing-files and collect dialogs, and the file dialog of the
    // QML views.
    registerCreatable<AssetTableModel>("AssetTableModel");
    registerCreatable<CollectAndSaveDialogBackend>("CollectAndSaveDialogBackend");
    registerCreatable<QmlFileDialog>("FileDialogLoader");
    // The sequencer: its grids of cells, the sequences and the tempo.
    registerPanelControllerSingleton<SequenceManager>("SequenceManager");
    registerUncreatable<SequenceBackend>("SequenceBackend");
    registerUncreatable<SequenceCell>("SequenceCell");
    registerUncreatable<SequenceSettings>("SequenceSettings");
    registerUncreatable<SequencesGrid>("SequencesGrid");
    registerPanelControllerSingleton<SequenceDisplayer>("SequenceDisplayer");
    // The audio analysis and its three bands, for the audio settings views.
    registerPanelControllerSingleton<AudioAnalysis>("AudioAnalysis");
    registerUncreatable<AudioAnalysisBand>("AudioAnalysisBand");
    registerUncreatable<AutoPilotBackend>("AutoPilotBackend");
    // The timeline: its cues, the panel's editor over them and the waveform
    // strip.
    registerUncreatable<TimelineBackend>("TimelineBackend");
    registerUncreatable<TimelineCue>("TimelineCue");
    registerUncreatable<TimelineCueModel>("TimelineCueModel");
    registerCreatable<TimelineEditor>("TimelineEditor");
    registerCreatable<TimelineShaderEffect>("TimelineShaderEffect");
    qmlRegisterSingletonType<OutputSharedConstants>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                    "OutputSharedConstants",
                                                    [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                        return new OutputSharedConstants();
                                                    });
}

} // namespace OV2
