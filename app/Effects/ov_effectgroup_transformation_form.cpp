/*
 * Builds the widget tree of the transformation page under a given root and leaves pointers to its
 * parts in the form's members. The tree nests root, a bordered frame, a content frame and a tab
 * widget with two tabs, each holding one fixed-width scrolled column. The Rotation column holds
 * its sections directly; the Structure column holds the mode selector above a stack with one page
 * of sections per structure effect. Helpers name the objects as they make them, since the style
 * sheets and the final connection by name find widgets through those names. Tab texts, the
 * starting tab and page, and the connections come last because they need the finished tree.
 */
#include "app/Effects/ov_effectgroup_transformation_form.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Parent owns the section. The caller must still add it to a layout, since being a child alone
// gives it no place in the column.
OV_Widget_SimpleWidget* makeSection(QWidget* parent, const char* name)
{
    auto* section = new OV_Widget_SimpleWidget(parent);
    section->setObjectName(QString::fromLatin1(name));
    return section;
}

// The plain QWidget selector reaches root and its descendants. Where a descendant has a sheet of
// its own that sets the same property, that nearer sheet wins, so the sheets below can give other
// backgrounds without touching this one. The scroll bar width of 6px here goes together with the
// column widths in scrolledColumn.
const char* const rootSheet = "QWidget { background : #343434; }"
                              "QScrollBar { border : none; width : 6px; background-color: transparent; }"
                              "QScrollBar::handle { background: #444444; border-radius: 3px; margin : 0px; }"
                              "QScrollBar::add-line, QScrollBar::sub-line { border : none; }"
                              "QScrollBar::up-arrow, QScrollBar::down-arrow"
                              " { border: none; width: 10px; height: 10px; background: transparent; }"
                              "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";
// The #frame selector matches the object name given in setupUi. It keeps the 2px border off the
// other QFrames below it, and the border would vanish if that object were renamed.
const char* const frameSheet = "QFrame#frame { border : 2px solid #232323; }";
// With no selector, Qt applies these declarations to the widget and its descendants alike, so the
// top border and the background hold further down until a nearer sheet sets the same property.
const char* const contentSheet =
    "background : #2d2d2d; border: none; border-top : 1px solid #333333; margin: 0px; padding: 0px;";
// Set on the scroll area, this also reaches the contents placed in it and cancels borders coming
// from sheets further out.
const char* const scrollSheet = "QScrollArea, QFrame, QWidget { border : none; background : #343434; }";
// Every tab is styled to zero size: the tab bar shows nothing and only code
// changes the tab.
const char* const tabSheet = "QTabWidget#tabWidget_transformation { border: none; padding: 0px; }"
                             "QTabWidget#tabWidget_transformation::pane { border: none; padding: 0px; }"
                             "QTabWidget#tabWidget_transformation::tab-bar"
                             " { alignment: center; padding: 0px; margin: 0px; }"
                             "QTabBar::tab { background-color: #282828; color: #a2a2a2; font: regular;"
                             " border: 0px solid #111111; border-top-left-radius: 0px;"
                             " border-top-right-radius: 0px; padding: 0px; padding-right: 0px;"
                             " padding-left: 0px; padding-top: 0px; padding-bottom: 0px; min-width: 0px;"
                             " max-width: 0px; max-height: 0px; }";
// Colours the labels inside the stack's pages; labels outside the stack are untouched.
const char* const stackSheet = "QLabel { color: white; }";

