// The classes whose meta-objects the audit reads, with their headers:
// each entry names the class as the contract does, then the type built.
#pragma once

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Binding/bindingpagelist.h"
#include "app/Canevas/backgroundcontroller.h"
#include "app/Canevas/canvaspainter.h"
#include "app/Canevas/ov_backgroundsettings.h"
#include "app/Canevas/ov_canvasdrawwidget.h"
#include "app/Canevas/ov_canvassizewidget.h"
#include "app/Canevas/ov_displayinfomode.h"
#include "app/Canevas/ov_drawbackgroundwidget.h"
#include "app/Canevas/ov_glevent.h"
#include "app/Canevas/ov_shapeszoomwidget.h"
#include "app/Effects/animableeffectparameter.h"
#include "app/Effects/effectspanel.h"
#include "app/Effects/effecttogglewidget.h"
#include "app/Effects/ov_effectgroup_filling.h"
#include "app/Effects/ov_effectgroup_outline.h"
#include "app/Effects/ov_effectgroup_transformation.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/ov_groupcolorchoice.h"
#include "app/Groups/playerbackend.h"
#include "app/Groups/playergroupobject.h"
#include "app/Help/ov_about.h"
#include "app/Help/ov_designertesting.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_exit.h"
#include "app/Help/ov_homepage.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/ov_playerdisplaymodes.h"
#include "app/Help/ov_preferences.h"
#include "app/Help/ov_shortcutswindow.h"
#include "app/Help/ov_texteditdialog.h"
#include "app/Interface/ov_mediapanel/ov_mediainfo.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/Interface/ov_widgets/addplayerbutton.h"
#include "app/Interface/ov_widgets/anglesselectorwidget.h"
#include "app/Interface/ov_widgets/autohidewidget.h"
#include "app/Interface/ov_widgets/controlsgroup.h"
#include "app/Interface/ov_widgets/controlsgroupbasebase.h"
#include "app/Interface/ov_widgets/customactionwidget.h"
#include "app/Interface/ov_widgets/filedialogwrapper.h"
#include "app/Interface/ov_widgets/gradientslider.h"
#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/masteropacitywidget.h"
#include "app/Interface/ov_widgets/movetogroupactionwidget.h"
#include "app/Interface/ov_widgets/ov_checkablewidget.h"
#include "app/Interface/ov_widgets/ov_checkablewidget_group.h"
#include "app/Interface/ov_widgets/ov_clicmenu.h"
#include "app/Interface/ov_widgets/ov_custombutton.h"
#include "app/Interface/ov_widgets/ov_custombuttongroup.h"
#include "app/Interface/ov_widgets/ov_customcheckabletoolbutton.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"
#include "app/Interface/ov_widgets/ov_grouplabel.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_timeedit.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/Interface/ov_widgets/ov_widget_applyon.h"
#include "app/Interface/ov_widgets/ov_widget_bordermodes.h"
#include "app/Interface/ov_widgets/ov_widget_buttondisplaywidth.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/Interface/ov_widgets/ov_widget_directionselector.h"
#include "app/Interface/ov_widgets/ov_widget_doubleslider.h"
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_fillingmodes.h"
#include "app/Interface/ov_widgets/ov_widget_fillspecial.h"
#include "app/Interface/ov_widgets/ov_widget_gradient.h"
#include "app/Interface/ov_widgets/ov_widget_hoverbutton.h"
#include "app/Interface/ov_widgets/ov_widget_linemode.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_pointselector.h"
#include "app/Interface/ov_widgets/ov_widget_randomcolor.h"
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget_toggle.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"
#include "app/Interface/ov_widgets/ov_widget_speedtempo.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"
#include "app/Interface/ov_widgets/pentoolbutton.h"
#include "app/Interface/ov_widgets/rateyourexperiencebutton.h"
#include "app/Interface/ov_widgets/selectfaceactionwidget.h"
#include "app/Interface/ov_widgets/shaderparameterswidget.h"
#include "app/SaveLoad/assetdialog.h"
#include "app/SaveLoad/assetmanager.h"
#include "app/SaveLoad/assettablemodel.h"
#include "app/SaveLoad/autoreloader.h"
#include "app/SaveLoad/collectandsavedialogbackend.h"
#include "app/SaveLoad/filecopier.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/Sources/ov_shaderISF/postshaderbackend.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/shaderdialogbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "app/Sources/ov_shaderISF/transitionshaderbackend.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "app/controllersfabric.h"
#include "app/exports/snapshotexportcontroller.h"
#include "app/exports/snapshotexporter.h"
#include "app/exports/videoexportcontroller.h"
#include "app/exports/videoexportdialogbackend.h"
#include "app/exports/videoexporter.h"
#include "app/layers/editedsequencesticker.h"
#include "app/layers/propertiespanel.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/layers/sliceselector.h"
#include "app/mainwindow.h"
#include "app/media/addsourcemenu.h"
#include "app/media/decklinkmanager.h"
#include "app/media/mediaassetfactory.h"
#include "app/media/mediacontroller.h"
#include "app/outputs/displayidentificatorcloser.h"
#include "app/outputs/outputdisplaybackend.h"
#include "app/outputs/outputdisplayhandlebackend.h"
#include "app/outputs/outputsetupbackend.h"
#include "app/outputs/outputsetupdialog.h"
#include "app/outputs/outputsharedconstants.h"
#include "app/outputs/screenresolution.h"
#include "app/ov_mainmenu.h"
#include "app/ov_splashscreen.h"
#include "app/presets/grouppreset.h"
#include "app/presets/preset.h"
#include "app/presets/presetsbackend.h"
#include "app/presets/presetsmanager.h"
#include "app/presets/presettarget.h"
#include "app/presets/presettargetgroup.h"
#include "app/presets/shaderpreset.h"
#include "app/qml/calendarwidget.h"
#include "app/qml/colorpicker.h"
#include "app/qml/importmapsdialog.h"
#include "app/qml/managemapsdialog.h"
#include "app/qml/qmldialog.h"
#include "app/sequences/abletonlink.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audioanalysisband.h"
#include "app/sequences/audioanalysispowerspectrum.h"
#include "app/sequences/autopilotbackend.h"
#include "app/sequences/autopilotsequenceplaylist.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/playbackengine.h"
#include "app/sequences/sequenceaudioassetfactory.h"
#include "app/sequences/sequencetransitionassetfactory.h"
#include "app/sequences/timelineaudioassetfactory.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencecell.h"
#include "app/sequences/sequencedisplayer.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/sequencesettings.h"
#include "app/sequences/sequencesgrid.h"
#include "app/sequences/taptempo.h"
#include "app/sequences/timelinebackend.h"
#include "app/sequences/timelinecue.h"
#include "app/sequences/timelineshadereffect.h"
#include "app/sequences/timelineshadereffectrenderer.h"
#include "app/settings.h"
#include "app/sharedconstants.h"
#include "src/core/base/singletoncontroller.h"
#include "app/stats/ov_httpcommunication.h"
#include "app/stats/ov_smtp.h"
#include "app/stats/ov_stats.h"
#include "app/stats/rateyourexperiencebackend.h"
#include "app/textinputwitness.h"
#include "app/tutorial/tutorialcontroller.h"
#include "app/tutorial/tutorialdialog.h"
#include "app/usbwatcher.h"
#include "netsync/synchronizer.h"
#include "netsync/synchronizerprivate.h"
#include "src/appearance/blankappearance.h"
#include "src/appearance/blankappearancebackend.h"
#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/elasticappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/flatfillbackend.h"
#include "src/appearance/glappearance.h"
#include "src/appearance/glappearancebackend.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/plaincolorappearancebackend.h"
#include "src/appearance/slidingbandappearances.h"
#include "src/appearance/stairshypnoappearances.h"
#include "src/appearance/structureappearances.h"
#include "src/appearance/textureappearance.h"
#include "src/appearance/textureappearancebackend.h"
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/gltransition.h"
#include "src/core/glworker.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/core/shadereffectstack.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "src/geometry/maps/centeranimableparameterbackendimpl.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectqmlbackend.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"
#include "src/geometry/maps/mappingpointqmlbackend.h"
#include "src/interface/decklinkprojectionbackend.h"
#include "src/interface/glblitter.h"
#include "src/interface/glprojectionwindowbackend.h"
#include "src/interface/projectionmanager.h"
#include "src/interface/projectionwindowbase.h"
#include "src/media/gifmedia.h"
#include "src/media/media.h"
#include "src/media/streammedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/animableparameterbackend.h"
#include "src/ressource/animableparameterbackendimpl.h"
#include "src/ressource/animableparameterbase.h"
#include "src/ressource/animableparameterclientwrapper.h"
#include "src/ressource/artnetmanager.h"
#include "src/ressource/assignableaction.h"
#include "src/ressource/keyboardmanager.h"
#include "src/ressource/keylistener.h"
#include "src/ressource/legacyanimableparameterbackendimpl.h"
#include "src/ressource/midimanager.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/sampleclock.h"
#include "src/ressource/shaderuniformclientwrapper.h"

