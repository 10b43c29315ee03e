/*
 * Shows the facts of one media in a small frameless dialog and holds the time fields that go with
 * it. fillFromMedia has factsOf gather the values by media type, and fill writes them into labels
 * the constructor made with placeholder texts. A set duration is what marks a video: fill shows or
 * hides the video-only widgets by it. The location label also serves as data, since the Open
 * button reads its path back from there.
 */
#include "app/Interface/ov_mediapanel/ov_mediainfo.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "src/media/gifmedia.h"
#include "src/media/imagemedia.h"
#include "src/media/videomedia.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The signal comes on the press, not the release, and for any mouse button. The base handler is
// not called, and accepting the event keeps it from going on to the parent.
void OV_ClickableTimeEdit::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked();
}

OV_DurationTimeEdit::OV_DurationTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setKeyboardTracking(false);
    setFocusPolicy(Qt::NoFocus);
    setDisplayFormat(QStringLiteral("hh:mm:ss"));
    setTime(QTime(0, 0));
}

void OV_DurationTimeEdit::setDurationMs(qint64 ms)
{
    // Stored before setTime, because textFromDateTime builds the text from this value and not from
    // the field's time.
    m_ms = std::max<qint64>(0, ms);
    // The field's own time is the duration within a day; the text shows the
    // whole duration, written again since an unchanged time leaves it.
    constexpr qint64 day = 24LL * 3600 * 1000;
    // For 90,000,000 ms, which is 25 hours, the remainder is 3,600,000: the field's time is
    // 01:00:00 while the text reads 25:00:00. A remainder below one day also fits an int.
    setTime(QTime(0, 0).addMSecs(int(m_ms % day)));
    lineEdit()->setText(textFromDateTime(dateTime()));
    updateGeometry();
}

// Milliseconds are cut off and not rounded: 3,723,999 ms gives 3723 seconds and so 01:02:03. Two
// digits are only the minimum, so 100 hours read 100:00:00, and a negative duration reads
// 00:00:00.
QString OV_DurationTimeEdit::durationText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The passed time is ignored, since it can't hold more than a day; the text comes from the stored
// duration.
QString OV_DurationTimeEdit::textFromDateTime(const QDateTime&) const
{
    return durationText(m_ms);
}

namespace {

// One row of the dialog: 20 pixels high, its items 12 apart.
QWidget* makeRow(QWidget* parent, const char* name)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(20);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

QLabel* addLabel(QWidget* row, const char* name, const QString& text)
{
    auto* label = new QLabel(text, row);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(20);
    row->layout()->addWidget(label);
    return label;
}

void addSpacer(QWidget* row, int width, bool expanding)
{
    // addSpacerItem belongs to the box layouts, not to QLayout. The cast holds for rows from
    // makeRow, which gives each one a QHBoxLayout; the layout owns the spacer.
    static_cast<QHBoxLayout*>(row->layout())
        ->addSpacerItem(new QSpacerItem(width, 20, expanding ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                                        QSizePolicy::Minimum));
}

} // namespace

OV_MediaInfo::OV_MediaInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OV_MediaInfo"));
    setWindowTitle(QStringLiteral("Form"));
    OV2::makeFramelessDialog(this, true);
    resize(295, 175);
    setMinimumWidth(284);
    setMaximumWidth(295);
    // The labels named here hold values and are white, while the captions keep the general grey. A
    // value label with a new name would turn grey unless it is added to the list.
    setStyleSheet(QStringLiteral(
        "QFrame#frame_content { border: 1px solid #232323; border-radius: 3px; background-color: #343434; }"
        "QPushButton { background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 rgba(30, 30, 30, 1),"
        " stop:1 rgba(51, 51, 51, 1)); border: 1px solid #111111; color: white; border-radius: 4px;"
        " font-size: 11px; }"
        "QPushButton:hover:!pressed { background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #B3901A,"
        " stop:1 #ffb11b); border-style: inset; color: #232323; }"
        "QPushButton:pressed { background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #ffb11b,"
        " stop:1 #B3901A); color: black; }"
        "QLabel { color: #cccccc; }"
        "QLabel#label_filename, QLabel#label_codecType, QLabel#label_fpsValue, QLabel#label_resolutionValue,"
        " QLabel#label_formatType, QLabel#label_locationPath, QLabel#label_durationValue { color: white; }"
        "QPushButton#pb_close { image: url(:/icones/WelcomingWindow/cross_32x32.png); padding: 2px; }"
        "QPushButton#pb_close:hover, QPushButton#pb_close:pressed {"
        " image: url(:/icones/WelcomingWindow/cross_32x32_hover.png); }"));

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("frame_content"));
    content->setFrameShape(QFrame::StyledPanel);
    content->setFrameShadow(QFrame::Raised);
    outer->addWidget(content);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 10, 12, 10);

    QWidget* row = makeRow(content, "widget_filenameClose");
    addLabel(row, "label_file", QStringLiteral("File"));
    m_fileName = addLabel(row, "label_filename", QStringLiteral("filename"));
    // The limit keeps a long name from pushing the close button out of the row.
    m_fileName->setMaximumWidth(180);
    addSpacer(row, 40, true);
    auto* close = new QPushButton(row);
    close->setObjectName(QStringLiteral("pb_close"));
    close->setFixedSize(20, 20);
    row->layout()->addWidget(close);
    rows->addWidget(row);

    // Every hour of a duration shows, past a day too.
    m_durationRow = makeRow(content, "widget_durationFps");
    addLabel(m_durationRow, "label_duration", QStringLiteral("Duration"));
    m_duration = addLabel(m_durationRow, "label_durationValue", QStringLiteral("00:00:00"));
    addSpacer(m_durationRow, 30, false);
    addLabel(m_durationRow, "label_fps", QStringLiteral("Framerate"));
    m_fps = addLabel(m_durationRow, "label_fpsValue", QStringLiteral("value"));
    addSpacer(m_durationRow, 20, true);
    rows->addWidget(m_durationRow);

    row = makeRow(content, "widget_formatCodec");
    addLabel(row, "label_format", QStringLiteral("Format"));
    m_format = addLabel(row, "label_formatType", QStringLiteral(".ext"));
    addSpacer(row, 50, false);
    m_codecTitle = addLabel(row, "label_codec", QStringLiteral("Codec"));
    m_codec = addLabel(row, "label_codecType", QStringLiteral("type"));
    addSpacer(row, 20, true);
    rows->addWidget(row);

    row = makeRow(content, "widget_resolution");
    addLabel(row, "label_resolution", QStringLiteral("Resolution"));
    m_resolution = addLabel(row, "label_resolutionValue", QStringLiteral("value"));
    addSpacer(row, 40, true);
    rows->addWidget(row);

    row = makeRow(content, "widget_location");
    addLabel(row, "label_location", QStringLiteral("Location"));
    m_location = addLabel(row, "label_locationPath", QStringLiteral("path"));
    m_location->setMaximumWidth(110);
    addSpacer(row, 40, true);
    auto* open = new QPushButton(QStringLiteral("Open"), row);
    open->setObjectName(QStringLiteral("pb_openLocation"));
    open->setMinimumWidth(50);
    row->layout()->addWidget(open);
    rows->addWidget(row);

    // Connects the two buttons by name: released() of pb_close goes to on_pb_close_released, and
    // pb_openLocation likewise. It has to run after the children exist, and renaming a button or
    // its slot alone would break the link.
    QMetaObject::connectSlotsByName(this);
}

