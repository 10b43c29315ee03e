#pragma once

// Drives the shared colour picker as a person does: a click in its
// saturation and value square (fractions of the square: 0,0 top left is
// white, 1,0 the full hue, the bottom black), and a press outside it, which
// closes it. The colour controls reach the picker through the opener the
// main window installs; ColorPickerInstalled installs it for its lifetime.

#include "app/Interface/ov_widgets/colorpickeropener.h"
#include "app/qml/colorpicker.h"

#include "support/testsupport.h"

#include <QTest>

namespace OV2::test {

struct ColorPickerInstalled
{
    ColorPickerInstalled() { setColorPickerOpener(&ColorPicker::openFor); }
    ~ColorPickerInstalled() { setColorPickerOpener({}); }
    ColorPickerInstalled(const ColorPickerInstalled&) = delete;
    ColorPickerInstalled& operator=(const ColorPickerInstalled&) = delete;
};

inline ColorPicker* openPicker()
{
    ColorPicker* picker = ColorPicker::existing();
    if (!picker || !spinUntil([&] { return picker->isVisible(); }))
        return nullptr;
    return picker;
}

inline void pickInSquare(ColorPicker* picker, double saturation, double darkness)
{
    QQuickItem* area = picker->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("saturationValueArea"));
    const QPointF at = area->mapToScene(QPointF(saturation * (area->width() - 1), darkness * (area->height() - 1)));
    QTest::mouseClick(picker->view(), Qt::LeftButton, {}, at.toPoint());
}

inline bool closePickerByPressOn(ColorPicker* picker, QWidget* outside)
{
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(2, 2));
    return spinUntil([&] { return !picker->isVisible(); });
}

} // namespace OV2::test
