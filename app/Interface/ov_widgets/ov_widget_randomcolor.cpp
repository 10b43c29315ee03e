/*
 * Builds a foldable list of colour rows and turns what happens in a row into signals that carry
 * the row's index. m_rows holds the display order and changes together with the layout, so a
 * position in the vector is the index sent to listeners. Rows enter through addColorButton and
 * leave through deleteColorButton, which keep the count within its limits and refresh the remove
 * buttons; clearColors skips both the limits and the signals. Live changes and finished edits
 * travel on separate signals.
 */
#include "app/Interface/ov_widgets/ov_widget_randomcolor.h"

#include "app/Interface/ov_widgets/colorvec4.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"
#include "app/widgeticons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

OV_Widget_RandomColor::OV_Widget_RandomColor(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    OV2::registerColorMetaTypes();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_RandomColor"));
    resize(270, 143);
    setFixedWidth(270);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnLayout = new QVBoxLayout();
    columnLayout->setObjectName(QStringLiteral("verticalLayout"));
    columnLayout->setSpacing(0);
    outer->addLayout(columnLayout);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("frame_contentRandomColor"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("content_randomColor"));
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps title and rows packed at the top when the frame is taller than its contents.
    contentLayout->setAlignment(Qt::AlignTop);
    columnLayout->addWidget(content);

    auto* title = new QFrame(content);
    title->setObjectName(QStringLiteral("frame_title"));
    title->setFixedHeight(33);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(6, 0, 11, 0);
    titleLayout->addItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    titleRow->setSpacing(0);
    m_titleBar = new OV_SettingsSectionTitleBar(title);
    m_titleBar->setObjectName(QStringLiteral("widget_titleBar"));
    m_titleBar->setMinimumHeight(24);
    m_addColor = new QPushButton(title);
    m_addColor->setObjectName(QStringLiteral("pb_addColor"));
    m_addColor->setFixedSize(16, 20);
    m_addColor->setFocusPolicy(Qt::NoFocus);
    QIcon add;
    add.addFile(QStringLiteral(":/icones/cross/cross_ffb11b_32x32.png"), QSize(), QIcon::Normal, QIcon::Off);
    add.addFile(QStringLiteral(":/icones/cross/cross_yellow_disabled_32x32.png"), QSize(), QIcon::Disabled, QIcon::Off);
    add.addFile(QStringLiteral(":/icones/cross/cross_yellow_disabled_32x32.png"), QSize(), QIcon::Disabled, QIcon::On);
    m_addColor->setIcon(add);
    m_addColor->setIconSize(QSize(16, 16));
    titleRow->addWidget(m_titleBar);
    titleRow->addItem(new QSpacerItem(8, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    titleRow->addWidget(m_addColor);
    titleLayout->addLayout(titleRow);

    m_settingsToHide = new QWidget(content);
    m_settingsToHide->setObjectName(QStringLiteral("widget_colorSettingsToHide"));
    auto* settingsLayout = new QVBoxLayout(m_settingsToHide);
    settingsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    settingsLayout->setSpacing(9);
    settingsLayout->setContentsMargins(11, 4, 11, 0);
    auto* rowsFrame = new QFrame(m_settingsToHide);
    rowsFrame->setStyleSheet(QStringLiteral("QAbstractSpinBox\n{\n\tcolor : white;\n}"));
    m_rowsLayout = new QVBoxLayout(rowsFrame);
    m_rowsLayout->setSpacing(8);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    settingsLayout->addWidget(rowsFrame);
    contentLayout->addWidget(title);
    contentLayout->addWidget(m_settingsToHide);

    m_titleBar->setTitle(QStringLiteral("Colors & Weights"));
    connect(m_titleBar, &OV_SettingsSectionTitleBar::TitleBarClicked, this,
            &OV_Widget_RandomColor::hideOrShowColorSettings);
    m_titleBar->setIcon(QStringLiteral(":/icones/arrows/arrow90_32x32.png"));
    // The press adds the row and the release unfolds the section, so the new row is already in
    // place when the section opens. The lambda also settles which addColorButton overload is
    // meant.
    connect(m_addColor, &QPushButton::pressed, this, [this] { addColorButton(true); });
    connect(m_addColor, &QPushButton::released, this, &OV_Widget_RandomColor::on_pb_addColor_released);
    m_editorName = QStringLiteral("randomColor");
}

// Appends a row and returns it, still owned by the widget tree. With 10 rows present it adds
// nothing, disables the + button and returns nullptr, which callers must check. valueChanged is
// emitted for each added row, while onColorAdd depends on notify.
OV_Widget_RandomColorItem* OV_Widget_RandomColor::addColorButton(bool notify)
{
    if (int(m_rows.size()) >= kMaximumRows) {
        m_addColor->setEnabled(false);
        return nullptr;
    }
    auto* item = new OV_Widget_RandomColorItem(this);
    m_rows.push_back(item);
    // The slider goes from 0 to 5 here, but the row reports slider changes through queued
    // connections. The report therefore arrives after this method has returned and does reach the
    // connections made below.
    item->setWeight(5);
    m_rowsLayout->addWidget(item);
    connect(item, &OV_Widget_RandomColorItem::colorToDelete, this,
            QOverload<OV_Widget_RandomColorItem*>::of(&OV_Widget_RandomColor::deleteColorButton));
    connect(item, &OV_Widget_RandomColorItem::changeParameters, this, &OV_EffectSubGroupProperties::valueChanged);
    connect(item, &OV_Widget_RandomColorItem::changeParameters, this, &OV_Widget_RandomColor::colorChanged);
    connect(item, &OV_Widget_RandomColorItem::weightChanged, this, &OV_Widget_RandomColor::colorWeightChanged);
    // The index is looked up when the edit is reported, not stored at creation, because removals
    // shift the rows: once row 1 is gone, the former row 2 reports as 1.
    connect(item, &OV_Widget_RandomColorItem::colorEdited, this,
            [this, item](glm::fvec4 oldColor, glm::fvec4 newColor) {
                emit colorEdited(indexOf(item), oldColor, newColor);
            });
    connect(item, &OV_Widget_RandomColorItem::colorWeightEdited, this,
            [this, item](int oldWeight, int newWeight) { emit colorWeightEdited(indexOf(item), oldWeight, newWeight); });
    updateDeleteButtons();
    emit valueChanged();
    if (notify)
        emit onColorAdd(OV2::toVec4(item->color()));
    return item;
}

void OV_Widget_RandomColor::addColorButton(QColor color, bool notify, int weight, int)
{
    // With a full list there is no row to fill, and the colour and weight are dropped.
    if (OV_Widget_RandomColorItem* item = addColorButton(notify)) {
        item->setColor(color);
        item->setWeight(weight);
    }
}

// Removes one row and then tells listeners the position it had. Nothing happens at the minimum of
// 2 rows or for a row that is not in the list, such as one already removed and waiting for its
// deletion.
void OV_Widget_RandomColor::deleteColorButton(OV_Widget_RandomColorItem* item)
{
    if (int(m_rows.size()) <= kMinimumRows)
        return;
    if (!item)
        item = m_rows.back();
    const auto found = std::find(m_rows.begin(), m_rows.end(), item);
    if (found == m_rows.end())
        return;
    // Taken before erase, which invalidates the iterator. Removing the second of four rows sends
    // 1, and listeners that read rows() during the signal already see three.
    const size_t index = size_t(found - m_rows.begin());
    m_rowsLayout->removeWidget(item);
    m_rows.erase(found);
    // Later: the row may be the sender of the press that removes it.
    item->hide();
    item->deleteLater();
    updateDeleteButtons();
    if (int(m_rows.size()) < kMaximumRows)
        m_addColor->setEnabled(true);
    emit valueChanged();
    emit onColorRemove(index);
}

// Deletes the rows immediately, unlike deleteColorButton, so it must not be called from a signal
// of one of these rows: the sender would be destroyed while still emitting. Slider reports still
// queued for a row disappear with it. The list is left empty, below the minimum, until the caller
// adds rows again.
void OV_Widget_RandomColor::clearColors()
{
    for (OV_Widget_RandomColorItem* item : m_rows) {
        m_rowsLayout->removeWidget(item);
        delete item;
    }
    m_rows.clear();
}

// Runs after each single add or remove because crossing the minimum concerns all rows: the third
// row gives all three a remove button, and going back to two hides them again.
void OV_Widget_RandomColor::updateDeleteButtons()
{
    const bool show = int(m_rows.size()) > kMinimumRows;
    for (OV_Widget_RandomColorItem* item : m_rows)
        item->showDeleteButton(show);
}

// Returns m_rows.size(), one past the last valid index, for a row that is no longer in the list.
size_t OV_Widget_RandomColor::indexOf(const OV_Widget_RandomColorItem* item) const
{
    return size_t(std::find(m_rows.begin(), m_rows.end(), item) - m_rows.begin());
}

void OV_Widget_RandomColor::colorChanged()
{
    // sender() is set only while a signal is being delivered, so this slot finds its row that way
    // and does nothing when called directly.
    auto* item = qobject_cast<OV_Widget_RandomColorItem*>(sender());
    if (!item)
        return;
    emit onColorChanged(indexOf(item), OV2::toVec4(item->color()));
}

void OV_Widget_RandomColor::colorWeightChanged(int weight)
{
    auto* item = qobject_cast<OV_Widget_RandomColorItem*>(sender());
    if (!item)
        return;
    emit onColorWeightChanged(indexOf(item), weight);
}

void OV_Widget_RandomColor::hideOrShowColorSettings()
{
    m_titleBar->toggleSection(m_settingsToHide);
}

void OV_Widget_RandomColor::on_pb_addColor_released()
{
    // Forces the section open rather than toggling it, so that adding to a folded list shows the
    // rows and adding to an open one does not fold it.
    m_titleBar->setSectionOpen(m_settingsToHide, true);
}
