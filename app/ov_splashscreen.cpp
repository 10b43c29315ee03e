#include "app/ov_splashscreen.h"

#include "app/Help/ov_orvane.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

// The picture lives in a static library: register its resource explicitly,
// or the linker may drop it.
static void initSplashResources()
{
    Q_INIT_RESOURCE(ov_splashscreen);
}

namespace {
const char* const pictureResource = ":/loadingScreen/splashscreen_ov.png";

// A label that fits its picture to its size as it paints, on the thread
// that paints. QLabel's own fit scales a picture this big (1600 x 960, twice
// the frame) with Qt's smooth image scale, which splits the work over the
// global thread pool: a thread per core is started for one picture drawn
// once, and each idles on for half a minute with a heap arena of its own.
// The painter's smooth scale at this 2:1 gives each pixel the mean of the
// four it covers, as that scale does.
class FittedPictureLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QPixmap picture = pixmap(Qt::ReturnByValue);
        if (picture.isNull() || !hasScaledContents()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(contentsRect(), picture);
    }
};

QPalette whiteOnBlack()
{
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                         QPalette::PlaceholderText})
            palette.setColor(group, role, Qt::white);
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(group, role, Qt::black);
    }
    return palette;
}
} // namespace

struct OV_SplashScreen::Ui
{
    QLabel* picture = nullptr;
    QLabel* version = nullptr;
    QLabel* legal = nullptr;

    void setupUi(QFrame* frame)
    {
        frame->setObjectName(QStringLiteral("OV_SplashScreen"));
        frame->setWindowModality(Qt::NonModal);
        frame->setFixedSize(800, 480);
        frame->setWindowOpacity(0.0);
        frame->setAutoFillBackground(true);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);

        // Created bottom to top: picture, version line, legal notice.
        picture = new FittedPictureLabel(frame);
        picture->setObjectName(QStringLiteral("label"));
        picture->setGeometry(0, 0, 800, 480);
        picture->setMinimumSize(800, 480);
        picture->setMaximumSize(800, 480);
        picture->setStyleSheet(QString());
        picture->setScaledContents(true);

        const QPalette palette = whiteOnBlack();

        version = new QLabel(frame);
        version->setObjectName(QStringLiteral("label_version"));
        version->setGeometry(73, 299, 351, 20);
        version->setPalette(palette);
        QFont bold = version->font();
        bold.setBold(true);
        bold.setWeight(75);
        version->setFont(bold);
        version->setStyleSheet(QStringLiteral("font-size : 12px;\nfont: bold;\ncolor: #ffffff;"));
        version->setTextInteractionFlags(Qt::NoTextInteraction);

        legal = new QLabel(frame);
        legal->setObjectName(QStringLiteral("label_legal"));
        legal->setGeometry(73, 318, 521, 21);
        legal->setPalette(palette);
        legal->setStyleSheet(QStringLiteral("font-size : 11px; color: rgb(255, 255, 255);"));
        legal->setTextInteractionFlags(Qt::NoTextInteraction);
    }
};

OV_SplashScreen::OV_SplashScreen(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags()), m_ui(new Ui)
{
    initSplashResources();
    m_ui->setupUi(this);

    const int points = labelPointSize(devicePixelRatioF());
    setStyleSheet(QStringLiteral("QFrame#OV_SplashScreen { background-color: transparent; }\n"
                                 "QLabel { font-family: \"Roboto Light\"; font-size: %1pt; color: white; }")
                      .arg(points));

    m_ui->version->setStyleSheet(QStringLiteral("font-size : 12px; font: bold; color: #ffb11b;"));
    m_ui->version->setText(versionText());
    m_ui->legal->setText(QStringLiteral("Copyright \u00A9 Norvik. All rights reserved."));
    // Read as an image: a pixmap read by its file name would stay in the
    // pixmap cache for the whole run, long after the splash screen went.
    m_ui->picture->setPixmap(QPixmap::fromImage(QImage(QString::fromLatin1(pictureResource))));
}

OV_SplashScreen::~OV_SplashScreen()
{
    delete m_ui;
}

int OV_SplashScreen::labelPointSize(qreal devicePixelRatio)
{
    return int(std::floor(devicePixelRatio)) < 2 ? 12 : 18;
}

QString OV_SplashScreen::versionText()
{
    return OV2::productName() + QStringLiteral(", version ") + OV2::versionString();
}

QLabel* OV_SplashScreen::pictureLabel() const { return m_ui->picture; }
QLabel* OV_SplashScreen::versionLabel() const { return m_ui->version; }
QLabel* OV_SplashScreen::legalLabel() const { return m_ui->legal; }
