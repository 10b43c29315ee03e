/*
 * Holds the single installed opener and forwards each request to it, or logs a warning and returns
 * false when there is none.
 */
#include "app/Interface/ov_widgets/colorpickeropener.h"

#include <QDebug>

namespace OV2 {

namespace {

ColorPickerOpener& installedOpener()
{
    // Created empty on first use, so a request made before any opener is installed takes the
    // warning path.
    static ColorPickerOpener opener;
    return opener;
}

} // namespace

void setColorPickerOpener(ColorPickerOpener opener)
{
    installedOpener() = std::move(opener);
}

bool openColorPicker(const QColor& color, const QRect& anchor, QObject* client, ColorPicked picked,
                     std::function<void()> finished)
{
    const ColorPickerOpener& opener = installedOpener();
    if (!opener) {
        qWarning() << "No colour picker to open for the colour" << color.name(QColor::HexArgb);
        return false;
    }
    opener(color, anchor, client, std::move(picked), std::move(finished));
    return true;
}

} // namespace OV2