// Passing the widget to the constructor installs the layout on it and makes the widget its owner.
// A widget takes one layout, so call this once per widget. The arguments after the name are the
// spacing, then the margins left, top, right, bottom: 5, 0, 2, 0, 9 means 5 between items, 2 above
// and 9 below.
QVBoxLayout* column(QWidget* on, const char* name, int spacing, int left, int top, int right, int bottom)
{
    auto* layout = new QVBoxLayout(on);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// Registers the file for the On state only. QIcon falls back to the nearest picture it has, so the
// same one serves the Off state too. The empty QSize leaves the size to the file.
QIcon offIcon(const char* path)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// A scrolled column of fixed width: scroll area, contents, content widget.
QScrollArea* scrolledColumn(QWidget* tab, const char* areaName, const char* contentsName, QWidget*& contents,
                            const char* contentsLayoutName, QVBoxLayout*& contentsLayout, const char* contentName,
                            QWidget*& content)
{
    auto* area = new QScrollArea(tab);
    area->setObjectName(QString::fromLatin1(areaName));
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Equal minimum and maximum widths fix the column. Of the 273 pixels the contents take 264,
    // which leaves 9 for the 6 pixel scroll bar of the root sheet. Change one of these widths and
    // the others must follow, or the sections are cut off, as there is no horizontal scroll bar.
    area->setMinimumSize(273, 0);
    // 16777215 is Qt's largest widget size, so the height has no limit.
    area->setMaximumSize(273, 16777215);
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->setStyleSheet(QString::fromLatin1(scrollSheet));
    // A bar that is always present keeps the viewport width the same whether or not the contents
    // overflow, so the sections do not shift sideways when the column grows or shrinks.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the area resize the contents as their layout asks for more or less height. Without it
    // they would keep the size set by setGeometry below and a longer column would be cut.
    area->setWidgetResizable(true);
    // Made without a parent; setWidget at the end hands ownership to the area.
    contents = new QWidget();
    contents->setObjectName(QString::fromLatin1(contentsName));
    contents->setGeometry(0, 0, 264, 427);
    contents->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    contents->setMinimumSize(264, 0);
    contents->setMaximumSize(264, 16777215);
    contents->setStyleSheet(QStringLiteral("border : none;"));
    // The three reference parameters are the form's own members, filled here in order from the
    // outside in, so the caller can use content as soon as the call returns.
    contentsLayout = column(contents, contentsLayoutName, 0, 0, 0, 0, 0);
    content = new QWidget(contents);
    content->setObjectName(QString::fromLatin1(contentName));
    content->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    content->setMinimumSize(264, 0);
    content->setMaximumSize(264, 16777215);
    content->setStyleSheet(QString());
    contentsLayout->addWidget(content);
    // Comes after the contents have their layout: QScrollArea requires that order, and a layout
    // added later can leave the contents invisible. The area itself still has to be put into the
    // tab's layout by the caller.
    area->setWidget(contents);
    return area;
}

} // namespace

