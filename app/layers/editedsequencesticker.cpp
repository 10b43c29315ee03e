/*
 * Builds a rounded label with a close button, then ties its text and width to the application once
 * the window services report that they are initialized. A change of edited sequence and a rename
 * both lead to one slot that works the text out afresh, and a window resize leads to another that
 * does the same for the width. The close button only emits a signal, so hiding the widget is left
 * to whoever listens.
 */
#include "app/layers/editedsequencesticker.h"
#include "app/Canevas/canvasicons.h"

#include "app/windowservices.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"

#include <QMainWindow>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace OV2 {

EditedSequenceSticker::EditedSequenceSticker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditedSequenceSticker"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 28);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(300, 28);
    setMaximumSize(600, 28);
    setStyleSheet(QStringLiteral("QWidget{\nbackground-color: \"#00FF0000\";\n}"));
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setStyleSheet(QStringLiteral("QFrame#frame { background-color: #484848; border-radius: 14px; }"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* inner = new QHBoxLayout(frame);
    inner->setSpacing(0);
    inner->setContentsMargins(26, 4, 10, 4);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setStyleSheet(QStringLiteral("color: #CCCCCC;"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setText(QStringLiteral("Editing <b>Seq 1</b>"));
    inner->addWidget(m_label);
    m_close = new QPushButton(frame);
    m_close->setObjectName(QStringLiteral("pushButton"));
    m_close->setFixedSize(16, 16);
    m_close->setFlat(true);
    m_close->setIconSize(QSize(16, 16));
    OV2::initCanvasIcons();
    const QIcon cross(QStringLiteral(":/icones/cross/cross_x_bbbbbb_32x32.png"));
    if (cross.availableSizes().isEmpty())
        m_close->setText(QStringLiteral("\u00d7"));
    else
        m_close->setIcon(cross);
    m_close->setStyleSheet(QStringLiteral("QPushButton { color: #bbbbbb; border: none; } QPushButton:hover { color: #555555; }"));
    inner->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &EditedSequenceSticker::closeRequested);

    // Without window services no connection is made, and the sticker keeps the text and size set
    // above until setSequenceName is called.
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        // The callback can run after the sticker has been deleted, so it holds a guarded pointer
        // and gives up once that reads null.
        const QPointer<EditedSequenceSticker> self(this);
        window->runWhenInitialized([self, window] {
            if (!self)
                return;
            if (SequenceManager::exists())
                connect(SequenceManager::instance(), &SequenceManager::editedSequenceChanged, self,
                        &EditedSequenceSticker::updateEditedSequence);
            self->updateWidth();
            connect(window, &OV2::WindowServices::resized, self, &EditedSequenceSticker::updateWidth);
            // The connections report later changes only; this call replaces the placeholder text
            // with the name of the sequence being edited now.
            self->updateEditedSequence();
        });
    }
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EditedSequenceSticker::setSequenceName(const QString& name)
{
    // The label renders rich text, so the name is escaped first: "a<b" becomes "a&lt;b" and shows
    // as it was typed.
    m_label->setText(QStringLiteral("Editing <b>%1</b>").arg(name.toHtmlEscaped()));
}

QString EditedSequenceSticker::text() const { return m_label->text(); }

// A fixed width replaces both the minimum and the maximum, so the 300 to 600 range of the
// constructor no longer holds from here on. A window 1280 wide gives 200, one 2560 wide gives 400.
void EditedSequenceSticker::updateWidth()
{
    if (OV2::WindowServices* window = OV2::WindowServices::existing())
        setFixedWidth(widthFor(window->widget()->width()));
}

void EditedSequenceSticker::updateEditedSequence()
{
    // Stays in place when there is no manager or the callback below does not run.
    QString name = QStringLiteral("Unknown");
    if (SequenceManager::exists())
        SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& sequence) {
            name = sequence.name();
            // This slot runs again at each rename, so without the disconnect the connections would
            // pile up, and a sequence edited earlier would still trigger updates.
            disconnect(m_nameConnection);
            m_nameConnection = connect(&sequence, &SequenceBackend::nameChanged, this,
                                       &EditedSequenceSticker::updateEditedSequence);
        });
    setSequenceName(name);
}

} // namespace OV2
