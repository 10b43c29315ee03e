#include "app/Groups/ov_groupcolorchoice.h"

#include "app/sharedconstants.h"

#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 10;
}

OV_GroupColorChoice::OV_GroupColorChoice(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::CustomizeWindowHint | Qt::NoDropShadowWindowHint);
    setStyleSheet(QStringLiteral("background : transparent;"));

    auto* mapper = new QSignalMapper(this);
    auto* frame = new QWidget(this);
    frame->setStyleSheet(QStringLiteral("background : #343434; border : 1px solid #111111;"));
    auto* outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setLayout(outer);
    auto* grid = new QGridLayout;
    frame->setLayout(grid);

    for (int i = 0; i < paletteSize(); ++i) {
        auto* button = new QPushButton(this);
        button->setStyleSheet(QStringLiteral("width : 16px; height : 16px; border : 1px solid #000000; "
                                             "border-radius : 4px; background-color : ")
                              + colorAt(i).name() + QStringLiteral("; "));
        connect(button, &QPushButton::released, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(button, i);
        grid->addWidget(button, i / kColumns, i % kColumns);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &OV_GroupColorChoice::selectColor);

    for (int i = 0; i < paletteSize(); ++i) {
        if (m_icons.contains(i))
            continue;
        QPixmap swatch(12, 12);
        swatch.fill(colorAt(i));
        m_icons.insert(i, QIcon(swatch));
    }
}

OV_GroupColorChoice::~OV_GroupColorChoice() = default;

int OV_GroupColorChoice::paletteSize()
{
    return OV2::SharedConstants::groupColorChoicePalette.size();
}

QColor OV_GroupColorChoice::colorAt(int index)
{
    const int size = paletteSize();
    int i = size > 0 ? index % size : 0;
    if (i < 0)
        i = 0;
    return size > 0 ? QColor(OV2::SharedConstants::groupColorChoicePalette.at(i)) : QColor(Qt::white);
}

int OV_GroupColorChoice::indexOf(const QColor& color)
{
    for (int i = 0; i < paletteSize(); ++i)
        if (colorAt(i) == color)
            return i;
    return 0;
}

void OV_GroupColorChoice::selectColor(int idColor)
{
    emit sendColor(colorAt(idColor));
    close();
}
