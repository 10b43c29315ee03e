/*
 * Arranges the base class's fold icon and title in a row, followed by a rule that fills the
 * remaining width, and reports mouse releases as TitleBarClicked. Folding is left to whoever
 * connects to that signal.
 */
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// The bar's one sheet styles its title and its rule: a sheet of each child's
// own would be parsed and cached once per child of every bar.
const char* kBarStyle = "QLabel#label_title\n{\n\tfont-size : 13px;\n\tfont: bold;\n\tcolor : white;\n}\n"
                        "QFrame#line_doubleLine\n{\n\tborder-top : 1px solid #111111;\n"
                        "\tborder-bottom : 1px solid #444444;\n}";
} // namespace

OV_SettingsSectionTitleBar::OV_SettingsSectionTitleBar(QWidget* parent, const QString& title)
    : OV_FoldTitleBar(parent)
{
    resize(330, 20);
    setStyleSheet(QString::fromLatin1(kBarStyle));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_icon->setFixedSize(16, 20);
    m_icon->setStyleSheet(QStringLiteral("border: none;"));
    m_icon->setFrameShape(QFrame::NoFrame);
    m_icon->setFrameShadow(QFrame::Raised);
    m_icon->setLineWidth(0);
    m_title->setText(QStringLiteral("Title"));
    m_line = new QFrame(this);
    // Must match the selector in kBarStyle, or the rule loses its two border colours.
    m_line->setObjectName(QStringLiteral("line_doubleLine"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    // The rule is the item that grows: the icon and the spacers have fixed widths, so spare width
    // goes to it.
    m_line->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Two pixels hold exactly the dark top border and the lighter bottom border of the sheet, one
    // pixel each.
    m_line->setMinimumSize(0, 2);
    m_line->setMaximumSize(16777215, 2);
    row->addWidget(m_icon);
    row->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_title);
    row->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_line);
    setTitle(title);
}

// The event ends here: it is neither passed to the base class nor ignored, so the parent widget
// does not get it.
void OV_SettingsSectionTitleBar::mouseReleaseEvent(QMouseEvent*)
{
    emit TitleBarClicked();
}