// Call once, on a root that has no layout yet, because a second layout on the same widget is
// refused by Qt. The members are valid only after this returns and point into root's tree, whose
// parents delete the widgets.
void OV_EffectGroup_TransformationForm::setupUi(QWidget* root)
{
    // A name the caller has already given to root is kept.
    if (root->objectName().isEmpty())
        root->setObjectName(QStringLiteral("OV_EffectGroup_Transformation"));
    root->resize(278, 435);
    // The width is fixed at 278 here and again on the frame. The frame's 2px border on both sides
    // leaves 274, just enough for the 273 of the scrolled columns.
    root->setMinimumSize(278, 0);
    root->setMaximumSize(278, 16777215);
    root->setStyleSheet(QString::fromLatin1(rootSheet));

    verticalLayout = column(root, "verticalLayout", 0, 0, 0, 0, 0);
    frame = new QFrame(root);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumSize(278, 0);
    frame->setMaximumSize(278, 16777215);
    frame->setLayoutDirection(Qt::LeftToRight);
    frame->setStyleSheet(QString::fromLatin1(frameSheet));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    verticalLayout_3 = column(frame, "verticalLayout_3", 0, 0, 0, 0, 0);
    verticalLayout_3->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Has no parent yet; verticalLayout_3 takes it over in addLayout near the end.
    effectGroupVerticalLayout = new QVBoxLayout();
    effectGroupVerticalLayout->setObjectName(QStringLiteral("effectGroupVerticalLayout"));
    effectGroupVerticalLayout->setSpacing(0);
    effectGroupVerticalLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    {
        // setContentsMargins sets four values at once, so the left and top margins are read back
        // first and only the right and bottom ones become 0.
        const QMargins style = effectGroupVerticalLayout->contentsMargins();
        effectGroupVerticalLayout->setContentsMargins(style.left(), style.top(), 0, 0);
    }
    frame_content = new QFrame(frame);
    frame_content->setObjectName(QStringLiteral("frame_content"));
    frame_content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    frame_content->setMinimumSize(0, 0);
    frame_content->setMaximumSize(16777215, 16777215);
    frame_content->setStyleSheet(QString::fromLatin1(contentSheet));
    verticalLayout_12 = column(frame_content, "verticalLayout_12", 0, 0, 0, 0, 0);
    verticalLayout_12->setSizeConstraint(QLayout::SetDefaultConstraint);

    tabWidget_transformation = new QTabWidget(frame_content);
    // tabSheet selects the widget by this name, so the two must change together.
    tabWidget_transformation->setObjectName(QStringLiteral("tabWidget_transformation"));
    tabWidget_transformation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tabWidget_transformation->setMinimumSize(0, 0);
    tabWidget_transformation->setStyleSheet(QString::fromLatin1(tabSheet));
    tabWidget_transformation->setTabShape(QTabWidget::Rounded);
    tabWidget_transformation->setIconSize(QSize(20, 16));
    tabWidget_transformation->setUsesScrollButtons(false);
    tabWidget_transformation->setDocumentMode(false);
    tabWidget_transformation->setTabBarAutoHide(false);

    // Rotation tab.
    Rotation = new QWidget();
    // The page has no parent until addTab takes it over. Added first, it becomes tab 0 and
    // Structure tab 1, the numbers the rest of the page relies on.
    Rotation->setObjectName(QStringLiteral("Rotation"));
    Rotation->setStyleSheet(QStringLiteral("border: none;"));
    verticalLayout_4 = column(Rotation, "verticalLayout_4", 0, 0, 0, 0, 0);
    scrollArea_rotation = scrolledColumn(Rotation, "scrollArea_rotation", "scrollAreaWidgetContents_rotation",
                                         scrollAreaWidgetContents_rotation, "verticalLayout_2", verticalLayout_2,
                                         "widget_rotationContent", widget_rotationContent);
    layout_rotation = column(widget_rotationContent, "layout_rotation", 5, 0, 2, 0, 9);
    widget_rotationPathCategory = makeSection(widget_rotationContent, "widget_rotationPathCategory");
    layout_rotation->addWidget(widget_rotationPathCategory);
    widget_rotationSpeedCategory = makeSection(widget_rotationContent, "widget_rotationSpeedCategory");
    layout_rotation->addWidget(widget_rotationSpeedCategory);
    verticalLayout_4->addWidget(scrollArea_rotation);
    // The text stays empty here and is filled by retranslateUi.
    tabWidget_transformation->addTab(Rotation, offIcon(":/icones/effects_categories/transformation_rotation_40x32_off.png"),
                                     QString());

    // Structure tab.
    Structure = new QWidget();
    Structure->setObjectName(QStringLiteral("Structure"));
    verticalLayout_8 = column(Structure, "verticalLayout_8", 0, 0, 0, 0, 0);
    scrollArea_structure = scrolledColumn(Structure, "scrollArea_structure", "scrollAreaWidgetContents_structure",
                                          scrollAreaWidgetContents_structure, "verticalLayout_6", verticalLayout_6,
                                          "widget_structureContent", widget_structureContent);
    scrollArea_structure->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The contents never grow beyond 264, so spare viewport width is shared between both sides,
    // and a short column stays at the top.
    scrollArea_structure->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    verticalLayout_7 = column(widget_structureContent, "verticalLayout_7", 0, 0, 0, 0, 9);
    widget_structureMode = new OV_Widget_StructureEffects(widget_structureContent);
    widget_structureMode->setObjectName(QStringLiteral("widget_structureMode"));
    verticalLayout_7->addWidget(widget_structureMode);
    // The stack's size hint is by default that of its largest page, so a long page also lengthens
    // the scrolled column while a shorter one is showing.
    stackedWidget_structure = new QStackedWidget(widget_structureContent);
    stackedWidget_structure->setObjectName(QStringLiteral("stackedWidget_structure"));
    stackedWidget_structure->setStyleSheet(QString::fromLatin1(stackSheet));

    // Makes one page and appends it to the stack, so the order of the calls below decides the
    // stack index. Each pair gives the address of a form member and the object name of its
    // section; the order of the pairs is the order from top to bottom. The stack must exist before
    // the first call.
    auto page = [this](const char* name, const char* layoutName, QVBoxLayout*& layout,
                       std::initializer_list<std::pair<OV_Widget_SimpleWidget**, const char*>> sections) {
        auto* widget = new QWidget();
        widget->setObjectName(QString::fromLatin1(name));
        layout = column(widget, layoutName, 5, 0, 0, 0, 0);
        for (const auto& [member, sectionName] : sections) {
            *member = makeSection(widget, sectionName);
            layout->addWidget(*member);
        }
        stackedWidget_structure->addWidget(widget);
        return widget;
    };
    // The calls follow the effect numbers, so that a page's index is its number minus 16: Radial
    // Glow is 16 and gets 0, Strokes is 19 and gets 3. Swapping two calls would show one effect's
    // editors for another.
    radialGlow = page("radialGlow", "layout_structureRadialGlow", layout_structureRadialGlow,
                      {{&widget_structureRadialGlowColorCategory, "widget_structureRadialGlowColorCategory"},
                       {&widget_structureRadialGlowThicknessCategory, "widget_structureRadialGlowThicknessCategory"},
                       {&widget_structureRadialGlowSpeedCategory, "widget_structureRadialGlowSpeedCategory"},
                       {&widget_structureRadialGlowInstancesCategory, "widget_structureRadialGlowInstancesCategory"},
                       {&widget_structureRadialGlowPathCategory, "widget_structureRadialGlowPathCategory"}});
    wireFrame = page("wireFrame", "layout_structureWireFrame", layout_structureWireFrame,
                     {{&widget_structureWireFrameColorCategory, "widget_structureWireFrameColorCategory"},
                      {&widget_structureWireFrameThicknessCategory, "widget_structureWireFrameThicknessCategory"},
                      {&widget_structureWireFrameSpeedCategory, "widget_structureWireFrameSpeedCategory"},
                      {&widget_structureWireFrameInstancesCategory, "widget_structureWireFrameInstancesCategory"},
                      {&widget_structureWireFramePathCategory, "widget_structureWireFramePathCategory"}});
    // The only page with a Depth section, placed between Thickness and Speed.
    roundTrip = page("roundTrip", "layout_structureRoundTrip", layout_structureRoundTrip,
                     {{&widget_structureRoundTripColorCategory, "widget_structureRoundTripColorCategory"},
                      {&widget_structureRoundTripThicknessCategory, "widget_structureRoundTripThicknessCategory"},
                      {&widget_structureRoundTripDepthCategory, "widget_structureRoundTripDepthCategory"},
                      {&widget_structureRoundTripSpeedCategory, "widget_structureRoundTripSpeedCategory"},
                      {&widget_structureRoundTripInstancesCategory, "widget_structureRoundTripInstancesCategory"},
                      {&widget_structureRoundTripPathCategory, "widget_structureRoundTripPathCategory"}});
    strokes = page("strokes", "layout_structureStrokes", layout_structureStrokes,
                   {{&widget_structureStrokesColorCategory, "widget_structureStrokesColorCategory"},
                    {&widget_structureStrokesThicknessCategory, "widget_structureStrokesThicknessCategory"},
                    {&widget_structureStrokesSpeedCategory, "widget_structureStrokesSpeedCategory"},
                    {&widget_structureStrokesInstancesCategory, "widget_structureStrokesInstancesCategory"},
                    {&widget_structureStrokesPathCategory, "widget_structureStrokesPathCategory"}});
    // The only page without a Path section, so code that walks the pages cannot count on one here.
    origami = page("origami", "layout_structureOrigami", layout_structureOrigami,
                   {{&widget_structureOrigamiColorCategory, "widget_structureOrigamiColorCategory"},
                    {&widget_structureOrigamiThicknessCategory, "widget_structureOrigamiThicknessCategory"},
                    {&widget_structureOrigamiSpeedCategory, "widget_structureOrigamiSpeedCategory"},
                    {&widget_structureOrigamiInstancesCategory, "widget_structureOrigamiInstancesCategory"}});
    // The only page with a Motion section. As the sixth page it has index 5, and pages appended
    // later start at 6.
    elastic = page("elastic", "layout_structureElastic", layout_structureElastic,
                   {{&widget_structureElasticColorCategory, "widget_structureElasticColorCategory"},
                    {&widget_structureElasticMotionCategory, "widget_structureElasticMotionCategory"},
                    {&widget_structureElasticThicknessCategory, "widget_structureElasticThicknessCategory"},
                    {&widget_structureElasticSpeedCategory, "widget_structureElasticSpeedCategory"},
                    {&widget_structureElasticInstancesCategory, "widget_structureElasticInstancesCategory"},
                    {&widget_structureElasticPathCategory, "widget_structureElasticPathCategory"}});
    verticalLayout_7->addWidget(stackedWidget_structure);
    verticalLayout_8->addWidget(scrollArea_structure);
    tabWidget_transformation->addTab(
        Structure, offIcon(":/icones/effects_categories/transformation_structure_40x32_off.png"), QString());

    verticalLayout_12->addWidget(tabWidget_transformation);
    // With an alignment the item keeps its preferred width, centred, instead of being stretched
    // across the layout.
    effectGroupVerticalLayout->addWidget(frame_content, 0, Qt::AlignHCenter);
    verticalLayout_3->addLayout(effectGroupVerticalLayout);
    verticalLayout->addWidget(frame, 0, Qt::AlignHCenter);

    // Must follow both addTab calls: indexOf gives -1 for a page not yet added, and its text would
    // then not be set.
    retranslateUi(root);

    // The first tab added became current by itself, so Structure has to be selected explicitly.
    tabWidget_transformation->setCurrentIndex(1);
    // Page 0 is Radial Glow, which agrees with the initial value of displayedStructureEffect in
    // the page class.
    stackedWidget_structure->setCurrentIndex(0);
    // Looks through root's children by object name for slots spelled on_, the object name, an
    // underscore and the signal, so it has to run after the widgets are made and named.
    QMetaObject::connectSlotsByName(root);
}

// Sets texts only, so it can run again after a language change without rebuilding anything or
// moving the current tab.
void OV_EffectGroup_TransformationForm::retranslateUi(QWidget* root)
{
    // Translations are looked up under this context together with the source text; a changed
    // context would no longer find them and the source text would show.
    const char* context = "OV_EffectGroup_Transformation";
    root->setWindowTitle(QCoreApplication::translate(context, "Form"));
    // Finds the tab through its page rather than a fixed number, so the text stays with the right
    // page if the tab order changes.
    tabWidget_transformation->setTabText(tabWidget_transformation->indexOf(Rotation),
                                         QCoreApplication::translate(context, "Rotation"));
    tabWidget_transformation->setTabText(tabWidget_transformation->indexOf(Structure),
                                         QCoreApplication::translate(context, "Structure"));
}