#define ORVANE_AUDITED_CLASSES(X) \
    X("OV2::GLAppearanceBackend", OV2::GLAppearanceBackend) \
    X("OV2::ElasticAppearanceBackend", OV2::ElasticAppearanceBackend) \
    X("OV2::GradientAppearanceBackend", OV2::GradientAppearanceBackend) \
    X("OV2::InsideAppearanceBackend", OV2::InsideAppearanceBackend) \
    X("OV2::LinesAppearanceBackend", OV2::LinesAppearanceBackend) \
    X("OV2::RadialGlowAppearanceBackend", OV2::RadialGlowAppearanceBackend) \
    X("OV2::RoundTripAppearanceBackend", OV2::RoundTripAppearanceBackend) \
    X("OV2::StairsAppearanceBackend", OV2::StairsAppearanceBackend) \
    X("OV2::StrokesAppearanceBackend", OV2::StrokesAppearanceBackend) \
    X("OV2::SwipeAppearanceBackend", OV2::SwipeAppearanceBackend) \
    X("OV2::WireFrameAppearanceBackend", OV2::WireFrameAppearanceBackend) \
    X("OV2::GLAppearance", OV2::GLAppearance) \
    X("OV2::RoundTripAppearance", OV2::RoundTripAppearance) \
    X("OV2::SwipeAppearance", OV2::SwipeAppearance) \
    X("OV2::TextureAppearance", OV2::TextureAppearance) \
    X("OV2::GLShaderEffect", OV2::GLShaderEffect) \
    X("OV2::GLTransition", OV2::GLTransition) \
    X("OV2::GLWorker", OV2::GLWorker) \
    X("OV2::RenderGroup", OV2::RenderGroup) \
    X("OV2::Scene", OV2::Scene) \
    X("OV2::SceneGLObject", OV2::SceneGLObject) \
    X("OV2::GLManager", OV2::GLManager) \
    X("OV2::SceneManager", OV2::SceneManager) \
    X("OV2::ShaderEffectStack", OV2::ShaderEffectStack) \
    X("OV2::SampleClock", OV2::SampleClock) \
    X("OV2::GeoObject", OV2::GeoObject) \
    X("OV2::Curve", OV2::Curve) \
    X("OV2::HandleView", OV2::HandleView) \
    X("OV2::MappingPoint", OV2::MappingPoint) \
    X("OV2::Mapping", OV2::Mapping) \
    X("OV2::MappingGeoObject", OV2::MappingGeoObject) \
    X("OV2::MappingGeoObjectQMLBackend", OV2::MappingGeoObjectQMLBackend) \
    X("OV2::MappingManager", OV2::MappingManager) \
    X("OV2::ManageMapsDialog", OV2::ManageMapsDialog) \
    X("OV2::ImportMapsDialog", OV2::ImportMapsDialog) \
    X("OV2::MappingPointQmlBackend", OV2::MappingPointQmlBackend) \
    X("OV2::UndoRedoAction", OV2::UndoRedoAction) \
    X("OV2::UndoRedoStack", OV2::UndoRedoStack) \
    X("OV2::BackgroundController", OV2::BackgroundController) \
    X("OV2::CanvasPainter", OV2::CanvasPainter) \
    X("OV2::Media", OV2::Media) \
    X("OV2::StreamMedia", OV2::StreamMedia) \
    X("OV2::VideoMedia", OV2::VideoMedia) \
    X("OV2::GifMedia", OV2::GifMedia) \
    X("OV2::DeckLinkManager", OV2::DeckLinkManager) \
    X("OV2::DeckLinkProjectionBackend", OV2::DeckLinkProjectionBackend) \
    X("OV2::GLBlitter", OV2::GLBlitter) \
    X("OV2::GLProjectionWindowBackend", OV2::GLProjectionWindowBackend) \
    X("OV2::ProjectionWindowBase", OV2::ProjectionWindowBase) \
    X("netsync::Synchronizer", netsync::Synchronizer) \
    X("netsync::SynchronizerPrivate", netsync::SynchronizerPrivate) \
    X("OV2::TextInputWitness", OV2::TextInputWitness) \
    X("OV2::ArtnetManager", OV2::ArtnetManager) \
    X("OV2::KeyboardManager", OV2::KeyboardManager) \
    X("OV2::MidiManager", OV2::MidiManager) \
    X("OV2::OSCManager", OV2::OSCManager) \
    X("KeyListener", KeyListener) \
    X("OV2::AssignableAction", OV2::AssignableAction) \
    X("OV2::AssignableInterfaceBase", OV2::AssignableInterfaceBase) \
    X("OV2::BindingController", OV2::BindingController) \
    X("OV2::BindingsDialog", OV2::BindingsDialog) \
    X("OV2::BindingWidget", OV2::BindingWidget) \
    X("OV2::ArtnetBindingWidget", OV2::ArtnetBindingWidget) \
    X("OV2::KeyboardBindingWidget", OV2::KeyboardBindingWidget) \
    X("OV2::MidiBindingWidget", OV2::MidiBindingWidget) \
    X("OV2::OscBindingWidget", OV2::OscBindingWidget) \
    X("OV2::ArtnetProtocolWidget", OV2::ArtnetProtocolWidget) \
    X("OV2::ArtnetInterface", OV2::ArtnetInterface) \
    X("OV2::KeyboardInterface", OV2::KeyboardInterface) \
    X("OV2::MidiInterface", OV2::MidiInterface) \
    X("OV2::OscInterface", OV2::OscInterface) \
    X("OV2::LearningModeEscapeKeyListener", OV2::LearningModeEscapeKeyListener) \
    X("OV_CanvasDrawWidget", OV_CanvasDrawWidget) \
    X("OV_GLEvent", OV_GLEvent) \
    X("OV_ShapesZoomWidget", OV_ShapesZoomWidget) \
    X("OV_BackgroundSettings", OV_BackgroundSettings) \
    X("OV_DrawBackgroundWidget", OV_DrawBackgroundWidget) \
    X("OV_CanvasSizeWidget", OV_CanvasSizeWidget) \
    X("OV_DisplayInfoMode", OV_DisplayInfoMode) \
    X("OV2::OV_CustomSpinBox", OV2::OV_CustomSpinBox) \
    X("RateYourExperienceButton", RateYourExperienceButton) \
    X("OV_EffectGroup_Filling", OV_EffectGroup_Filling) \
    X("OV_EffectGroup_Outline", OV_EffectGroup_Outline) \
    X("OV_EffectGroup_Transformation", OV_EffectGroup_Transformation) \
    X("OV_EffectSubGroupProperties", OV_EffectSubGroupProperties) \
    X("OV2::ControlsGroupBaseBase", OV2::ControlsGroupBaseBase) \
    X("EffectsPanel", EffectsPanel) \
    X("EffectToggleWidget", EffectToggleWidget) \
    X("OV2::Preset", OV2::Preset) \
    X("OV2::PresetsBackend", OV2::PresetsBackend) \
    X("OV2::PresetTarget", OV2::PresetTarget) \
    X("OV2::GroupPresetTarget", OV2::GroupPresetTarget) \
    X("OV2::GroupPropertiesPresetTarget", OV2::GroupPropertiesPresetTarget) \
    X("OV2::ShaderPresetTarget", OV2::ShaderPresetTarget) \
    X("OV2::EffectPresetTarget", OV2::EffectPresetTarget) \
    X("OV2::PresetsManager", OV2::PresetsManager) \
    X("OV2::GroupEffectsPreset", OV2::GroupEffectsPreset) \
    X("OV2::BorderEffectPreset", OV2::BorderEffectPreset) \
    X("OV2::LinesEffectPreset", OV2::LinesEffectPreset) \
    X("OV2::ColorEffectPreset", OV2::ColorEffectPreset) \
    X("OV2::SpecialEffectPreset", OV2::SpecialEffectPreset) \
    X("OV2::SnakeEffectPreset", OV2::SnakeEffectPreset) \
    X("OV2::RotationEffectPreset", OV2::RotationEffectPreset) \
    X("OV2::StructureEffectPreset", OV2::StructureEffectPreset) \
    X("OV2::GroupEffectsPresetsBackend", OV2::GroupEffectsPresetsBackend) \
    X("OV2::BorderEffectPresetsBackend", OV2::BorderEffectPresetsBackend) \
    X("OV2::LinesEffectPresetsBackend", OV2::LinesEffectPresetsBackend) \
    X("OV2::ColorEffectPresetsBackend", OV2::ColorEffectPresetsBackend) \
    X("OV2::SpecialEffectPresetsBackend", OV2::SpecialEffectPresetsBackend) \
    X("OV2::SnakeEffectPresetsBackend", OV2::SnakeEffectPresetsBackend) \
    X("OV2::RotationEffectPresetsBackend", OV2::RotationEffectPresetsBackend) \
    X("OV2::StructureEffectPresetsBackend", OV2::StructureEffectPresetsBackend) \
    X("OV2::ShaderPresetsBackend", OV2::ShaderPresetsBackend) \
    X("OV2::GroupPresetsBackend", OV2::GroupPresetsBackend) \
    X("OV2::GroupPropertiesPresetsBackend", OV2::GroupPropertiesPresetsBackend) \
    X("OV2::GroupEffectsPresetTarget", OV2::GroupEffectsPresetTarget) \
    X("OV2::BorderEffectPresetTarget", OV2::BorderEffectPresetTarget) \
    X("OV2::LinesEffectPresetTarget", OV2::LinesEffectPresetTarget) \
    X("OV2::ColorEffectPresetTarget", OV2::ColorEffectPresetTarget) \
    X("OV2::SpecialEffectPresetTarget", OV2::SpecialEffectPresetTarget) \
    X("OV2::SnakeEffectPresetTarget", OV2::SnakeEffectPresetTarget) \
    X("OV2::RotationEffectPresetTarget", OV2::RotationEffectPresetTarget) \
    X("OV2::StructureEffectPresetTarget", OV2::StructureEffectPresetTarget) \
    X("OV2::GroupBackend", OV2::GroupBackend) \
    X("OV2::GroupObject", OV2::GroupObject) \
    X("OV2::PlayerGroupObject", OV2::PlayerGroupObject) \
    X("OV_GroupContent", OV_GroupContent) \
    X("OV2::GroupEffectsNotifier", OV2::GroupEffectsNotifier) \
    X("OV_GroupColorChoice", OV_GroupColorChoice) \
    X("OV2::PlayerBackend", OV2::PlayerBackend) \
    X("OV2::AnimableParameterBase", OV2::AnimableParameterBase) \
    X("OV_Orvane", OV_Orvane) \
    X("OV2::SharedConstants", OV2::SharedConstants) \
    X("OV2::AbletonLink", OV2::AbletonLink) \
    X("OV2::AudioAnalysis", OV2::AudioAnalysis) \
    X("OV2::AudioAnalysisPrivate", OV2::AudioAnalysisPrivate) \
    X("OV2::AudioAnalysisBand", OV2::AudioAnalysisBand) \
    X("OV2::AudioAnalysisPowerSpectrum", OV2::AudioAnalysisPowerSpectrum) \
    X("OV_About", OV_About) \
    X("OV_DialogChoice", OV_DialogChoice) \
    X("OV_DialogTitleBar", OV_DialogTitleBar) \
    X("OV_Exit", OV_Exit) \
    X("OV_HomePage", OV_HomePage) \
    X("OV_PlayerDisplayModes", OV_PlayerDisplayModes) \
    X("OV_Preferences", OV_Preferences) \
    X("OV_ShortcutsWindow", OV_ShortcutsWindow) \
    X("OV_TextEditDialog", OV_TextEditDialog) \
    X("OV_DesignerTesting", OV_DesignerTesting) \
    X("OV_MainMenu", OV_MainMenu) \
    X("OV_Source", OV_Source) \
    X("OV_SourceMedia", OV_SourceMedia) \
    X("OV_SourcePlaylist", OV_SourcePlaylist) \
    X("OV_SourcePreview", OV_SourcePreview) \
    X("OV_SourcesBinPanel", OV_SourcesBinPanel) \
    X("OV_PlaylistBin", OV_PlaylistBin) \
    X("OV_SourcesSettings", OV_SourcesSettings) \
    X("OV_MediaInfo", OV_MediaInfo) \
    X("OV_ClickableTimeEdit", OV_ClickableTimeEdit) \
    X("OV_CustomCheckableToolButton", OV_CustomCheckableToolButton) \
    X("OV2::AddPlayerButton", OV2::AddPlayerButton) \
    X("AnglesSelectorWidget", AnglesSelectorWidget) \
    X("OV2::AutoHideWidget", OV2::AutoHideWidget) \
    X("OV2::CustomActionWidget", OV2::CustomActionWidget) \
    X("FileDialogWrapper", FileDialogWrapper) \
    X("OV2::GradientSlider", OV2::GradientSlider) \
    X("OV_CheckableWidget", OV_CheckableWidget) \
    X("OV_CheckableWidget_Group", OV_CheckableWidget_Group) \
    X("OV_ClicMenu", OV_ClicMenu) \
    X("OV_CustomButton", OV_CustomButton) \
    X("OV_customButtonGroup", OV_customButtonGroup) \
    X("OV_GroupLabel", OV_GroupLabel) \
    X("OV_ModeSelectorTitleBar", OV_ModeSelectorTitleBar) \
    X("OV_SettingsSectionTitleBar", OV_SettingsSectionTitleBar) \
    X("OV_Widget_3dRotation", OV_Widget_3dRotation) \
    X("OV_Widget_ApplyOn", OV_Widget_ApplyOn) \
    X("OV_Widget_BorderModes", OV_Widget_BorderModes) \
    X("OV_Widget_ButtonDisplayWidth", OV_Widget_ButtonDisplayWidth) \
    X("OV_Widget_Center", OV_Widget_Center) \
    X("OV_Widget_Color", OV_Widget_Color) \
    X("OV_Widget_ColorDisplay", OV_Widget_ColorDisplay) \
    X("OV_Widget_directionSelector", OV_Widget_directionSelector) \
    X("OV_Widget_DoubleSlider", OV_Widget_DoubleSlider) \
    X("OV_Widget_drawSnake", OV_Widget_drawSnake) \
    X("OV_Widget_FillDirection", OV_Widget_FillDirection) \
    X("OV_Widget_FillingModes", OV_Widget_FillingModes) \
    X("OV_Widget_FillSpecial", OV_Widget_FillSpecial) \
    X("OV_Widget_Gradient", OV_Widget_Gradient) \
    X("OV_Widget_HoverButton", OV_Widget_HoverButton) \
    X("OV_Widget_LineMode", OV_Widget_LineMode) \
    X("OV_Widget_Number", OV_Widget_Number) \
    X("OV_Widget_Phase", OV_Widget_Phase) \
    X("OV_Widget_PointSelector", OV_Widget_PointSelector) \
    X("OV_Widget_RandomColor", OV_Widget_RandomColor) \
    X("OV_Widget_RandomColorItem", OV_Widget_RandomColorItem) \
    X("OV_Widget_SensRotation", OV_Widget_SensRotation) \
    X("OV_Widget_SimpleWidget", OV_Widget_SimpleWidget) \
    X("OV_Widget_SimpleWidget_Toggle", OV_Widget_SimpleWidget_Toggle) \
    X("OV_Widget_SlidersMode", OV_Widget_SlidersMode) \
    X("OV_Widget_SpeedMode", OV_Widget_SpeedMode) \
    X("OV_widget_speedtempo", OV_widget_speedtempo) \
    X("OV_Widget_StructureEffects", OV_Widget_StructureEffects) \
    X("OV_Widget_TempoSpinbox", OV_Widget_TempoSpinbox) \
    X("OV_Widget_textToggle", OV_Widget_textToggle) \
    X("OV_Widget_ToggleThreeChoices", OV_Widget_ToggleThreeChoices) \
    X("OV_WidgetRecentFile", OV_WidgetRecentFile) \
    X("OV2::MasterOpacityWidget", OV2::MasterOpacityWidget) \
    X("OV2::MoveToGroupActionWidget", OV2::MoveToGroupActionWidget) \
    X("OV2::PenToolButton", OV2::PenToolButton) \
    X("OV2::OutputSetupBackend", OV2::OutputSetupBackend) \
    X("OV2::OutputDisplayBackend", OV2::OutputDisplayBackend) \
    X("OV2::OutputDisplayHandleBackend", OV2::OutputDisplayHandleBackend) \
    X("OV2::ScreenResolution", OV2::ScreenResolution) \
    X("OV2::OutputSharedConstants", OV2::OutputSharedConstants) \
    X("OV2::DisplayIdentificatorCloser", OV2::DisplayIdentificatorCloser) \
    X("OV2::ShaderParametersWidget", OV2::ShaderParametersWidget) \
    X("OV_ShaderUniform", OV_ShaderUniform) \
    X("OV_ShaderUniformBool", OV_ShaderUniformBool) \
    X("OV_ShaderUniformColor", OV_ShaderUniformColor) \
    X("OV_ShaderUniformEvent", OV_ShaderUniformEvent) \
    X("OV_ShaderUniformFloat", OV_ShaderUniformFloat) \
    X("OV_ShaderUniformImage", OV_ShaderUniformImage) \
    X("OV_ShaderUniformInfo", OV_ShaderUniformInfo) \
    X("OV_ShaderUniformLong", OV_ShaderUniformLong) \
    X("OV_ShaderUniformPoint", OV_ShaderUniformPoint) \
    X("OV2::ShaderBackend", OV2::ShaderBackend) \
    X("OV2::PostshaderBackend", OV2::PostshaderBackend) \
    X("OV2::TransitionShaderBackend", OV2::TransitionShaderBackend) \
    X("OV2::PostshaderListBackend", OV2::PostshaderListBackend) \
    X("OV2::ShaderDialogBackend", OV2::ShaderDialogBackend) \
    X("OV2::UniformBackend", OV2::UniformBackend) \
    X("OV2::AnimableParameterBackend", OV2::AnimableParameterBackend) \
    X("OV2::AnimableParameterBackendImpl", OV2::AnimableParameterBackendImpl) \
    X("OV2::AnimableParameterClientWrapper", OV2::AnimableParameterClientWrapper) \
    X("OV2::ProjectManager", OV2::ProjectManager) \
    X("OV2::AutoReloader", OV2::AutoReloader) \
    X("OV2::CollectAndSaveDialogBackend", OV2::CollectAndSaveDialogBackend) \
    X("OV2::AssetManager", OV2::AssetManager) \
    X("OV2::AssetFactory", OV2::AssetFactory) \
    X("OV2::AssetTableModel", OV2::AssetTableModel) \
    X("OV2::FileCopier", OV2::FileCopier) \
    X("OV2::SnapshotExportDialogBackend", OV2::SnapshotExportDialogBackend) \
    X("OV2::SnapshotExporter", OV2::SnapshotExporter) \
    X("OV2::Settings", OV2::Settings) \
    X("OV2::ControllersFabric", OV2::ControllersFabric) \
    X("OV_Stats", OV_Stats) \
    X("OV_HTTPCommunication", OV_HTTPCommunication) \
    X("OV_Smtp", OV_Smtp) \
    X("OV2::RateYourExperienceBackend", OV2::RateYourExperienceBackend) \
    X("OV2::SequenceManager", OV2::SequenceManager) \
    X("OV2::SequenceBackend", OV2::SequenceBackend) \
    X("OV2::SequenceCell", OV2::SequenceCell) \
    X("OV2::SequenceSettings", OV2::SequenceSettings) \
    X("OV2::SequencesGrid", OV2::SequencesGrid) \
    X("OV2::SequenceDisplayer", OV2::SequenceDisplayer) \
    X("OV2::SequenceDisplayerPrivate", OV2::SequenceDisplayerPrivate) \
    X("OV2::TapTempo", OV2::TapTempo) \
    X("OV2::AutoPilotBackend", OV2::AutoPilotBackend) \
    X("OV2::AutoPilotSequencePlaylist", OV2::AutoPilotSequencePlaylist) \
    X("OV2::NetSynchronizer", OV2::NetSynchronizer) \
    X("OV2::TimelineBackend", OV2::TimelineBackend) \
    X("OV2::TimelineCue", OV2::TimelineCue) \
    X("OV2::TimelineShaderEffect", OV2::TimelineShaderEffect) \
    X("OV2::TimelineShaderEffectRenderer", OV2::TimelineShaderEffectRenderer) \
    X("OV2::SceneViewController", OV2::SceneViewController) \
    X("OV2::PropertiesPanel", OV2::PropertiesPanel) \
    X("OV2::SliceSelector", OV2::SliceSelector) \
    X("MainWindow", MainWindow) \
    X("AddSourceMenu", AddSourceMenu) \
    X("OV2::MediaController", OV2::MediaController) \
    X("OV2::ProjectionManager", OV2::ProjectionManager) \
    X("OV2::AbstractSingletonController", OV2::AbstractSingletonController) \
    X("OV2::UsbWatcher", OV2::UsbWatcher) \
    X("OV2::VideoExportController", OV2::VideoExportController) \
    X("OV2::VideoExportDialogBackend", OV2::VideoExportDialogBackend) \
    X("OV2::VideoExporter", OV2::VideoExporter) \
    X("tutorial::Controller", tutorial::Controller) \
    X("tutorial::Dialog", tutorial::Dialog) \
    X("tutorial::HighlightWidget", tutorial::HighlightWidget) \
    X("OV2::QmlDialog", OV2::QmlDialog) \
    X("OV2::CalendarWidget", OV2::CalendarWidget) \
    X("OV2::AssetDialog", OV2::AssetDialog) \
    X("OV2::ShadersLibraryDialog", OV2::ShadersLibraryDialog) \
    X("OV2::ColorPicker", OV2::ColorPicker) \
    X("OV2::OutputSetupDialog", OV2::OutputSetupDialog) \
    X("OV2::EditedSequenceSticker", OV2::EditedSequenceSticker) \
    X("OV_SplashScreen", OV_SplashScreen) \
    X("OV_DragableButton", OV_DragableButton) \
    X("OV_TimeEdit", OV_TimeEdit) \
    X("OV2::BlankAppearanceBackend", OV2::BlankAppearanceBackend) \
    X("OV2::CornersAppearanceBackend", OV2::CornersAppearanceBackend) \
    X("OV2::DoubleStripesAppearanceBackend", OV2::DoubleStripesAppearanceBackend) \
    X("OV2::MosaicAppearanceBackend", OV2::MosaicAppearanceBackend) \
    X("OV2::OrigamiAppearanceBackend", OV2::OrigamiAppearanceBackend) \
    X("OV2::OutsideAppearanceBackend", OV2::OutsideAppearanceBackend) \
    X("OV2::StripesAppearanceBackend", OV2::StripesAppearanceBackend) \
    X("OV2::TextureAppearanceBackend", OV2::TextureAppearanceBackend) \
    X("OV2::HypnoAppearanceBackend", OV2::HypnoAppearanceBackend) \
    X("OV2::BorderAppearanceBackend", OV2::BorderAppearanceBackend) \
    X("OV2::PlainColorAppearanceBackend", OV2::PlainColorAppearanceBackend) \
    X("OV2::BlankAppearance", OV2::BlankAppearance) \
    X("OV2::CornersAppearance", OV2::CornersAppearance) \
    X("OV2::DoubleStripesAppearance", OV2::DoubleStripesAppearance) \
    X("OV2::ElasticAppearance", OV2::ElasticAppearance) \
    X("OV2::GradientAppearance", OV2::GradientAppearance) \
    X("OV2::RadialGlowAppearance", OV2::RadialGlowAppearance) \
    X("OV2::InsideAppearance", OV2::InsideAppearance) \
    X("OV2::LinesAppearance", OV2::LinesAppearance) \
    X("OV2::MosaicAppearance", OV2::MosaicAppearance) \
    X("OV2::OrigamiAppearance", OV2::OrigamiAppearance) \
    X("OV2::OutsideAppearance", OV2::OutsideAppearance) \
    X("OV2::StairsAppearance", OV2::StairsAppearance) \
    X("OV2::StripesAppearance", OV2::StripesAppearance) \
    X("OV2::StrokesAppearance", OV2::StrokesAppearance) \
    X("OV2::WireFrameAppearance", OV2::WireFrameAppearance) \
    X("OV2::HypnoAppearance", OV2::HypnoAppearance) \
    X("OV2::BorderAppearance", OV2::BorderAppearance) \
    X("OV2::PlainColorAppearance", OV2::PlainColorAppearance) \
    X("OV2::LearnableSpinBox", OV2::LearnableSpinBox) \
    X("OV2::LearnableDoubleSpinBox", OV2::LearnableDoubleSpinBox) \
    X("OV2::ControlsGroup<AnglesSelectorWidget>", OV2::ControlsGroup<AnglesSelectorWidget>) \
    X("OV2::ControlsGroup<OV_Widget_Center>", OV2::ControlsGroup<OV_Widget_Center>) \
    X("OV2::ControlsGroup<OV_Widget_Color>", OV2::ControlsGroup<OV_Widget_Color>) \
    X("OV2::ControlsGroup<OV_Widget_FillDirection>", OV2::ControlsGroup<OV_Widget_FillDirection>) \
    X("OV2::ControlsGroup<OV_Widget_Number>", OV2::ControlsGroup<OV_Widget_Number>) \
    X("OV2::ControlsGroup<OV_Widget_Phase>", OV2::ControlsGroup<OV_Widget_Phase>) \
    X("OV2::ControlsGroup<OV_Widget_SimpleWidget_Toggle>", OV2::ControlsGroup<OV_Widget_SimpleWidget_Toggle>) \
    X("OV2::ControlsGroup<OV_Widget_SlidersMode>", OV2::ControlsGroup<OV_Widget_SlidersMode>) \
    X("OV2::ControlsGroup<OV_Widget_textToggle>", OV2::ControlsGroup<OV_Widget_textToggle>) \
    X("OV2::ControlsGroup<OV_widget_speedtempo>", OV2::ControlsGroup<OV_widget_speedtempo>) \
    X("OV2::EffectPreset", OV2::EffectPreset) \
    X("OV2::GroupPreset", OV2::GroupPreset) \
    X("OV2::GroupPropertiesPreset", OV2::GroupPropertiesPreset) \
    X("OV2::ShaderPreset", OV2::ShaderPreset) \
    X("OV2::AnimableEffectParameter", OV2::AnimableEffectParameter) \
    X("OV2::ShaderUniformClientWrapper", OV2::ShaderUniformClientWrapper) \
    X("OV2::SelectFaceActionWidget", OV2::SelectFaceActionWidget) \
    X("OV2::CenterAnimableParameterBackendImpl", OV2::CenterAnimableParameterBackendImpl) \
    X("OV2::LegacyAnimableParameterBackendImpl", OV2::LegacyAnimableParameterBackendImpl) \
    X("OV2::SequenceAudioAssetFactory", OV2::SequenceAudioAssetFactory) \
    X("OV2::SequenceTransitionAssetFactory", OV2::SequenceTransitionAssetFactory) \
    X("OV2::TimelineAudioAssetFactory", OV2::TimelineAudioAssetFactory) \
    X("OV2::PostshaderAssetFactory", OV2::PostshaderAssetFactory) \
    X("priv::BackgroundControllerAssetFactory", OV2::priv::BackgroundControllerAssetFactory) \
    X("priv::MediaAssetFactory<0>", OV2::priv::MediaAssetFactory<0>) \
    X("priv::MediaAssetFactory<1>", OV2::priv::MediaAssetFactory<1>) \
    X("priv::MediaAssetFactory<2>", OV2::priv::MediaAssetFactory<2>) \
    X("priv::MediaAssetFactory<3>", OV2::priv::MediaAssetFactory<3>) \

