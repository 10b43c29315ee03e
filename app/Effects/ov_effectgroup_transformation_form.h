#pragma once

// The widget tree of the transformation page: a two-tab widget (Rotation,
// Structure) whose tab bar is styled to nothing, so that only code changes
// the tab; the Rotation tab holds two category sections, the Structure tab
// the structure-effect selector above a stack of six effect pages, each a
// column of category sections. The sections are created empty; the page
// fills them. Every widget and layout is reachable by its object name.

#include "app/Effects/ov_effectgroup_transformation_widgets.h"

#include <QString>

class QFrame;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class OV_EffectGroup_TransformationForm
{
public:
    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);

    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QVBoxLayout* effectGroupVerticalLayout = nullptr;
    QFrame* frame_content = nullptr;
    QVBoxLayout* verticalLayout_12 = nullptr;
    QTabWidget* tabWidget_transformation = nullptr;

    QWidget* Rotation = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QScrollArea* scrollArea_rotation = nullptr;
    QWidget* scrollAreaWidgetContents_rotation = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_rotationContent = nullptr;
    QVBoxLayout* layout_rotation = nullptr;
    TransformationSection* widget_rotationPathCategory = nullptr;
    TransformationSection* widget_rotationSpeedCategory = nullptr;

    QWidget* Structure = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QScrollArea* scrollArea_structure = nullptr;
    QWidget* scrollAreaWidgetContents_structure = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QWidget* widget_structureContent = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    TransformationStructureSelector* widget_structureMode = nullptr;
    QStackedWidget* stackedWidget_structure = nullptr;

    QWidget* radialGlow = nullptr;
    QVBoxLayout* layout_structureRadialGlow = nullptr;
    TransformationSection* widget_structureRadialGlowColorCategory = nullptr;
    TransformationSection* widget_structureRadialGlowThicknessCategory = nullptr;
    TransformationSection* widget_structureRadialGlowSpeedCategory = nullptr;
    TransformationSection* widget_structureRadialGlowInstancesCategory = nullptr;
    TransformationSection* widget_structureRadialGlowPathCategory = nullptr;

    QWidget* wireFrame = nullptr;
    QVBoxLayout* layout_structureWireFrame = nullptr;
    TransformationSection* widget_structureWireFrameColorCategory = nullptr;
    TransformationSection* widget_structureWireFrameThicknessCategory = nullptr;
    TransformationSection* widget_structureWireFrameSpeedCategory = nullptr;
    TransformationSection* widget_structureWireFrameInstancesCategory = nullptr;
    TransformationSection* widget_structureWireFramePathCategory = nullptr;

    QWidget* roundTrip = nullptr;
    QVBoxLayout* layout_structureRoundTrip = nullptr;
    TransformationSection* widget_structureRoundTripColorCategory = nullptr;
    TransformationSection* widget_structureRoundTripThicknessCategory = nullptr;
    TransformationSection* widget_structureRoundTripDepthCategory = nullptr;
    TransformationSection* widget_structureRoundTripSpeedCategory = nullptr;
    TransformationSection* widget_structureRoundTripInstancesCategory = nullptr;
    TransformationSection* widget_structureRoundTripPathCategory = nullptr;

    QWidget* strokes = nullptr;
    QVBoxLayout* layout_structureStrokes = nullptr;
    TransformationSection* widget_structureStrokesColorCategory = nullptr;
    TransformationSection* widget_structureStrokesThicknessCategory = nullptr;
    TransformationSection* widget_structureStrokesSpeedCategory = nullptr;
    TransformationSection* widget_structureStrokesInstancesCategory = nullptr;
    TransformationSection* widget_structureStrokesPathCategory = nullptr;

    QWidget* origami = nullptr;
    QVBoxLayout* layout_structureOrigami = nullptr;
    TransformationSection* widget_structureOrigamiColorCategory = nullptr;
    TransformationSection* widget_structureOrigamiThicknessCategory = nullptr;
    TransformationSection* widget_structureOrigamiSpeedCategory = nullptr;
    TransformationSection* widget_structureOrigamiInstancesCategory = nullptr;

    QWidget* elastic = nullptr;
    QVBoxLayout* layout_structureElastic = nullptr;
    TransformationSection* widget_structureElasticColorCategory = nullptr;
    TransformationSection* widget_structureElasticMotionCategory = nullptr;
    TransformationSection* widget_structureElasticThicknessCategory = nullptr;
    TransformationSection* widget_structureElasticSpeedCategory = nullptr;
    TransformationSection* widget_structureElasticInstancesCategory = nullptr;
    TransformationSection* widget_structureElasticPathCategory = nullptr;
};
