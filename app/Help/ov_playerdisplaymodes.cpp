#include "app/Help/ov_playerdisplaymodes.h"

#include <QLabel>
#include <QVBoxLayout>

OV_PlayerDisplayModes::OV_PlayerDisplayModes(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Player display modes"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        tr("<b>Normal</b>: the media is stretched over the player's warp grid; move the grid's points to warp it.<br>"
           "<b>Clipped</b>: the media is only shown inside the other shapes of the group, like a window onto it.<br>"
           "Crop the media with the slice selector to show only part of it."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    resize(420, 160);
}
