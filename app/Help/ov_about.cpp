/*
 * Builds the whole about box in its constructor and opens the links it offers. A titled frameless
 * panel holds a top row, with the logo on the left and the version, rating button and two link
 * buttons on the right, and three link lines at the bottom. The widgets and connections come
 * first, the version and link texts last. Clicks in the bottom lines carry the address written
 * into their text, while the two buttons pass on only which link is wanted.
 */
#include "app/Help/ov_about.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/rateyourexperiencebutton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the label without text; the constructor fills it in later. The parent owns it.
QLabel* makeBottomLine(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(15);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::RichText);
    // Only the program's own addresses appear here, from the settings.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // QLabel emits linkActivated only while it does not open external links itself, which is its
    // default. Turning on setOpenExternalLinks would bypass this handler.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { OV2::openWebLink(link); });
    return label;
}

// Looks texts up in the same translation context that tr() uses inside OV_About, since a free
// function has no tr() of its own. Where no translation is found, the text comes back unchanged.
QString linkTemplate(const char* text)
{
    return QCoreApplication::translate("OV_About", text);
}

} // namespace

OV_About::OV_About(QWidget* parent) : QDialog(parent)
{
    OV2::setFramelessFromTheStart(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("OV_About"));
    setWindowTitle(tr("Dialog"));
    // The box cannot grow, so longer texts or additional rows must fit into this size.
    setFixedSize(490, 400);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    // The panel is the textured one.
    setStyleSheet(OV2::framelessDialogStyle(QStringLiteral("OV_About"),
                                            QStringLiteral("QFrame#frame_content { border: 1px solid #111111;"
                                                           " border-radius: 6px; background-color: #3d3d3d;"
                                                           " border-image: url(:/icones/misc/texture2.png); }"),
                                            QStringLiteral("width: 66px; height: 18px;"))
                  + QStringLiteral("QFrame#verticalFrame, QFrame#frame_OV, QFrame#frame_right { border: none;"
                                   " border-image: none; background: transparent; }"
                                   "QLabel { color: white; border-image: none; background: transparent; }"));

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this);
    // Only the left margin changes; the other three are read first and written back as the panel
    // helper set them.
    QMargins margins = panel.outer->contentsMargins();
    margins.setLeft(9);
    panel.outer->setContentsMargins(margins);
    m_titleBar = panel.titleBar;

    auto* body = new QFrame(panel.panel);
    body->setObjectName(QStringLiteral("verticalFrame"));
    panel.layout->addWidget(body);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setObjectName(QStringLiteral("verticalLayout"));
    bodyLayout->setContentsMargins(20, 16, 20, 20);

    auto* top = new QFrame(body);
    top->setObjectName(QStringLiteral("frame_OV"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    topLayout->setSpacing(20);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new QLabel(top);
    logo->setObjectName(QStringLiteral("label_2"));
    logo->setFixedSize(120, 120);
    logo->setPixmap(QPixmap(QStringLiteral(":/icones/logo/logo_OVbrand_240x240.png")));
    // The picture fills the label's 120 x 120 square whatever its own size, so a larger image
    // stays sharp on dense screens.
    logo->setScaledContents(true);
    logo->setAlignment(Qt::AlignCenter);
    topLayout->addWidget(logo);
    auto* right = new QFrame(top);
    right->setObjectName(QStringLiteral("frame_right"));
    right->setMinimumHeight(130);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    rightLayout->setSpacing(9);
    rightLayout->setContentsMargins(0, 5, 0, 0);
    m_version = new QLabel(right);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setFixedHeight(30);
    m_version->setStyleSheet(QStringLiteral("font-family: Roboto-Bold; font-size: 15px; color: white; font-weight: bold;"));
    m_version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rightLayout->addWidget(m_version);
    // Takes up the spare height: the version stays at the top, the rating button and the link
    // buttons move to the bottom of the column.
    rightLayout->addStretch(1);
    auto* rate = new RateYourExperienceButton(right);
    rate->setColors(QColor(QStringLiteral("#343434")), QColor(QStringLiteral("#505050")));
    rate->setFixedWidth(150);
    rightLayout->addWidget(rate);
    // Created without a parent because addLayout() below hands it to rightLayout. The two buttons
    // belong to the right frame, not to this layout.
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(16);
    buttons->setContentsMargins(0, 0, 0, 10);
    auto* website = new QPushButton(tr("Visit the Website"), right);
    website->setObjectName(QStringLiteral("pb_website"));
    website->setFixedHeight(25);
    auto* contact = new QPushButton(tr("Contact the Support"), right);
    contact->setObjectName(QStringLiteral("pb_contact"));
    contact->setFixedHeight(25);
    buttons->addWidget(website);
    buttons->addWidget(contact);
    rightLayout->addLayout(buttons);
    // The stretch of 1 gives this column all the width that the fixed logo and the 20 pixel gap
    // leave over.
    topLayout->addWidget(right, 1);
    bodyLayout->addWidget(top);
    // Pushes the three link lines down to the lower edge of the body.
    bodyLayout->addStretch(1);

    QLabel* credit = makeBottomLine(body, "label_3");
    QLabel* legal = makeBottomLine(body, "label");
    QLabel* thanks = makeBottomLine(body, "label_4");
    bodyLayout->addWidget(credit);
    bodyLayout->addWidget(legal);
    bodyLayout->addWidget(thanks);

    // Connected by hand. The slot names also fit the pattern of QMetaObject::connectSlotsByName,
    // so calling that as well would connect each pair twice and open the page twice per click.
    connect(website, &QPushButton::clicked, this, &OV_About::on_pb_website_clicked);
    connect(contact, &QPushButton::clicked, this, &OV_About::on_pb_contact_clicked);

    OV2::finishFramelessDialog(this, true, m_titleBar, QStringLiteral("About ") + OV2::productName());
    m_version->setText(QStringLiteral("Version ") + OV2::versionString());

    // Here %1 is the address and %2 the visible words; each of the three lines below fills in its
    // own copy.
    const char* const link = "<a href=\"%1\" style=\"color: #ffb11b; text-decoration: underline;\">%2</a>";
    const QString product = OV2::productName();
    // Both values go in through one arg() call, which replaces the markers in a single pass. With
    // chained calls, a percent sign in an inserted address, as in "%20", could be taken for
    // another marker.
    credit->setText(linkTemplate("Developed by the %1 team - %2")
                        .arg(product, QString::fromLatin1(link).arg(OV2::webLinkAddress(OV2::WebLink::DeveloperPage),
                                                                    linkTemplate("who we are"))));
    legal->setText(linkTemplate("%1 - %2")
                       .arg(QStringLiteral("\u00a9 %1").arg(product),
                            QString::fromLatin1(link).arg(OV2::webLinkAddress(OV2::WebLink::LegalNotices),
                                                          linkTemplate("Legal notices"))));
    // The sentence and the words of its link are translated separately, so a translation can move
    // %1 to wherever its grammar wants the link.
    thanks->setText(linkTemplate("Thanks to everyone who supported the %1")
                        .arg(QString::fromLatin1(link).arg(OV2::webLinkAddress(OV2::WebLink::Crowdfunding),
                                                           linkTemplate("crowdfunding campaign"))));
}

OV_About::~OV_About() = default;

// Passes the link's identifier and leaves the address to the helper, unlike the bottom lines,
// whose addresses are fixed when the box is built.
void OV_About::on_pb_website_clicked() { OV2::openConfiguredWebLink(OV2::WebLink::Website); }

void OV_About::on_pb_contact_clicked() { OV2::openConfiguredWebLink(OV2::WebLink::SupportRequest); }
