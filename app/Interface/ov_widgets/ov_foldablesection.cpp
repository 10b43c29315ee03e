/*
 * Builds a foldable block and keeps its state in one place, the hidden flag of the settings frame.
 * Both toggleSettings() and setUnfolded() go through fold(), which updates the frame, the head and
 * the listeners. buildSettingsFrame() has to run before isFolded(), folding or the add functions,
 * since all of them use the frame or its layout.
 */
#include "app/Interface/ov_widgets/ov_foldablesection.h"

#include "app/Interface/ov_widgets/ov_widget_phase.h"
#include "app/Interface/ov_widgets/ov_widget_slidersmode.h"
#include "app/Interface/ov_widgets/ov_widget_texttoggle.h"

#include <QFrame>
#include <QVBoxLayout>

OV_FoldableSection::OV_FoldableSection(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
}

QWidget* OV_FoldableSection::buildHead(QWidget* parent, const char* layoutName, QWidget* headWidget)
{
    auto* head = new QWidget(parent);
    head->setObjectName(QStringLiteral("widget_title"));
    head->setFixedHeight(33);
    auto* layout = new QVBoxLayout(head);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(6, 0, 11, 0);
    headWidget->setParent(head);
    headWidget->setObjectName(QStringLiteral("widget_titleBar"));
    layout->addWidget(headWidget);
    return head;
}

QFrame* OV_FoldableSection::buildSettingsFrame(QWidget* parent)
{
    m_settings = new QFrame(parent);
    m_settings->setObjectName(QStringLiteral("frame_settingsToHide"));
    m_settings->setMinimumHeight(24);
    m_settings->setFrameShape(QFrame::StyledPanel);
    m_settings->setFrameShadow(QFrame::Raised);
    m_settingsLayout = new QVBoxLayout(m_settings);
    m_settingsLayout->setObjectName(QStringLiteral("layout_settingsToHide"));
    m_settingsLayout->setSpacing(8);
    m_settingsLayout->setContentsMargins(13, 4, 5, 0);
    // Hidden explicitly, so isFolded() is true from the start; neither showFoldState() nor
    // reportFold() runs here.
    m_settings->hide();
    return m_settings;
}

bool OV_FoldableSection::isFolded() const
{
    return m_settings->isHidden();
}

// The frame changes first, so a listener of reportFold() already reads the new isFolded(). The
// report is inverted: fold(true) reports false.
void OV_FoldableSection::fold(bool folded)
{
    m_settings->setHidden(folded);
    showFoldState(folded);
    reportFold(!folded);
}

void OV_FoldableSection::toggleSettings()
{
    // An open frame under a hidden ancestor is neither isHidden() nor isVisible(), so it stays as
    // it is.
    if (m_settings->isHidden())
        fold(false);
    else if (m_settings->isVisible())
        fold(true);
}

void OV_FoldableSection::setUnfolded(bool unfolded)
{
    // The two flags are opposites, so unequal values mean nothing to do: unfolded true with
    // isFolded() false is already open.
    if (unfolded != isFolded())
        return;
    fold(!unfolded);
}

void OV_FoldableSection::appendEditor(QWidget* editor)
{
    // The layout moves the editor from the section to the settings frame, so it folds with it.
    m_settingsLayout->addWidget(editor);
}

QWidget* OV_FoldableSection::addPhase()
{
    return append<OV_Widget_Phase>();
}

QWidget* OV_FoldableSection::addSlidersMode(int minimum, int maximum, int value, int lfoMinimum, int lfoMaximum)
{
    auto* editor = append<OV_Widget_SlidersMode>();
    editor->setRange(float(minimum), float(maximum));
    editor->setValues(float(value), float(lfoMinimum), float(lfoMaximum));
    return editor;
}

QWidget* OV_FoldableSection::addTextToggle(const QString& label, const QString& textLeft, const QString& textRight)
{
    auto* editor = append<OV_Widget_textToggle>();
    editor->setLabel(label);
    editor->setTexts(textLeft, textRight);
    return editor;
}
