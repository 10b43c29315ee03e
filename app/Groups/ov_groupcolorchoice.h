#pragma once

// The palette of group colours and its pop-up: a 10 x 3 grid of swatches.
// Picking one emits its colour and hides the pop-up. The sequence code takes
// the colour of a new group from it by palette index. GUI thread.

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QWidget>

class OV_GroupColorChoice : public QWidget
{
    Q_OBJECT

public:
    explicit OV_GroupColorChoice(QWidget* parent = nullptr);
    ~OV_GroupColorChoice() override;

    static int paletteSize();
    // The colour at the index taken modulo the palette size; a negative
    // remainder gives the first entry.
    static QColor colorAt(int index);
    // The first index of the colour; 0 when it is not in the palette.
    static int indexOf(const QColor& color);

    // One 12 x 12 swatch per palette index.
    const QMap<int, QIcon>& icons() const { return m_icons; }

signals:
    void sendColor(QColor color);

public slots:
    void selectColor(int idColor);

private:
    QMap<int, QIcon> m_icons;
};

class QMenu;

namespace OV2 {

// The menu entry "Group Colour...": opens the palette pop-up under the
// cursor; the colour picked becomes the colour of the current group of the
// edited sequence. The pop-up is a child of the window.
void addGroupColourAction(QMenu* menu, QWidget* window);

} // namespace OV2
