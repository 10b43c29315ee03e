/*
 * Builds a small help dialog that explains two ways a player can be shown, each with a picture and
 * a caption. The texts and image paths sit in a constant table; makePanel turns one row into a
 * framed widget, and the constructor stacks the intro line, the two panels and a reminder under a
 * title bar. Callers can go through showShared, which keeps one dialog and brings it back on later
 * calls. The title bar's close signal leads to closeWindow, which announces the closing before it
 * happens.
 */
#include "app/Help/ov_playerdisplaymodes.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of the panel table: object names for the widgets, resource paths for the images and
// untranslated texts. It holds bare pointers, so a row must be filled with strings that outlive
// it, such as literals.
struct ModePanel
{
    const char* frame;
    const char* layout;
    const char* iconButton;
    const char* icon;
    const char* nameLabel;
    const char* name;
    const char* picture;
    const char* image;
    const char* descriptionLabel;
    const char* description;
};

// QT_TRANSLATE_NOOP only marks the texts for extraction; makePanel looks them up when the dialog
// is built, because no translator is installed yet when this table is initialised. The context
// given here must stay the same as the one makePanel passes to translate, or the texts appear
// untranslated.
const ModePanel modePanels[] = {
    {"frame_bg", "layout_bg", "pb_warning_2", ":/icones/players_display_modes/display6-notclipped.png", "label_6",
     QT_TRANSLATE_NOOP("OV_PlayerDisplayModes", "Unclipped Display"), "image_bg_display",
     ":/icones/players_display_modes/Background_290x290.png", "label_3",
     QT_TRANSLATE_NOOP("OV_PlayerDisplayModes", "The player is displayed in its entirety.")},
    {"frame_soloGroup", "layout_soloGroup", "pb_warning_4", ":/icones/players_display_modes/display6-clippedbygroup.png",
     "label_8", QT_TRANSLATE_NOOP("OV_PlayerDisplayModes", "Clipped Display"), "image_soloGroup_display",
     ":/icones/players_display_modes/Solo_Group_290x290.png", "label_5",
     QT_TRANSLATE_NOOP("OV_PlayerDisplayModes", "The player is clipped to the faces\n of the group it belongs to.")},
};

// Builds the widgets of one row and returns the frame, which parent owns; the frame in turn owns
// everything inside it. The height is a fixed budget: of 250 pixels, the margins take 8 + 13, the
// two gaps 2 * 10, the picture 145 and the description 30, which leaves 34 for the heading. A
// taller picture or a third line of text needs a larger frame.
QFrame* makePanel(QWidget* parent, const ModePanel& p)
{
    auto* frame = new QFrame(parent);
    // The dialog's style sheet selects the frames by these names, so a name changed in the table
    // must change there too, or the panel loses its background and rounded border.
    frame->setObjectName(QString::fromLatin1(p.frame));
    frame->setFixedSize(250, 250);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QString::fromLatin1(p.layout));
    column->setSpacing(10);
    column->setContentsMargins(0, 8, 0, 13);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    // A margin of -1 means the default, which is 0 for a layout nested in another one.
    head->setContentsMargins(-1, -1, -1, 0);
    auto* icon = new QPushButton(frame);
    icon->setObjectName(QString::fromLatin1(p.iconButton));
    icon->setFixedSize(20, 20);
    // The button serves only as an icon holder, so it stays out of the tab order.
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setIcon(QIcon(QString::fromLatin1(p.icon)));
    icon->setIconSize(QSize(16, 16));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* name = new QLabel(QCoreApplication::translate("OV_PlayerDisplayModes", p.name), frame);
    name->setObjectName(QString::fromLatin1(p.nameLabel));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: #f2f2f2; font-weight: bold;"));
    // Equal stretches on both sides keep the icon and name centred together, whatever the length
    // of the translated name.
    head->addStretch(1);
    head->addWidget(icon);
    head->addWidget(name);
    head->addStretch(1);
    column->addLayout(head);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(-1, -1, -1, 0);
    auto* picture = new QFrame(frame);
    picture->setObjectName(QString::fromLatin1(p.picture));
    picture->setFixedSize(145, 145);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFrameShadow(QFrame::Raised);
    picture->setStyleSheet(QStringLiteral("border: none; background: transparent; image: url(") + QString::fromLatin1(p.image)
                           + QStringLiteral(");"));
    pictureRow->addWidget(picture);
    column->addLayout(pictureRow);
    auto* description = new QLabel(QCoreApplication::translate("OV_PlayerDisplayModes", p.description), frame);
    description->setObjectName(QString::fromLatin1(p.descriptionLabel));
    description->setFixedHeight(30);
    description->setAlignment(Qt::AlignCenter);
    description->setStyleSheet(QStringLiteral("color: #dbdbdb;"));
    column->addWidget(description);
    return frame;
}

} // namespace

