/*
 * Gathers the page's widgets and layouts as public pointers in one plain object, with one call
 * that takes the root widget to build on and another that takes it again for the texts. Every
 * pointer starts null, so none may be dereferenced before the set-up has assigned it. The class
 * declares no destructor, so destroying it deletes none of the widgets it points to. The pointers
 * are raw and don't turn null when a widget is destroyed, so they must not be used beyond the life
 * of the widget tree.
 */
#pragma once

// The widget tree of the transformation page: a two-tab widget (Rotation,
// Structure) whose tab bar is styled to nothing, so that only code changes
// the tab; the Rotation tab holds two category sections, the Structure tab
// the structure-effect selector above a stack of six effect pages, each a
// column of category sections. The sections are created empty; the page
// fills them. Every widget and layout is reachable by its object name.

#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"

#include <QString>

// Forward declarations are enough because the class only holds pointers to these types; a source
// that calls into them needs their full definitions from the Qt headers.
class QFrame;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class OV_EffectGroup_TransformationForm
{
public:
    // Returns nothing: its results are the member pointers below, so it has to run before any code
    // that reads them.
    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);

    // The layout numbers follow no order (as declared they run 3, 12, 4, 2, 8, 6, 7), so tell the
    // layouts apart by the group they are declared in.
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
    OV_Widget_SimpleWidget* widget_rotationPathCategory = nullptr;
    OV_Widget_SimpleWidget* widget_rotationSpeedCategory = nullptr;

    // Declares the same chain as the Rotation group above: page, scroll area, contents widget,
    // content widget and a layout for each level.
    QWidget* Structure = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QScrollArea* scrollArea_structure = nullptr;
    QWidget* scrollAreaWidgetContents_structure = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QWidget* widget_structureContent = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    // Selector and stack are two separate members, so code that changes the effect in one has to
    // see that the other shows the same effect.
    OV_Widget_StructureEffects* widget_structureMode = nullptr;
    QStackedWidget* stackedWidget_structure = nullptr;

    // The six pages don't share one set of sections: roundTrip adds Depth, elastic adds Motion and
    // origami has no Path. Code that treats the pages alike can't count on finding each section in
    // each page.
    QWidget* radialGlow = nullptr;
    QVBoxLayout* layout_structureRadialGlow = nullptr;
    OV_Widget_SimpleWidget* widget_structureRadialGlowColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRadialGlowThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRadialGlowSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRadialGlowInstancesCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRadialGlowPathCategory = nullptr;

    QWidget* wireFrame = nullptr;
    QVBoxLayout* layout_structureWireFrame = nullptr;
    OV_Widget_SimpleWidget* widget_structureWireFrameColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureWireFrameThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureWireFrameSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureWireFrameInstancesCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureWireFramePathCategory = nullptr;

    QWidget* roundTrip = nullptr;
    QVBoxLayout* layout_structureRoundTrip = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripDepthCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripInstancesCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureRoundTripPathCategory = nullptr;

    QWidget* strokes = nullptr;
    QVBoxLayout* layout_structureStrokes = nullptr;
    OV_Widget_SimpleWidget* widget_structureStrokesColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureStrokesThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureStrokesSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureStrokesInstancesCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureStrokesPathCategory = nullptr;

    QWidget* origami = nullptr;
    QVBoxLayout* layout_structureOrigami = nullptr;
    OV_Widget_SimpleWidget* widget_structureOrigamiColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureOrigamiThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureOrigamiSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureOrigamiInstancesCategory = nullptr;

    QWidget* elastic = nullptr;
    QVBoxLayout* layout_structureElastic = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticColorCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticMotionCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticThicknessCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticSpeedCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticInstancesCategory = nullptr;
    OV_Widget_SimpleWidget* widget_structureElasticPathCategory = nullptr;
};