// Only the video branch sets a duration. Codec entries missing from the map give a frame rate of 0
// and an empty codec. A media of none of the three types keeps just its name and size, with an
// empty path.
OV_MediaInfo::Facts OV_MediaInfo::factsOf(const OV2::Media& media)
{
    Facts facts;
    facts.name = media.displayName();
    facts.size = media.size();
    if (const auto* video = qobject_cast<const OV2::VideoMedia*>(&media)) {
        facts.filePath = video->filePath();
        facts.durationMs = video->durationMs();
        const QVariantMap codec = video->codecParameters();
        facts.framesPerSecond = codec.value(QStringLiteral("frame_rate")).toDouble();
        facts.codec = codec.value(QStringLiteral("codec")).toString();
    } else if (const auto* image = qobject_cast<const OV2::ImageMedia*>(&media)) {
        facts.filePath = QString::fromStdString(image->path());
    } else if (const auto* gif = qobject_cast<const OV2::GifMedia*>(&media)) {
        facts.filePath = gif->filePath();
    }
    return facts;
}

void OV_MediaInfo::fillFromMedia(const OV2::Media* media)
{
    // Without a media the dialog keeps what it showed before.
    if (media)
        fill(factsOf(*media));
}

void OV_MediaInfo::fill(const Facts& facts)
{
    const QFileInfo file(facts.filePath);
    // Tests whether a duration is present, not its value, so a video with a duration of 0 still
    // shows its video rows.
    const bool video = facts.durationMs.has_value();
    const bool hasFile = !facts.filePath.isEmpty();
    m_fileName->setText(facts.name);
    // The list's type is spelled out because a QWidget pointer and QLabel pointers together would
    // not let the compiler deduce one.
    for (QWidget* videoOnly : std::initializer_list<QWidget*>{m_durationRow, m_codecTitle, m_codec})
        videoOnly->setVisible(video);
    m_duration->setText(video ? OV_DurationTimeEdit::durationText(*facts.durationMs) : QString());
    // Six significant digits without trailing zeros: 25 reads "25" and 30000/1001 reads "29.97".
    m_fps->setText(video ? QString::number(facts.framesPerSecond, 'g', 6) : QString());
    m_codec->setText(video ? facts.codec : QString());
    // A video's format carries the dot, a picture's not; a media without a
    // file (a text, a stream) keeps nothing of the previous one's.
    m_format->setText(!hasFile ? QString() : video ? QLatin1Char('.') + file.suffix() : file.suffix());
    // The folder without the file name: "/clips/a.mov" gives "/clips".
    m_location->setText(hasFile ? file.path() : QString());
    // An invalid size has -1 on both sides, which the lower bound turns into "0x0".
    m_resolution->setText(QStringLiteral("%1x%2").arg(uint(std::max(0, facts.size.width())))
                              .arg(uint(std::max(0, facts.size.height()))));
}

void OV_MediaInfo::on_pb_close_released()
{
    hide();
}

void OV_MediaInfo::on_pb_openLocation_released()
{
    // The label must hold the full folder path for this to work; its maximum width limits what is
    // seen, not the text. A shortened text set there would open another place or none.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_location->text()));
}