OV_PlayerDisplayModes::OV_PlayerDisplayModes(QWidget* parent) : QDialog(parent)
{
    OV2::setFramelessFromTheStart(this);
    setObjectName(QStringLiteral("OV_PlayerDisplayModes"));
    setWindowTitle(tr("Dialog"));
    resize(610, 461);
    // Caps the height at the starting value while setting no limit on the width.
    setMaximumHeight(461);
    setStyleSheet(OV2::framelessDialogStyle(QStringLiteral("OV_PlayerDisplayModes"),
                                            OV2::PanelWidget::Frame, QStringLiteral("width: 66px; height: 18px;"))
                  + QStringLiteral("QLabel { color: #a2a2a2; font-size: 12px; background: transparent; }"
                                   "QFrame#frame_bg, QFrame#frame_soloGroup { background: #3d3d3d;"
                                   " border: 1px solid #141414; border-radius: 10px; }"));

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this);
    QWidget* content = panel.panel;
    QVBoxLayout* contentLayout = panel.layout;
    contentLayout->setSpacing(6);
    contentLayout->setContentsMargins(0, 0, 0, 25);
    m_titleBar = panel.titleBar;
    // The rows added below have no stretch of their own, so spare height gathers here and they sit
    // at the bottom, above the 25 pixel margin.
    contentLayout->addStretch(1);

    auto* intro = new QHBoxLayout;
    intro->setObjectName(QStringLiteral("layout_intro"));
    intro->setContentsMargins(25, -1, -1, -1);
    auto* introLabel = new QLabel(
        tr("In the layers panel, use the display mode icon on your player to choose a clipping method:"), content);
    introLabel->setObjectName(QStringLiteral("label_2"));
    introLabel->setMinimumHeight(40);
    introLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #cccccc;"));
    intro->addWidget(introLabel);
    contentLayout->addLayout(intro);

    auto* center = new QHBoxLayout;
    center->setObjectName(QStringLiteral("layout_center"));
    center->setSpacing(20);
    center->setContentsMargins(25, 0, 25, 8);
    // The rows are placed by index, not in a loop: a third entry in the table would not show until
    // it is added here. The stretch between the panels takes the extra width, so they keep to the
    // left and right edges.
    center->addWidget(makePanel(content, modePanels[0]));
    center->addStretch(1);
    center->addWidget(makePanel(content, modePanels[1]));
    contentLayout->addLayout(center);

    auto* reminderColumn = new QVBoxLayout;
    reminderColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    reminderColumn->setContentsMargins(-1, -1, -1, 0);
    auto* reminder = new QHBoxLayout;
    reminder->setObjectName(QStringLiteral("horizontalLayout"));
    reminder->setContentsMargins(22, 4, 25, 4);
    auto* badge = new QPushButton(QStringLiteral("i"), content);
    badge->setObjectName(QStringLiteral("pb_warning"));
    badge->setFixedSize(20, 20);
    badge->setIconSize(QSize(12, 12));
    badge->setFocusPolicy(Qt::NoFocus);
    badge->setStyleSheet(QStringLiteral("background: #bbbbbb; border: none; margin: 3px; border-radius: 7px;"
                                        " color: #232323; font-weight: bold; font-family: Roboto; padding: 0px;"));
    auto* text = new QLabel(tr("Since a player is rendered behind all effects of the faces in front of it in the layer "
                               "tree, \ndon\u2019t forget to turn off any filling effect that could cover it!"),
                            content);
    text->setObjectName(QStringLiteral("label"));
    text->setStyleSheet(QStringLiteral("font-size: 11px;"));
    reminder->addWidget(badge);
    reminder->addWidget(text, 1);
    reminderColumn->addLayout(reminder);
    contentLayout->addLayout(reminderColumn);

    OV2::finishFramelessDialog(this, true, m_titleBar, tr("Player display modes"), false);
    connect(m_titleBar, &OV_DialogTitleBar::closePbReleased, this, &OV_PlayerDisplayModes::closeWindow);
}

OV_PlayerDisplayModes::~OV_PlayerDisplayModes() = default;

// The signal goes out first, so directly connected slots run before the dialog is closed.
void OV_PlayerDisplayModes::closeWindow()
{
    emit aboutToClose();
    close();
}

// The parent counts only when a dialog is created; while one exists, a later call reuses it and
// ignores the argument.
void OV_PlayerDisplayModes::showShared(QWidget* parent)
{
    // QPointer resets itself to null when the dialog is deleted, for instance along with its
    // parent, so the next call builds a new one instead of using a dangling pointer.
    static QPointer<OV_PlayerDisplayModes> window;
    if (!window) {
        window = new OV_PlayerDisplayModes(parent);
        // Without a parent, closing only hides the dialog, and the next call shows the same object
        // again.
        if (!window->parent())
            window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    window->show();
    // show() does nothing for a dialog that is already visible, so raise() is what brings it back
    // from behind other windows.
    window->raise();
}
