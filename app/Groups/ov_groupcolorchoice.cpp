/*
 * A popup grid of palette colours, and the menu action that applies the picked one to the current
 * group. Each button sends its palette index through a signal mapper to selectColor(), which emits
 * the colour and closes the popup. addGroupColourAction() listens for that colour and passes it to
 * the group's backend.
 */
#include "app/Groups/ov_groupcolorchoice.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sharedconstants.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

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
    // Qt closes a Popup window on a click outside it, so leaving without a choice emits no colour.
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
        // Fills row by row: index 23 lands in row 2, column 3, both counted from 0.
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

// Accepts any index. With 20 colours, 23 wraps to 3, while -1 keeps its sign under % and is raised
// to 0, not to the last colour. An empty palette gives white and avoids a division by zero.
QColor OV_GroupColorChoice::colorAt(int index)
{
    const int size = paletteSize();
    int i = size > 0 ? index % size : 0;
    if (i < 0)
        i = 0;
    return size > 0 ? QColor(OV2::SharedConstants::groupColorChoicePalette.at(i)) : QColor(Qt::white);
}

// An unknown colour gives 0, the same answer as the first entry. QColor also compares alpha and
// colour model, so a look-alike in HSV does not match.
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

namespace OV2 {
namespace {
// Null when there is no sequence manager, no edited sequence or no current group; both callers
// test for it.
OV_GroupContent* currentGroup()
{
    if (!SequenceManager::exists())
        return nullptr;
    SequenceBackend* sequence = SequenceManager::instance()->editedSequence();
    return sequence ? sequence->currentGroupContent() : nullptr;
}
} // namespace

void addGroupColourAction(QMenu* menu, QWidget* window)
{
    // Owned by the window, not the menu. As the context of both connections below, it takes them
    // with it when destroyed, so the captured pointer is never used afterwards.
    auto* choice = new OV_GroupColorChoice(window);
    choice->setObjectName(QStringLiteral("groupColourChoice"));
    QAction* action = menu->addAction(QStringLiteral("Group Colour..."));
    action->setObjectName(QStringLiteral("actionGroupColor"));
    QObject::connect(action, &QAction::triggered, choice, [choice] {
        if (!currentGroup())
            return;
        // Placed before it is shown, so it opens at the mouse.
        choice->move(QCursor::pos());
        choice->show();
    });
    // The group is looked up again when the colour comes: the user may
    // have changed the current group meanwhile, or deleted it.
    QObject::connect(choice, &OV_GroupColorChoice::sendColor, choice, [](const QColor& colour) {
        if (OV_GroupContent* group = currentGroup())
            if (GroupBackend* backend = group->groupBackend())
                backend->setColor(colour);
    });
}

} // namespace OV2
