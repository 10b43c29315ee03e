#include "app/Interface/ov_widgets/animationmodecontrols.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace OV2 {

const char* const kSpeedOrTempoButtonsStyle =
    "QPushButton#pb_modeTempo, QPushButton#pb_modeTime { background-color: #3d3d3d; color: #808080; "
    "border: 1px solid #111111; }\n"
    "QPushButton#pb_modeTempo:checked, QPushButton#pb_modeTime:checked { background-color: #ffb11b; color: #232323; }\n"
    "QPushButton#pb_modeTempo:disabled, QPushButton#pb_modeTime:disabled { background-color: #232323; }\n"
    "QPushButton#pb_modeTempo:checked:disabled, QPushButton#pb_modeTime:checked:disabled { background-color: #777777; }\n"
    "QPushButton#pb_modeTempo { border-top-left-radius: 3px; border-bottom-left-radius: 3px; }\n"
    "QPushButton#pb_modeTime { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }\n";

QIcon animationModeIcon(const char* stem)
{
    // A panel holds dozens of editors: each icon is read once.
    static QHash<QByteArray, QIcon> icons;
    const QByteArray key(stem);
    auto found = icons.find(key);
    if (found != icons.end())
        return *found;
    QIcon icon;
    icon.addFile(QStringLiteral(":/icones/lfos/%1_e6e6e6_38x18.png").arg(QLatin1String(stem)), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/icones/lfos/%1_232323_38x18.png").arg(QLatin1String(stem)), QSize(),
                 QIcon::Selected);
    icons.insert(key, icon);
    return icon;
}

QStyle* editorComboStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

QPushButton* makeSpeedOrTempoButton(QWidget* parent, const char* name, const char* iconStem, bool checked)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(20);
    button->setMaximumSize(21, 20);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icones/time-tempo/%1_off.png").arg(QLatin1String(iconStem)), QSize(), QIcon::Normal,
                 QIcon::Off);
    icon.addFile(QStringLiteral(":/icones/time-tempo/%1_on.png").arg(QLatin1String(iconStem)), QSize(), QIcon::Normal,
                 QIcon::On);
    icon.addFile(QStringLiteral(":/icones/time-tempo/%1_on.png").arg(QLatin1String(iconStem)), QSize(),
                 QIcon::Disabled, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(11, 11));
    button->setCheckable(true);
    button->setChecked(checked);
    button->setAutoExclusive(true);
    return button;
}

} // namespace OV2
