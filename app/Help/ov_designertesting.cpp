/*
 * Sets up a dialog with one bare widget at a fixed place; without a layout, resizing does not move
 * it.
 */
#include "app/Help/ov_designertesting.h"

OV_DesignerTesting::OV_DesignerTesting(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OV_DesignerTesting"));
    resize(700, 600);
    setWindowTitle(tr("Dialog"));
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    area->setGeometry(160, 160, 451, 291);
}

OV_DesignerTesting::~OV_DesignerTesting() = default;
