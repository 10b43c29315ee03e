/*
 * Builds the row from the object's state at construction, then keeps it current through signals:
 * the object's for lock, selection and name, the group backend's for the colour. Without an object
 * it stays a bare checkable row.
 */
#include "app/Interface/ov_widgets/selectfaceactionwidget.h"

#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

#include <QFrame>
#include <QLabel>

namespace OV2 {

namespace {
QString iconPath(const char* kind, const char* shade)
{
    return QStringLiteral(":/icones/OV_LayersPanel/%1_%2gray_32x32_@2x.png")
        .arg(QString::fromLatin1(kind), QString::fromLatin1(shade));
}
} // namespace

SelectFaceActionWidget::SelectFaceActionWidget(GroupObject* face, QAction* action, QWidget* parent)
    : CustomActionWidget(face ? face->name() : QString(), action, parent), m_face(face)
{
    setCheckable(true);
    if (!face)
        return;
    setChecked(face->isSelected());
    // Stays null if there is no sequence manager, no such sequence or no such group; the frame is
    // then gray and follows no colour.
    const OV_GroupContent* group = nullptr;
    if (SequenceManager::exists())
        if (const SequenceBackend* sequence = SequenceManager::instance()->sequence(face->sceneID))
            if (sequence->hasGroupContent(face->groupID))
                group = sequence->getGroupContent(face->groupID);
    QFrame* colour = createColorFrame(group ? group->groupBackend()->color() : QColor(Qt::gray), this);
    addLeftWidget(colour);
    // Being a mask wins over the kind.
    const char* kind = face->isMask() ? "symbol_mask" : (face->kind() == 3 ? "symbol_player" : "symbol_face");
    addIcon(iconPath(kind, "light"), iconPath(kind, "dark"));
    m_lock = addIcon(iconPath("lock", "light"), iconPath("lock", "dark"));
    // The icon is created even for an unlocked object, so that a later lock only has to show it.
    m_lock->setVisible(face->isLocked());
    connect(face, &GroupObject::lockedChanged, m_lock, &QLabel::setVisible);
    connect(face, &GroupObject::selectedChanged, this, [this](bool selected) {
        setChecked(selected);
        update();
    });
    connect(face, &GroupObject::nameChanged, this, &SelectFaceActionWidget::setText);
    // The frame is the connection's context, so the lambda cannot run after the frame is
    // destroyed.
    if (group)
        connect(group->groupBackend(), &GroupBackend::colorChanged, colour,
                [colour](const QColor& c) { setColorFrameColor(colour, c.name()); });
}

} // namespace OV2
