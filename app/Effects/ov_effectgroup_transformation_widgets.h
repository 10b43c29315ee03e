/*
 * Lets the page compile with or without three widget headers: each __has_include test sets a macro
 * to 1 or 0, and the first two also name either the real class or a plain QWidget. The inline
 * helpers then hide the difference behind one set of calls. Without the real class they keep a
 * value as a window title or a dynamic property, which no helper here reads back.
 */
#pragma once

// The section, selector and colour editor classes the transformation page
// is built from, and the few calls the page makes on them, in one place.

#include "app/Effects/effect.h"

#include <QLayout>
#include <QString>
#include <QWidget>

#if __has_include("app/Interface/ov_widgets/ov_widget_simplewidget.h")
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"
// The macro is defined in both branches, so it must be tested with #if; #ifdef would hold either
// way.
#define OV_TRANSFORMATION_SECTIONS 1
using TransformationSection = OV_Widget_SimpleWidget;
#else
#define OV_TRANSFORMATION_SECTIONS 0
using TransformationSection = QWidget;
#endif

#if __has_include("app/Interface/ov_widgets/ov_widget_structureeffects.h")
#include "app/Interface/ov_widgets/ov_widget_structureeffects.h"
#define OV_TRANSFORMATION_SELECTOR 1
using TransformationStructureSelector = OV_Widget_StructureEffects;
#else
#define OV_TRANSFORMATION_SELECTOR 0
using TransformationStructureSelector = QWidget;
#endif

#if __has_include("app/Interface/ov_widgets/ov_widget_color.h")
#include "app/Interface/ov_widgets/ov_widget_color.h"
#define OV_TRANSFORMATION_COLOUR 1
#else
#define OV_TRANSFORMATION_COLOUR 0
#endif

namespace OV2::transformation {

inline TransformationSection* makeSection(QWidget* parent, const char* name)
{
    auto* section = new TransformationSection(parent);
    section->setObjectName(QString::fromLatin1(name));
#if !OV_TRANSFORMATION_SECTIONS
    // A plain QWidget starts without a layout, and appendEditor calls layout()->addWidget, which
    // would dereference null if this one were not made.
    auto* content = new QVBoxLayout(section);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
#endif
    return section;
}

inline void setSectionTitle(TransformationSection* section, const QString& title)
{
#if OV_TRANSFORMATION_SECTIONS
    section->setTitle(title);
#else
    section->setWindowTitle(title);
#endif
}

inline void setSectionUnfolded(TransformationSection* section, bool unfolded)
{
#if OV_TRANSFORMATION_SECTIONS
    section->setUnfolded(unfolded);
#else
    section->setProperty("unfolded", unfolded);
#endif
}

// The editor, made in the section and appended to its content.
template<class Editor>
Editor* appendEditor(TransformationSection* section)
{
#if OV_TRANSFORMATION_SECTIONS
    auto* editor = new Editor(section);
    section->addContentWidget(editor);
#else
    auto* editor = new Editor(section);
    section->layout()->addWidget(editor);
#endif
    return editor;
}

// The real selector answers for itself and shown is ignored; the plain widget can't choose, so the
// caller gets shown back, whatever setSelectorEffect stored before.
inline Effect selectorEffect(const TransformationStructureSelector* selector, Effect shown)
{
#if OV_TRANSFORMATION_SELECTOR
    (void)shown;
    return selector->structureMode();
#else
    (void)selector;
    return shown;
#endif
}

inline void setSelectorEffect(TransformationStructureSelector* selector, Effect effect)
{
#if OV_TRANSFORMATION_SELECTOR
    selector->setStructureMode(effect);
#else
    selector->setProperty("structureEffect", int(effect));
#endif
}

inline void setSelectorActive(TransformationStructureSelector* selector, bool active)
{
#if OV_TRANSFORMATION_SELECTOR
    selector->setCssButtonChecked(active);
#else
    selector->setProperty("effectActivate", active);
#endif
}

} // namespace OV2::transformation
