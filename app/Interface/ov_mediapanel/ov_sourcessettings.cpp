/*
 * Builds the settings panel of one media source and keeps its widgets and the source in step, both
 * ways. A change by the user goes from a widget's signal to a slot, which calls a setter of
 * m_source; settings that count as an edit go through m_edits, while transport commands go
 * straight to the source. Changes made elsewhere return through the source's signals, wired in
 * connectSource, and are shown without being sent out again. The constructor has to build the
 * widgets before it connects and fills them. m_source turns null when the source goes away, so
 * slots test it before use.
 */
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"

#include "app/Help/ov_texteditdialog.h"
#include "app/globalaccessors.h"
#include "app/Interface/ov_mediapanel/ov_mediainfo.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/sourcesettingsedit.h"
#include "app/assets.h"
#include "app/Sources/ov_shaderISF/shadersourceparameters.h"
#include "app/media/sourcekind.h"
#include "app/usbwatcher.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/sequences/netsynchronizer.h"
#include "src/media/cameradevices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace OV2;

namespace {

// The beat durations the list offers, each twice the one before.
constexpr int beatChoices[] = {1, 2, 4, 8, 16, 32, 64};

// The default lister behind the stream list. A kind other than Camera gets an empty list, so
// fillStreamList then offers "(no stream)" and, if one is stored, the source's own stream.
QStringList systemStreams(int kind)
{
    QStringList names;
    // Spout, NDI and DeckLink have no receiver on this system.
    if (SourceKind(kind) == SourceKind::Camera)
        for (const CameraDevice& d : cameraDevices())
            names << d.deviceName;
    return names;
}

// Holds the one lister that the panels share. It is a function-local static, so it is created at
// first use and does not depend on the order in which global objects are initialised.
OV_SourcesSettings::StreamLister& streamLister()
{
    static OV_SourcesSettings::StreamLister lister = systemStreams;
    return lister;
}

// Turns milliseconds into the clock time the time fields show: 90500 becomes 00:01:30.500.
// Negative input counts as 0. QTime wraps at midnight, so a length keeps its value only below 24
// hours, which is 86400000 ms.
QTime timeOfMs(qint64 ms)
{
    return QTime(0, 0).addMSecs(int(std::max<qint64>(0, ms)));
}

// The inverse of timeOfMs: 00:01:30.500 gives 90500. An invalid time gives 0, so callers never
// pass a meaningless number on to the source.
int msOfTime(const QTime& time)
{
    return time.isValid() ? QTime(0, 0).msecsTo(time) : 0;
}

// Wraps a layout in a named widget that can be shown or hidden as a unit. Installing the layout
// also makes its widgets children of the section, although they were created with the panel's
// content as parent; visibleSections relies on that. The name is what visibleSections reports.
QWidget* section(QWidget* parent, const char* name, QLayout* layout)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setLayout(layout);
    layout->setContentsMargins(6, 3, 6, 3);
    return w;
}

// Gives a button that stays down when clicked. Nothing here makes it exclusive: the playback,
// direction and alignment buttons get that from a QButtonGroup, the loop and duration buttons from
// the code that checks them.
QPushButton* toggle(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    return b;
}

// The returned layout has no owner yet. The caller has to hand it to section() or to addLayout(),
// which take it over and give its widgets their final parent.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return layout;
}

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// The panel's dark look: light grey labels, dark gradient buttons with the
// accent on the chosen one of a pair and under the pointer, dark fields.
const QString& panelStyleSheet()
{
    // Built once and shared by the panels. The selectors #sourcesSettings and
    // QWidget#settingsContent match object names set in the constructor and in build(), so a name
    // changed there has to change here too, or the background is lost.
    static const QString sheet = QStringLiteral(
        "#sourcesSettings { background-color: #343434; border: 1px solid #111111; }"
        "QScrollArea, QWidget#settingsContent { background-color: transparent; }"
        "QLabel, QCheckBox { color: #cccccc; }"
        "QCheckBox { spacing: 8px; }"
        "QCheckBox::indicator { width: 14px; height: 14px; }"
        "QCheckBox::indicator:unchecked { image: url(:/icones/checkbox/checkbox_off_32x32.png); }"
        "QCheckBox::indicator:checked { image: url(:/icones/checkbox/checkbox_on_32x32.png); }"
        "QPushButton { background: qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1),"
        " stop:1 rgba(51, 51, 51, 1)); border: 1px solid #111111; color: white; border-radius: 4px;"
        " font-size: 11px; padding: 2px 5px; min-width: 0px; }"
        "QPushButton:disabled { color: #80FFFFFF; }"
        "QPushButton:hover:!pressed { background: qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0,"
        " stop:0 #b3901a stop:1 #ffb11b); color: #232323; }"
        "QPushButton:pressed, QPushButton:checked { background: #ffb11b; color: #232323; }"
        "QLineEdit { background: #282828; border: 1px solid #111111; border-radius: 2px; color: #d9d9d9; }"
        "QAbstractSpinBox, QTimeEdit { color: white; background: #282828; border: 1px solid #111111;"
        " border-radius: 2px; font-size: 11px; }"
        "QAbstractSpinBox:disabled, QTimeEdit:disabled, QCheckBox:disabled { color: #80FFFFFF; }"
        "QComboBox { border: 1px solid #111111; border-radius: 4px; background: qlineargradient(spread:pad,"
        " x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1)); color: white;"
        " padding: 0px 5px 0px 5px; }"
        "QComboBox:disabled { background-color: #303030; color: #80e6e6e6; }"
        "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 17px;"
        " background-color: transparent; border: none; border-left: 1px solid #111111; }"
        "QComboBox::down-arrow { image: url(:/icones/arrows/down.png); height: 5px; }"
        "QComboBox QAbstractItemView { border: none; selection-background-color: #ffb11b;"
        " selection-color: #232323; background-color: #3d3d3d; color: #e6e6e6; outline: 0px; }"
        "QScrollBar { border: none; width: 6px; background-color: #1d1d1d; }"
        "QScrollBar::handle { background: #555555; border-radius: 3px; margin: 3px 0px 3px 0px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { border: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    return sheet;
}

// The font list, which tells when its popup opens and closes.
class FontList : public QFontComboBox
{
public:
    using QFontComboBox::QFontComboBox;
    // Either hook may stay empty; both are tested before the call. build() sets them to open an
    // edit step and to take back a family that was only looked at.
    std::function<void()> opened;
    std::function<void()> closed;
    void showPopup() override
    {
        if (opened)
            opened();
        // The popup opens after the hook has run, so the edit step has begun before the first
        // highlighted family reaches the source.
        QFontComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The popup closes first and the hook runs after it. The choice is still to come at this
        // point, which is why the hook in build() postpones its check.
        QFontComboBox::hidePopup();
        if (closed)
            closed();
    }
};

} // namespace

// Makes a panel as a child of the main window, so Qt deletes it with that window. Both fields of
// the result point to the same object.
OV_Source::SettingsPanel OV_SourcesSettings::makeFloating(OV_Source& source)
{
    auto* panel = new OV_SourcesSettings(&source, OV2::mainWindowWidget());
    return OV_Source::SettingsPanel{panel, panel};
}

// Replaces the lister for the panels that exist as well as for later ones; they ask it at their
// next fill. An empty function brings systemStreams back, so the stored lister can be called
// without a test.
void OV_SourcesSettings::setStreamLister(StreamLister lister)
{
    streamLister() = lister ? std::move(lister) : StreamLister(systemStreams);
}

// This text is also the key by which an entry of the beat list is found again. The entries and the
// lookups both have to be made with it, or findText would miss them.
QString OV_SourcesSettings::beatsText(const Beats& beats)
{
    return beats.toString();
}

// Rounds to one decimal for display only: 0.5 reads "x0.5" and 4.99 reads "x5.0", while the slider
// and the source keep the finer value.
QString OV_SourcesSettings::speedText(double speed)
{
    return QStringLiteral("x") + QString::number(speed, 'f', 1);
}

QString OV_SourcesSettings::shaderLearnName() const
{
    return m_source ? m_source->learnName() : QString();
}

void OV_SourcesSettings::showMediaInfo()
{
    if (!m_source)
        return;
    m_source->readMedia([this](const OV2::Media& media) { m_mediaInfo->fillFromMedia(&media); });
    m_mediaInfo->show();
}

// Order matters here: the style and the widgets come first, then the source's connections and
// values, then the sequence list and the network state, since those steps write into widgets that
// build() creates. Without a source the panel is still built, but stays unconnected and unfilled.
// The kind is read once and kept in m_kind, so it can be asked for after the source is gone.
OV_SourcesSettings::OV_SourcesSettings(OV_Source* source, QWidget* parent)
    : AutoHideWidget(parent), m_source(source), m_kind(source ? int(source->kind()) : 8),
      m_textDialog(std::make_unique<OV_TextEditDialog>()), m_edits(std::make_unique<SourceSettingsEdit>(source))
{
    setObjectName(QStringLiteral("sourcesSettings"));
    // With a parent the panel is an ordinary child widget inside it; without one it becomes a tool
    // window of its own.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::NoDropShadowWindowHint
                   | (parent ? Qt::Widget : Qt::Tool));
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumPanelHeight);
    // The style sheet paints the panel's background and border only when
    // asked to: a widget class of its own gets no styled background by
    // itself, and the panel would show what lies under it.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(panelStyleSheet());
    build();
    // An explicit hide keeps the panel closed when its parent is shown: Qt shows children along
    // with their parent unless they were hidden by hand.
    hide();
    connect(m_textDialog.get(), &OV_TextEditDialog::applyTextRequest, this, &OV_SourcesSettings::on_applyTextRequest);
    if (m_source) {
        connectSource();
        fillFromSource();
    }
    // The manager is optional, and instance() is asked for only after exists() has said yes. The
    // same holds for the network synchronizer below.
    if (OV2::SequenceManager::exists())
        connect(OV2::SequenceManager::instance(), &OV2::SequenceManager::sequencesListChanged, this,
                &OV_SourcesSettings::onSequencesListChanged);
    // Called once by hand, because the signal tells only of later changes. Besides filling the
    // list it starts listening for renamed sequences.
    onSequencesListChanged();
    // While computers play in step, the show's leader rewinds.
    if (OV2::NetSynchronizer::exists()) {
        onNetSynchronizationToggled(OV2::NetSynchronizer::instance()->isEnabled());
        connect(OV2::NetSynchronizer::instance(), &OV2::NetSynchronizer::synchronizationToggled, this,
                &OV_SourcesSettings::onNetSynchronizationToggled);
    }
}

// Defined here because the unique_ptr members need the complete types of the text dialog and of
// the edit helper when they are destroyed; the includes above supply them.
OV_SourcesSettings::~OV_SourcesSettings() = default;

// Listeners hear of the closing before the base class handles the event, so the signal reaches
// them ahead of whatever the base class does with it.
void OV_SourcesSettings::closeEvent(QCloseEvent* event)
{
    emit aboutToClose();
    AutoHideWidget::closeEvent(event);
}

// Creates the widgets, groups them into sections and wires their signals; it sets no values of the
// source, which fillFromSource does later. It runs once, from the constructor. Defaults are set
// before the matching connect where a slot would otherwise take them for a change by the user.
void OV_SourcesSettings::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea_settings"));
    // The content takes the width of the viewport, so with the horizontal bar off only its height
    // can outgrow the panel and be scrolled.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_content = new QWidget(m_scroll);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_scroll->setWidget(m_content);
    // The scroll area makes its widget paint the palette's window colour,
    // which is light: the panel's own dark background shows through instead.
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setAutoFillBackground(false);
    QWidget* c = m_content;

    // Playlist name.
    m_playlistNameEdit = new QLineEdit(c);
    m_playlistNameEdit->setObjectName(QStringLiteral("lineEdit_playlistName_settings"));
    m_playlistName = section(c, "widget_playlistName", row({label(c, QStringLiteral("Name")), m_playlistNameEdit}));
    // editingFinished comes on Return and also when the field loses focus, so updateName has to
    // cope with a name that did not change.
    connect(m_playlistNameEdit, &QLineEdit::editingFinished, this, &OV_SourcesSettings::updateName);

    // Playback mode.
    m_pbNormal = toggle(c, "pb_playbackNormal", QStringLiteral("Normal"));
    m_pbRestart = toggle(c, "pb_playbackRestart", QStringLiteral("Restart"));
    m_pbSkip = toggle(c, "pb_playbackSkip", QStringLiteral("Skip"));
    // An exclusive group: checking one button unchecks the one before. Both send toggled, one with
    // true and one with false, so the three slots react to true alone and a click counts once.
    auto* modes = new QButtonGroup(this);
    for (QPushButton* b : {m_pbNormal, m_pbRestart, m_pbSkip})
        modes->addButton(b);
    m_cbRestartWithSequence = new QCheckBox(QStringLiteral("Restart with sequence"), c);
    m_cbRestartWithSequence->setObjectName(QStringLiteral("cb_restartWithSequence"));
    m_pbInfoPlaybacks = new QPushButton(QStringLiteral("i"), c);
    m_pbInfoPlaybacks->setObjectName(QStringLiteral("pb_infoPlaybacks"));
    m_pbInfoPlaybacks->setFixedSize(20, 20);
    m_pbInfoPlaybacks->setFocusPolicy(Qt::NoFocus);
    m_pbInfoPlaybacks->setToolTip(
        QStringLiteral("Normal: the media goes on where it was when it is shown again.\n"
                       "Restart: the media starts from its beginning each time it is shown.\n"
                       "Skip: a playlist goes on with its next media each time it is shown."));
    // Entries carry the sequence's id as item data, and the slot reads that id and not the row, so
    // the order of the list is free to change.
    m_restartSequence = new QComboBox(c);
    m_restartSequence->setObjectName(QStringLiteral("cmbbox_restartWithSeq"));
    m_restartSequence->setToolTip(QStringLiteral("The sequence whose start restarts the media"));
    auto* modeLayout = new QVBoxLayout;
    modeLayout->addLayout(
        row({label(c, QStringLiteral("Playback")), m_pbNormal, m_pbRestart, m_pbSkip, m_pbInfoPlaybacks}));
    modeLayout->addLayout(row({m_cbRestartWithSequence, m_restartSequence}));
    m_settingsSource = section(c, "widget_settingsSource", modeLayout);
    connect(m_pbNormal, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_playbackNormal_toggled);
    connect(m_pbRestart, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_playbackRestart_toggled);
    connect(m_pbSkip, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_playbackSkip_toggled);
    connect(m_cbRestartWithSequence, &QCheckBox::stateChanged, this,
            &OV_SourcesSettings::on_cb_restartWithSequence_stateChanged);
    connect(m_restartSequence, QOverload<int>::of(&QComboBox::activated), this,
            &OV_SourcesSettings::onRestartWithSeqComboBoxActivated);
    connect(m_pbInfoPlaybacks, &QPushButton::clicked, this, &OV_SourcesSettings::on_pb_infoPlaybacks_clicked);

    // Headers.
    m_mediaName = new QLabel(c);
    m_mediaName->setObjectName(QStringLiteral("label_mediaName"));
    m_pbInfoPrecision = new QPushButton(QStringLiteral("i"), c);
    m_pbInfoPrecision->setObjectName(QStringLiteral("pb_infoPrecision"));
    m_pbInfoPrecision->setFixedSize(20, 20);
    m_pbInfoPrecision->setFocusPolicy(Qt::NoFocus);
    m_headerMedia = section(c, "header_videoGifImage", row({m_mediaName, m_pbInfoPrecision}));
    m_pbInfoPrecision->hide();
    m_mediaInfo = new OV_MediaInfo(this);
    connect(m_pbInfoPrecision, &QPushButton::clicked, this, &OV_SourcesSettings::on_pb_infoPrecision_clicked);
    m_pbRelocate = new QPushButton(QStringLiteral("Relocate"), c);
    m_pbRelocate->setObjectName(QStringLiteral("pb_relocate"));
    m_headerMissing = section(c, "header_missingMedia",
                              row({label(c, QStringLiteral("Media missing")), m_pbRelocate}));
    connect(m_pbRelocate, &QPushButton::released, this, &OV_SourcesSettings::on_pb_relocate_released);

    // Transport and cues.
    m_progress = new QSlider(Qt::Horizontal, c);
    m_progress->setObjectName(QStringLiteral("slider_mediaProgess"));
    // The slider holds the playback position in ten-thousandths: a position of 0.25 stands at
    // 2500. The position slot multiplies by 10000 and the release slot by 0.0001, so a new range
    // means changing both.
    m_progress->setRange(0, 10000);
    m_pbRewind = new QPushButton(QStringLiteral("Rewind"), c);
    m_pbRewind->setObjectName(QStringLiteral("pb_rewind"));
    m_pbPause = toggle(c, "pb_pause", QStringLiteral("Pause"));
    m_pbPlayForward = toggle(c, "pb_playForward", QStringLiteral("Play"));
    // The group unchecks one direction when the other is checked. It also keeps a click on the
    // checked button from unchecking it, so one of the two stays lit once either is.
    auto* directions = new QButtonGroup(this);
    directions->addButton(m_pbPause);
    directions->addButton(m_pbPlayForward);
    m_startCue = new QTimeEdit(c);
    m_startCue->setObjectName(QStringLiteral("time_startCue"));
    m_endCue = new QTimeEdit(c);
    m_endCue->setObjectName(QStringLiteral("time_endCue"));
    for (QTimeEdit* t : {m_startCue, m_endCue}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
        t->setWrapping(false);
    }
    auto* video = new QVBoxLayout;
    video->addWidget(m_progress);
    video->addLayout(row({m_pbRewind, m_pbPause, m_pbPlayForward}));
    video->addLayout(row({label(c, QStringLiteral("Start")), m_startCue, label(c, QStringLiteral("End")), m_endCue}));
    m_videoProperties = section(c, "widget_videoProperties", video);
    connect(m_progress, &QSlider::sliderPressed, this, &OV_SourcesSettings::on_slider_mediaProgess_sliderPressed);
    connect(m_progress, &QSlider::valueChanged, this, &OV_SourcesSettings::on_slider_mediaProgess_valueChanged);
    connect(m_progress, &QSlider::sliderReleased, this, &OV_SourcesSettings::on_slider_mediaProgess_sliderReleased);
    connect(m_pbRewind, &QPushButton::clicked, this, &OV_SourcesSettings::on_pb_rewind_clicked);
    connect(m_pbPause, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_pause_toggled);
    connect(m_pbPlayForward, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_playForward_toggled);
    // Each cue bounds the other, so the start never passes the end.
    // A cue typed or stepped is one step, until the field is left.
    connect(m_startCue, &QTimeEdit::userTimeChanged, this, &OV_SourcesSettings::on_time_startCue_userTimeChanged);
    connect(m_endCue, &QTimeEdit::userTimeChanged, this, &OV_SourcesSettings::on_time_endCue_userTimeChanged);
    for (QTimeEdit* t : {m_startCue, m_endCue})
        connect(t, &QTimeEdit::editingFinished, this, [this] { m_edits->end(); });

    // Speed.
    m_speedSlider = new QSlider(Qt::Horizontal, c);
    m_speedSlider->setObjectName(QStringLiteral("slider_mediaSpeed"));
    // The slider counts hundredths of the normal speed: 1 is 0.01 times, 100 is normal and 499 is
    // 4.99 times. The range leaves out 0, so this control cannot stop the media.
    m_speedSlider->setRange(1, 499);
    // Set before valueChanged is connected, so the default is not written to the source as if the
    // user had moved the slider.
    m_speedSlider->setValue(100);
    m_speedLabel = new QLabel(speedText(1.0), c);
    m_speedLabel->setObjectName(QStringLiteral("label_speedCoef"));
    m_speed = section(c, "widget_speed", row({label(c, QStringLiteral("Speed")), m_speedSlider, m_speedLabel}));
    connect(m_speedSlider, &QSlider::valueChanged, this, &OV_SourcesSettings::on_slider_mediaSpeed_valueChanged);

    // Loop.
    m_pbLoop = toggle(c, "pb_loop", QStringLiteral("Loop"));
    m_pbStopEnd = toggle(c, "pb_stopEnd", QStringLiteral("Stop"));
    m_pbPauseEnd = toggle(c, "pb_pauseEnd", QStringLiteral("Pause"));
    m_pbFollowNext = toggle(c, "pb_followNext", QStringLiteral("Next"));
    m_loop = section(c, "widget_loop",
                     row({label(c, QStringLiteral("At the end")), m_pbLoop, m_pbStopEnd, m_pbPauseEnd, m_pbFollowNext}));
    connect(m_pbLoop, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_loop_toggled);
    connect(m_pbStopEnd, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_stopEnd_toggled);
    connect(m_pbPauseEnd, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_pauseEnd_toggled);
    connect(m_pbFollowNext, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_followNext_toggled);

    // Volume and decoding.
    m_volumeSlider = new QSlider(Qt::Horizontal, c);
    m_volumeSlider->setObjectName(QStringLiteral("slider_volumeMedia"));
    // The slider counts percent: 100 is a volume of 1.0 and the top end, 200, is 2.0.
    m_volumeSlider->setRange(0, 200);
    m_volumeSlider->setValue(100);
    m_volume = section(c, "widget_volume", row({label(c, QStringLiteral("Volume")), m_volumeSlider}));
    connect(m_volumeSlider, &QSlider::valueChanged, this, &OV_SourcesSettings::on_slider_volumeMedia_valueChanged);
    // A drag is one step, recorded at the release.
    for (QSlider* slider : {m_speedSlider, m_volumeSlider}) {
        connect(slider, &QSlider::sliderPressed, this, [this] { m_edits->begin(); });
        connect(slider, &QSlider::sliderReleased, this, [this] { m_edits->end(); });
    }
    m_cbHwAccel = new QCheckBox(QStringLiteral("Hardware decoding"), c);
    m_cbHwAccel->setObjectName(QStringLiteral("cb_videoHWAccel"));
    m_pbInfoHwAccel = new QPushButton(QStringLiteral("i"), c);
    m_pbInfoHwAccel->setObjectName(QStringLiteral("pb_info_videoHWAccel"));
    m_pbInfoHwAccel->setFixedSize(20, 20);
    m_pbInfoHwAccel->setFocusPolicy(Qt::NoFocus);
    m_pbInfoHwAccel->setToolTip(QStringLiteral("Decodes the video on the graphics card where it can.\n"
                                               "Turn it off when the video shows wrong colours or stutters."));
    m_hwAccel = section(c, "widget_videoHWAccel", row({m_cbHwAccel, m_pbInfoHwAccel}));
    connect(m_cbHwAccel, &QCheckBox::toggled, this, &OV_SourcesSettings::on_cb_videoHWAccel_toggled);
    connect(m_pbInfoHwAccel, &QPushButton::clicked, this, &OV_SourcesSettings::on_pb_info_videoHWAccel_clicked);

    // Duration of a timed media.
    m_pbTimeDuration = toggle(c, "pb_timeDuration", QStringLiteral("Time"));
    m_pbBeatDuration = toggle(c, "pb_beatDuration", QStringLiteral("Beats"));
    m_durationEdit = new QTimeEdit(c);
    m_durationEdit->setObjectName(QStringLiteral("timeEdit_duration"));
    m_durationEdit->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
    m_beatDuration = new QComboBox(c);
    m_beatDuration->setObjectName(QStringLiteral("cb_beatDuration"));
    // The rows follow beatChoices, and onCbBeatDurationActivated turns a row back into beats by
    // indexing that array. An entry added or sorted in only one of the two places would set the
    // wrong duration.
    for (int n : beatChoices)
        m_beatDuration->addItem(beatsText(Beats{n, 1}));
    m_duration = section(c, "widget_duration",
                         row({label(c, QStringLiteral("Duration")), m_pbTimeDuration, m_pbBeatDuration, m_durationEdit,
                              m_beatDuration}));
    // clicked, unlike toggled, comes only from the user, so setDurationControls can check these
    // buttons without changing the source's mode.
    connect(m_pbBeatDuration, &QPushButton::clicked, this, &OV_SourcesSettings::onPbBeatDurationClicked);
    connect(m_pbTimeDuration, &QPushButton::clicked, this, &OV_SourcesSettings::onPbTimeDurationClicked);
    connect(m_beatDuration, QOverload<int>::of(&QComboBox::activated), this,
            &OV_SourcesSettings::onCbBeatDurationActivated);
    connect(m_durationEdit, &QTimeEdit::userTimeChanged, this, &OV_SourcesSettings::on_timeEdit_duration_userTimeChanged);
    connect(m_durationEdit, &QTimeEdit::editingFinished, this, [this] { m_edits->end(); });

    // Streams.
    m_stream = new QComboBox(c);
    m_stream->setObjectName(QStringLiteral("cb_stream"));
    m_headerStreams = section(c, "header_streams", row({label(c, QStringLiteral("Stream")), m_stream}));
    connect(m_stream, QOverload<int>::of(&QComboBox::activated), this, &OV_SourcesSettings::on_cb_stream_activated);
    // A press opens the list: the streams are looked for first.
    m_stream->installEventFilter(this);
    m_streamResolutionBox = new QComboBox(c);
    m_streamResolutionBox->setObjectName(QStringLiteral("cb_streamResolution"));
    // The size travels as item data. onStreamResolutionChanged reads it back from there, and
    // setResolutionControls looks it up by value, so the shown text may change freely.
    for (const QSize& s : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)})
        m_streamResolutionBox->addItem(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()), s);
    m_streamResolution = section(c, "widget_streamResolution",
                                 row({label(c, QStringLiteral("Resolution")), m_streamResolutionBox}));
    connect(m_streamResolutionBox, QOverload<int>::of(&QComboBox::activated), this,
            &OV_SourcesSettings::onStreamResolutionChanged);

    // Shader and text.
    m_shaderName = new QLabel(c);
    m_shaderName->setObjectName(QStringLiteral("label_shaderName"));
    {
        auto* shaderLayout = new QVBoxLayout;
        shaderLayout->addLayout(row({label(c, QStringLiteral("Shader")), m_shaderName}));
        // The parameter rows need the source's controller, so they exist only for a shader source.
        // For other kinds m_shaderParameters stays unset, and the code that uses it tests it
        // first.
        if (m_source && m_source->kind() == SourceKind::Shader) {
            m_shaderParameters = new OV2::ShaderSourceParameters(m_source->controller(), c);
            m_shaderParameters->setFixedHeight(shaderRowsHeight);
            shaderLayout->addWidget(m_shaderParameters);
        }
        m_headerShader = section(c, "header_shader", shaderLayout);
    }
    m_headerText = section(c, "header_text", row({label(c, QStringLiteral("Text"))}));
    m_pbEditText = new QPushButton(QStringLiteral("Edit text..."), c);
    m_pbEditText->setObjectName(QStringLiteral("pb_editText"));
    // Kept in a local of its own type because the two hooks are set further down, and m_fonts
    // cannot name a class that exists only in this file's unnamed namespace.
    auto* fonts = new FontList(c);
    m_fonts = fonts;
    m_fonts->setObjectName(QStringLiteral("cb_fonts"));
    m_fontSize = new QSpinBox(c);
    m_fontSize->setObjectName(QStringLiteral("sb_fontSize"));
    m_fontSize->setRange(1, 999);
    m_pbAlignLeft = toggle(c, "pb_alignLeft", QStringLiteral("Left"));
    m_pbAlignCenter = toggle(c, "pb_alignCenter", QStringLiteral("Centre"));
    m_pbAlignRight = toggle(c, "pb_alignRight", QStringLiteral("Right"));
    auto* alignments = new QButtonGroup(this);
    for (QPushButton* b : {m_pbAlignLeft, m_pbAlignCenter, m_pbAlignRight})
        alignments->addButton(b);
    auto* text = new QVBoxLayout;
    text->addWidget(m_pbEditText);
    text->addLayout(row({m_fonts, m_fontSize}));
    text->addLayout(row({m_pbAlignLeft, m_pbAlignCenter, m_pbAlignRight}));
    m_textProperties = section(c, "widget_textProperties", text);
    connect(m_pbEditText, &QPushButton::released, this, &OV_SourcesSettings::on_pb_editText_released);
    // A family takes effect as soon as it is highlighted; closing the list
    // without choosing brings the one from before back.
    connect(m_fonts, &QComboBox::textHighlighted, this, &OV_SourcesSettings::on_cb_fonts_textHighlighted);
    // From the list's opening to the choice: one step.
    connect(m_fonts, &QComboBox::textActivated, this, &OV_SourcesSettings::on_cb_fonts_textActivated);
    // Opening the list starts a new try: nothing is chosen yet, and the edit step begun here is
    // closed by on_cb_fonts_textActivated or dropped by the check after closing.
    fonts->opened = [this] {
        m_fontChosen = false;
        m_edits->begin();
    };
    // The choice, when there is one, comes right after the popup closes.
    fonts->closed = [this] {
        // A zero timer runs once control is back in the event loop, after
        // on_cb_fonts_textActivated has had its turn to set m_fontChosen. The panel is the timer's
        // context, so the call is dropped if the panel is deleted meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (m_fontChosen || !m_source)
                return;
            // Undoes the preview in both places: the source gets its earlier family back and so
            // does the list. Cancelling then leaves no edit step for a list that was merely
            // browsed.
            m_source->setTextFontFamily(m_fontBeforeList, false);
            setFontFamily(m_fontBeforeList);
            m_edits->cancel();
        });
    };
    connect(m_fontSize, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &OV_SourcesSettings::on_sb_fontSize_valueChanged_int);
    connect(m_fontSize, &QSpinBox::editingFinished, this, [this] { m_edits->end(); });
    connect(m_pbAlignLeft, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_alignLeft_toggled);
    connect(m_pbAlignCenter, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_alignCenter_toggled);
    connect(m_pbAlignRight, &QPushButton::toggled, this, &OV_SourcesSettings::on_pb_alignRight_toggled);

    // Render size.
    m_resolutionWidth = new QSpinBox(c);
    m_resolutionWidth->setObjectName(QStringLiteral("sb_resolutionWidth"));
    m_resolutionHeight = new QSpinBox(c);
    m_resolutionHeight->setObjectName(QStringLiteral("sb_resolutionHeight"));
    // Both fields report to one slot, which reads the two values together, so leaving either field
    // applies the full size.
    for (QSpinBox* s : {m_resolutionWidth, m_resolutionHeight}) {
        s->setRange(16, 8192);
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::editingFinished, this, &OV_SourcesSettings::onResolutionChanged);
    }
    m_resolution = section(c, "widget_resolution",
                           row({label(c, QStringLiteral("Size")), m_resolutionWidth, label(c, QStringLiteral("x")),
                                m_resolutionHeight}));

    // This is the order on screen from top to bottom, which differs from the order of creation
    // above. A new section has to be added here as well, or it gets no place in the layout.
    for (QWidget* w : {m_playlistName, m_settingsSource, m_headerMedia, m_headerMissing, m_headerStreams,
                       m_streamResolution, m_headerShader, m_headerText, m_textProperties, m_resolution,
                       m_videoProperties, m_speed, m_loop, m_volume, m_hwAccel, m_duration})
        layout->addWidget(w);
    // The stretch takes up the spare height, so the visible sections stay together at the top
    // instead of spreading apart.
    layout->addStretch(1);
}

// Needs a source, which the constructor checks before the call. The panel is the receiver or the
// context of the connections, so Qt drops them when it is destroyed. They bring in changes made
// outside the panel as well as the echo of its own.
void OV_SourcesSettings::connectSource()
{
    OV_Source* s = m_source;
    // The panel may outlive its source. The pointer is cleared first, so a slot that runs during
    // or after the hiding finds null and leaves the source alone.
    connect(s, &OV_Source::soonDeleted, this, [this] {
        m_source = nullptr;
        hide();
    });
    connect(s, &OV_Source::nameChanged, this, &OV_SourcesSettings::onParentNameChanged);
    // A member's learn names carry its playlist's name.
    if (s->playlist())
        connect(s->playlist(), &OV_Source::nameChanged, this, &OV_SourcesSettings::onParentNameChanged);
    connect(s, &OV_Source::restartModeChanged, this, &OV_SourcesSettings::onRestartModeChanged);
    connect(s, &OV_Source::restartedSequenceChanged, this, &OV_SourcesSettings::updateRestartWithSeqComboBox);
    // A missing video has no media whose position or loading could be followed, so it gets no such
    // connections.
    if (SourceKind(m_kind) == SourceKind::Video && !s->isMissing())
        followVideoMedia();
    // Without the blocker, setting the box would send stateChanged, and its slot would write the
    // same value back to the source as a new edit step. The other handlers that block a widget's
    // signals do it for the same kind of echo.
    connect(s, &OV_Source::restartWithSequenceChanged, this, [this](bool on) {
        const QSignalBlocker block(m_cbRestartWithSequence);
        m_cbRestartWithSequence->setChecked(on);
    });
    connect(s, &OV_Source::volumeChanged, this, [this](float v) { setVolumeSlider(v); });
    connect(s, &OV_Source::playbackSpeedChanged, this, [this](float v) { setSpeedControls(v); });
    // The signal exists in two forms, milliseconds and beats; QOverload picks one for each field,
    // since the compiler cannot choose between them by name.
    connect(s, QOverload<int>::of(&OV_Source::durationChanged), this, &OV_SourcesSettings::updateTimeDuration);
    connect(s, QOverload<Beats>::of(&OV_Source::durationChanged), this, &OV_SourcesSettings::updateBeatDuration);
    connect(s, &OV_Source::beatModeChanged, this, &OV_SourcesSettings::updateBeatMode);
    connect(s, &OV_Source::loopModeChanged, this, &OV_SourcesSettings::onLoopModeChanged);
    connect(s, &OV_Source::startPositionChanged, this, [this](qint64 ms) {
        const QSignalBlocker block(m_startCue);
        m_startCue->setTime(timeOfMs(ms));
    });
    connect(s, &OV_Source::endPositionChanged, this, [this](qint64 ms) {
        const QSignalBlocker block(m_endCue);
        m_endCue->setTime(timeOfMs(ms));
    });
    connect(s, &OV_Source::hardwareAccelerationChanged, this, [this](bool on) {
        const QSignalBlocker block(m_cbHwAccel);
        m_cbHwAccel->setChecked(on);
    });
    connect(s, &OV_Source::playbackDirectionChanged, this, &OV_SourcesSettings::onPlaybackDirectionChanged);
    connect(s, &OV_Source::textChanged, this, [this] { setTextControls(); });
    connect(s, &OV_Source::textFontFamilyChanged, this, [this] { setTextControls(); });
    connect(s, &OV_Source::textFontSizeChanged, this, [this] { setTextControls(); });
    connect(s, &OV_Source::textHorizontalAlignmentChanged, this, &OV_SourcesSettings::onTextHorizontalAlignmentChanged);
    // A camera plugged in joins a camera's list.
    if (SourceKind(m_kind) == SourceKind::Camera)
        connect(&OV2::UsbWatcher::instance(), &OV2::UsbWatcher::deviceAdded, this,
                &OV_SourcesSettings::onUsbDeviceAdded);
    // Whichever kind of sender changed, the answer is a full refill, because one list serves the
    // stream kinds and has to show the stored name again.
    connect(s, &OV_Source::spoutSyphonSenderChanged, this, [this] { fillStreamList(); });
    connect(s, &OV_Source::ndiSenderChanged, this, [this] { fillStreamList(); });
    connect(s, &OV_Source::streamConnectedDeviceChanged, this, [this] { fillStreamList(); });
    connect(s, &OV_Source::resolutionChanged, this, &OV_SourcesSettings::setResolutionControls);
}

// Decides whether a slider move belongs to a drag or stands alone. build() begins the step at
// sliderPressed and ends it at sliderReleased, so within() has an open step to join while the
// slider is down. The callers' lambdas hold their arguments by reference, so run has to be called
// before this returns and must not be kept.
void OV_SourcesSettings::edit(const QSlider* slider, const std::function<void()>& run)
{
    // Held, the change joins the drag; moved by the keys or the wheel, it
    // is a step of its own.
    if (slider->isSliderDown())
        m_edits->within(run);
    else
        m_edits->record(run);
}

// Sizes the panel to the sections now shown and stops at maximumPanelHeight; beyond that the
// scroll area takes over. It has to be called after the sections were shown or hidden, since a
// hidden section adds nothing to the size hint.
void OV_SourcesSettings::fitHeight()
{
    m_content->adjustSize();
    const int wanted = m_content->sizeHint().height() + 2;
    resize(panelWidth, std::min(maximumPanelHeight, wanted));
}

// Lists the names of the sections that are not hidden, in the order build() created them, not in
// their order on screen.
QStringList OV_SourcesSettings::visibleSections() const
{
    QStringList names;
    // Direct children are enough, because section() has moved the controls one level down.
    // isHidden tells of the section's own state; isVisible would be false for every section while
    // the panel itself is closed.
    for (QWidget* w : m_content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->objectName().isEmpty())
            names << w->objectName();
    return names;
}

// Chooses the sections from three facts: what the kind's descriptor lists, whether the file is
// missing, and whether the source sits in a playlist. A lone video, for instance, gets the
// transport, speed and volume and the Pause choice at the end, but not Next.
void OV_SourcesSettings::showSectionsOfKind()
{
    const SourceKindDescriptor* row = sourceKindDescriptor(SourceKind(m_kind));
    // A kind without a descriptor answers no to each section, so the parts that depend on the kind
    // are hidden and nothing is read through a null pointer.
    const auto has = [row](SourceSection section) { return row && row->has(section); };
    const bool missing = m_source && m_source->isMissing();
    const bool isVideo = has(VideoSection);
    const bool isPlaylist = has(PlaylistSection);
    const bool inPlaylist = m_source && m_source->isInPlaylist();
    m_playlistName->setVisible(isPlaylist);
    // A source inside a playlist loses the whole playback-mode section, while the Next choice
    // among the loop buttons appears only for such a source.
    m_settingsSource->setVisible(!inPlaylist);
    m_pbSkip->setVisible(isPlaylist || inPlaylist);
    m_headerMissing->setVisible(missing);
    m_headerMedia->setVisible(has(FileSection));
    m_videoProperties->setVisible(isVideo);
    m_speed->setVisible(isVideo);
    m_volume->setVisible(isVideo);
    m_hwAccel->setVisible(isVideo);
    m_pbPauseEnd->setVisible(isVideo);
    m_pbFollowNext->setVisible(inPlaylist);
    m_loop->setVisible(has(LoopSection));
    m_duration->setVisible(has(DurationSection));
    m_headerStreams->setVisible(has(StreamSection));
    m_streamResolution->setVisible(has(DeviceResolutionSection));
    m_headerShader->setVisible(has(ShaderSection));
    m_headerText->setVisible(has(TextSection));
    m_textProperties->setVisible(has(TextSection));
    m_resolution->setVisible(has(ResolutionSection));
}

// Copies the source's state into the widgets. It runs at construction and again when a video has
// finished loading, so it has to stay repeatable and must send no edits: the fields it writes are
// blocked, here or in the helpers it calls.
void OV_SourcesSettings::fillFromSource()
{
    if (!m_source)
        return;
    OV_Source* s = m_source;
    // A reference into the source, not a copy. Nothing called here may change the settings, or the
    // later lines would show other values than the first ones.
    const OV_Source::Settings& set = s->settings();
    showSectionsOfKind();
    checkRestartModeButton(s->restartMode());
    {
        const QSignalBlocker block(m_cbRestartWithSequence);
        m_cbRestartWithSequence->setChecked(s->restartsWithSequence());
    }
    {
        const QSignalBlocker block(m_playlistNameEdit);
        m_playlistNameEdit->setText(s->name());
    }
    m_mediaName->setText(QFileInfo(s->filePath()).fileName());
    m_shaderName->setText(QFileInfo(s->filePath()).completeBaseName());
    // showSource gets both the media's id and the learn name; a later change of name alone goes
    // through setSourceName in onParentNameChanged.
    if (m_shaderParameters)
        m_shaderParameters->showSource(s->mediaId(), shaderLearnName());
    checkLoopModeButton(MediaLoopMode(set.loopMode));
    checkDirectionButton(VideoPlaybackDirection(set.playbackDirection));
    setCueTimes(set.startPosition, set.endPosition);
    setSpeedControls(set.playbackSpeed);
    setVolumeSlider(set.volume);
    {
        const QSignalBlocker block(m_cbHwAccel);
        m_cbHwAccel->setChecked(set.hardwareAcceleration);
    }
    setDurationControls(set.duration, set.beatDuration, set.usesBeatDuration);
    setTextControls();
    // A source with no size of its own shows 1024 x 1024. This fills the fields only; the source's
    // setting stays empty.
    setResolutionControls(set.resolution.value_or(QSize(1024, 1024)));
    fillStreamList();
}

// Shows a mode without choosing it. A value outside 0 to 2 changes nothing, which also protects
// the array access. The box for the sequence is greyed out in Restart mode.
void OV_SourcesSettings::checkRestartModeButton(SourceRestartMode mode)
{
    // The order has to match the numbers of SourceRestartMode, since the mode is used as the
    // index: 1 picks the Restart button.
    QPushButton* buttons[] = {m_pbNormal, m_pbRestart, m_pbSkip};
    if (int(mode) < 0 || int(mode) > 2)
        return;
    for (QPushButton* b : buttons) {
        // The blocker covers one button at a time. When the new button is checked, the group
        // unchecks the old one, whose blocker may be gone already; its toggled(false) does no harm
        // because the slots ignore false.
        const QSignalBlocker block(b);
        b->setChecked(b == buttons[int(mode)]);
    }
    m_cbRestartWithSequence->setEnabled(mode != SourceRestartMode::Restart);
}

// Applies a mode the user picked. Choosing Normal also writes the box's state to the source,
// within the same record call, so mode and box change as one edit.
void OV_SourcesSettings::onPlaybackModeChosen(SourceRestartMode mode)
{
    if (!m_source)
        return;
    m_cbRestartWithSequence->setEnabled(mode != SourceRestartMode::Restart);
    m_edits->record([&] {
        m_source->setRestartMode(mode, false);
        if (mode == SourceRestartMode::Normal)
            m_source->setRestartWithSequence(m_cbRestartWithSequence->isChecked(), false);
    });
}

// Clears the buttons that do not match and checks the one that does. With no group behind them
// they can be set in any order, and a mode that fits none leaves them all unchecked.
void OV_SourcesSettings::checkLoopModeButton(MediaLoopMode mode)
{
    const std::pair<QPushButton*, MediaLoopMode> loops[] = {{m_pbLoop, MediaLoopMode::Loop},
                                                            {m_pbStopEnd, MediaLoopMode::StopAtEnd},
                                                            {m_pbPauseEnd, MediaLoopMode::PauseAtEnd},
                                                            {m_pbFollowNext, MediaLoopMode::FollowNext}};
    for (const auto& [button, value] : loops) {
        const QSignalBlocker block(button);
        button->setChecked(value == mode);
    }
}

// The buttons are brought in line at the end because no group does it: the clicked one is lit
// already, and the one from before has to be cleared here.
void OV_SourcesSettings::onLoopModeChosen(MediaLoopMode mode)
{
    if (m_source)
        m_edits->record([&] { m_source->setLoopMode(int(mode), false); });
    checkLoopModeButton(mode);
}

// Only Paused and Forward have a button. Another direction is logged and leaves both as they were,
// instead of showing a state the source is not in.
void OV_SourcesSettings::checkDirectionButton(VideoPlaybackDirection direction)
{
    if (direction != VideoPlaybackDirection::Paused && direction != VideoPlaybackDirection::Forward) {
        qWarning().noquote() << "onPlaybackDirectionChanged : direction not handled !";
        return;
    }
    // Both are blocked for the whole change, because checking one makes the group uncheck the
    // other, and neither may send a direction back to the source.
    const QSignalBlocker a(m_pbPause);
    const QSignalBlocker b(m_pbPlayForward);
    m_pbPause->setChecked(direction == VideoPlaybackDirection::Paused);
    m_pbPlayForward->setChecked(direction == VideoPlaybackDirection::Forward);
}

// Sets ranges and values of both cue fields together. With a start of 2000 and an end of 8000, the
// start may go from 0 to 8000 and the end from 2000 up to the last millisecond of the day.
void OV_SourcesSettings::setCueTimes(qint64 startMs, qint64 endMs)
{
    const QSignalBlocker a(m_startCue);
    const QSignalBlocker b(m_endCue);
    // The longest the cues may reach: the file's length when known.
    const QTime longest = timeOfMs(std::max<qint64>(endMs, 0));
    // The ranges go first: a time field forces its value into its range, so a new time set under
    // the old range could be cut short.
    m_startCue->setTimeRange(QTime(0, 0), longest);
    m_endCue->setTimeRange(timeOfMs(startMs), QTime(23, 59, 59, 999));
    m_startCue->setTime(timeOfMs(startMs));
    m_endCue->setTime(timeOfMs(endMs));
}

void OV_SourcesSettings::setSpeedControls(double speed)
{
    const QSignalBlocker block(m_speedSlider);
    m_speedSlider->setValue(int(speed * 100));
    m_speedLabel->setText(speedText(speed));
}

// Shows a volume from the source, where 1.0 is 100 on the slider.
void OV_SourcesSettings::setVolumeSlider(double volume)
{
    const QSignalBlocker block(m_volumeSlider);
    // Rounded, not cut off: 29 on the slider comes back from the source as the float nearest 0.29,
    // and times 100 that is just under 29. Cutting off would give 28 and move the handle by
    // itself.
    m_volumeSlider->setValue(int(std::lround(volume * 100)));
}

// Fills both duration fields and shows the one in use; the other keeps its value while hidden, so
// switching back finds it again. The two buttons have no group and are therefore set as opposites
// here.
void OV_SourcesSettings::setDurationControls(int ms, const Beats& beats, bool usesBeats)
{
    {
        const QSignalBlocker a(m_durationEdit);
        m_durationEdit->setTime(timeOfMs(ms));
    }
    // A duration without beats leaves the list as it is. A count that is not offered, such as 3,
    // is not found, and index -1 then shows no entry.
    if (beats.numerator > 0) {
        const QSignalBlocker b(m_beatDuration);
        m_beatDuration->setCurrentIndex(m_beatDuration->findText(beatsText(beats)));
    }
    const QSignalBlocker c(m_pbBeatDuration);
    const QSignalBlocker d(m_pbTimeDuration);
    m_pbBeatDuration->setChecked(usesBeats);
    m_pbTimeDuration->setChecked(!usesBeats);
    m_beatDuration->setVisible(usesBeats);
    m_durationEdit->setVisible(!usesBeats);
}

// Reads the text settings again as a whole, so the signals for family, size and alignment can
// share it. The exclusive flag is lifted before the buttons are set and put back afterwards,
// because a checked button of an exclusive group refuses to be unchecked.
void OV_SourcesSettings::setTextControls()
{
    if (!m_source)
        return;
    const OV_Source::Settings& set = m_source->settings();
    setFontFamily(set.fontFamily);
    {
        const QSignalBlocker block(m_fontSize);
        m_fontSize->setValue(set.fontSize);
    }
    const std::pair<QPushButton*, int> aligns[] = {
        {m_pbAlignLeft, int(Qt::AlignLeft)}, {m_pbAlignCenter, int(Qt::AlignCenter)}, {m_pbAlignRight, int(Qt::AlignRight)}};
    // An alignment of none of the buttons (an undo back to the media's own)
    // leaves none checked: the exclusive group would keep the last one.
    QButtonGroup* group = m_pbAlignLeft->group();
    const bool exclusive = group && group->exclusive();
    if (group)
        group->setExclusive(false);
    for (const auto& [button, alignment] : aligns) {
        const QSignalBlocker block(button);
        button->setChecked(alignment == set.horizontalAlignment);
    }
    if (group)
        group->setExclusive(exclusive);
}

// The family is remembered before the lookup, even if the list does not have it. Closing the list
// without a choice then restores the source's real family and not the entry that happened to be
// shown.
void OV_SourcesSettings::setFontFamily(const QString& family)
{
    m_fontBeforeList = family;
    // A family this machine lacks keeps the list where it is.
    const int index = m_fonts->findText(family);
    if (index < 0)
        return;
    const QSignalBlocker block(m_fonts);
    m_fonts->setCurrentIndex(index);
}

// Serves both the render size fields and the stream's resolution list. An invalid size changes
// nothing. 1920 x 1080 fills the two fields and selects the third entry; a size the list lacks
// leaves its entry alone.
void OV_SourcesSettings::setResolutionControls(QSize size)
{
    if (!size.isValid())
        return;
    const QSignalBlocker a(m_resolutionWidth);
    const QSignalBlocker b(m_resolutionHeight);
    m_resolutionWidth->setValue(size.width());
    m_resolutionHeight->setValue(size.height());
    const int index = m_streamResolutionBox->findData(size);
    if (index >= 0) {
        const QSignalBlocker c(m_streamResolutionBox);
        m_streamResolutionBox->setCurrentIndex(index);
    }
}

// Runs when either size field is left, even untouched, so the comparison keeps an unchanged size
// from being recorded. The setting is optional, and an unset one differs from any size, so the
// first finished edit stores a size.
void OV_SourcesSettings::onResolutionChanged()
{
    if (!m_source)
        return;
    const QSize size(m_resolutionWidth->value(), m_resolutionHeight->value());
    if (m_source->settings().resolution != size)
        m_edits->record([&] { m_source->setResolution(size, true); });
}

// Rebuilds the list from the lister and selects the stored stream. With "Cam B" stored and only
// "Cam A" present, the rows are "(no stream)", "Cam A" and "Cam B (inactive)", and the last one is
// selected. It does nothing for a kind without the stream section.
void OV_SourcesSettings::fillStreamList()
{
    const SourceKindDescriptor* row = sourceKindDescriptor(SourceKind(m_kind));
    if (!row || !row->has(StreamSection))
        return;
    // The list is emptied and filled under the blocker, so the passing selections of the rebuild
    // are not announced.
    const QSignalBlocker block(m_stream);
    m_stream->clear();
    m_stream->addItem(QStringLiteral("(no stream)"), QString());
    const QStringList found = streamLister()(m_kind);
    for (const QString& name : found)
        m_stream->addItem(name, name);
    const QString stored = m_source ? m_source->settings().streamOrDeviceName : QString();
    if (stored.isEmpty() || stored == QLatin1String("none")) {
        m_stream->setCurrentIndex(0);
        return;
    }
    int index = m_stream->findData(stored);
    if (index < 0) {
        // Not there now: listed, so that it stays chosen until it comes back.
        m_stream->addItem(stored + QStringLiteral(" (inactive)"), stored);
        index = m_stream->count() - 1;
    }
    m_stream->setCurrentIndex(index);
}

// Acts on the user's choice alone, and only for a kind that follows some stream input. It reads
// the item's data, so an inactive entry yields the plain name without the added "(inactive)". The
// name is taken out before the setter runs, as the source's signals may refill the list.
void OV_SourcesSettings::on_cb_stream_activated(int index)
{
    const SourceKindDescriptor* row = sourceKindDescriptor(SourceKind(m_kind));
    if (!m_source || index < 0 || !row || row->followStream == StreamInput::None)
        return;
    // The name goes to the setter of the source's kind; "(no stream)" is the
    // empty name.
    const QString name = m_stream->itemData(index).toString();
    m_edits->record([&] { m_source->followStream(name, true, {}); });
}

void OV_SourcesSettings::onParentNameChanged(QString parentName)
{
    Q_UNUSED(parentName) // the source's or its playlist's: both are read again
    if (!m_source)
        return;
    {
        const QSignalBlocker block(m_playlistNameEdit);
        m_playlistNameEdit->setText(m_source->name());
    }
    if (m_shaderParameters)
        m_shaderParameters->setSourceName(shaderLearnName());
}

void OV_SourcesSettings::updateColor()
{
}

// Spaces around the name are dropped. An empty or unchanged name records no edit and sends no
// signal; otherwise nameChanged follows once the source has been given the new name.
void OV_SourcesSettings::updateName()
{
    const QString name = m_playlistNameEdit->text().trimmed();
    if (m_source && !name.isEmpty() && name != m_source->name()) {
        m_edits->record([&] { m_source->setName(name); });
        emit nameChanged();
    }
}

// Pause and play go directly to the source, without m_edits, so they make no edit step. The test
// for on drops the signal of the button that the group has just released.
void OV_SourcesSettings::on_pb_pause_toggled(bool on)
{
    if (on && m_source)
        m_source->setPlaybackDirection(int(VideoPlaybackDirection::Paused), false);
}

void OV_SourcesSettings::on_pb_playForward_toggled(bool on)
{
    if (on && m_source)
        m_source->setPlaybackDirection(int(VideoPlaybackDirection::Forward), false);
}

// Moves the end field's lower bound first, then passes the new start on. within() lets the
// successive changes of one visit to the field join; editingFinished closes the step in build().
void OV_SourcesSettings::on_time_startCue_userTimeChanged(QTime time)
{
    m_endCue->setMinimumTime(time);
    if (m_source)
        m_edits->within([&] { m_source->setStartPosition(msOfTime(time), true); });
}

// The mirror of the start cue: the new end becomes the latest start that can be entered.
void OV_SourcesSettings::on_time_endCue_userTimeChanged(QTime time)
{
    m_startCue->setMaximumTime(time);
    if (m_source)
        m_edits->within([&] { m_source->setEndPosition(msOfTime(time), true); });
}

// The label follows at once, even with no source; 150 on the slider reads "x1.5" and sends 1.5.
// edit() decides whether the move joins a drag.
void OV_SourcesSettings::on_slider_mediaSpeed_valueChanged(int value)
{
    m_speedLabel->setText(speedText(value * 0.01));
    if (m_source)
        edit(m_speedSlider, [&] { m_source->setPlaybackSpeed(value * 0.01, true); });
}

// Like the other three loop slots it ignores false, which comes when a button is released and
// names no new mode.
void OV_SourcesSettings::on_pb_loop_toggled(bool on)
{
    if (on)
        onLoopModeChosen(MediaLoopMode::Loop);
}

void OV_SourcesSettings::on_pb_pauseEnd_toggled(bool on)
{
    if (on)
        onLoopModeChosen(MediaLoopMode::PauseAtEnd);
}

void OV_SourcesSettings::on_pb_stopEnd_toggled(bool on)
{
    if (on)
        onLoopModeChosen(MediaLoopMode::StopAtEnd);
}

void OV_SourcesSettings::on_pb_followNext_toggled(bool on)
{
    if (on)
        onLoopModeChosen(MediaLoopMode::FollowNext);
}

// Typing and stepping in the field join one step through within(), which the field's
// editingFinished closes in build().
void OV_SourcesSettings::on_timeEdit_duration_userTimeChanged(QTime time)
{
    if (m_source)
        m_edits->within([&] { m_source->setDuration(msOfTime(time), true); });
}

void OV_SourcesSettings::on_slider_volumeMedia_valueChanged(int value)
{
    if (m_source)
        edit(m_volumeSlider, [&] { m_source->setVolume(value * 0.01, true); });
}

// Each step of the spin box takes effect at once but joins the same edit, until editingFinished
// ends it.
void OV_SourcesSettings::on_sb_fontSize_valueChanged_int(int arg1)
{
    if (m_source)
        m_edits->within([&] { m_source->setTextFontSize(arg1, true); });
}

void OV_SourcesSettings::on_pb_alignLeft_toggled(bool on)
{
    if (on && m_source)
        m_edits->record([&] { m_source->setTextHorizontalAlignment(int(Qt::AlignLeft), true); });
}

void OV_SourcesSettings::on_pb_alignCenter_toggled(bool on)
{
    if (on && m_source)
        m_edits->record([&] { m_source->setTextHorizontalAlignment(int(Qt::AlignCenter), true); });
}

void OV_SourcesSettings::on_pb_alignRight_toggled(bool on)
{
    if (on && m_source)
        m_edits->record([&] { m_source->setTextHorizontalAlignment(int(Qt::AlignRight), true); });
}

// The dialog is loaded from the source at each opening, so it starts from the current text. It
// does not hold up the panel: the result arrives later as applyTextRequest.
void OV_SourcesSettings::on_pb_editText_released()
{
    if (!m_source)
        return;
    m_textDialog->setText(m_source->settings().text);
    m_textDialog->show();
    m_textDialog->raise();
}

// The source may have gone since the dialog was opened, so it is tested again here.
void OV_SourcesSettings::on_applyTextRequest(QString text)
{
    if (m_source)
        m_edits->record([&] { m_source->setText(text, true); });
}

void OV_SourcesSettings::on_cb_videoHWAccel_toggled(bool toggled)
{
    if (m_source)
        m_edits->record([&] { m_source->setHardwareAcceleration(toggled, false, {}); });
}

// The size comes from the item data set in build(). It goes to the same setter as the render size
// fields, and resolutionChanged then updates both displays.
void OV_SourcesSettings::onStreamResolutionChanged(int index)
{
    if (m_source && index >= 0)
        m_edits->record([&] { m_source->setResolution(m_streamResolutionBox->itemData(index).toSize(), true); });
}

void OV_SourcesSettings::onRestartModeChanged(SourceRestartMode mode)
{
    checkRestartModeButton(mode);
}

void OV_SourcesSettings::onLoopModeChanged(MediaLoopMode loopMode)
{
    checkLoopModeButton(loopMode);
}

void OV_SourcesSettings::onPlaybackDirectionChanged(VideoPlaybackDirection playbackDir)
{
    checkDirectionButton(playbackDir);
}

void OV_SourcesSettings::onTextHorizontalAlignmentChanged(Qt::AlignmentFlag alignment)
{
    Q_UNUSED(alignment) // the source's settings hold it
    setTextControls();
}

// While the flag is set, the playback position no longer moves the handle, so it stays under the
// user's pointer until the release.
void OV_SourcesSettings::on_slider_mediaProgess_sliderPressed()
{
    m_progressHeld = true;
}

// Seeks once, at the release, and not during the drag. The flag is cleared first, so position
// updates can move the handle again; 2500 on the slider seeks to 0.25.
void OV_SourcesSettings::on_slider_mediaProgess_sliderReleased()
{
    m_progressHeld = false;
    if (m_source)
        m_source->seek(float(m_progress->value()) * 0.0001f, {});
}

// Limits a drag to the part between the cues. Changes made while the slider is not held are
// ignored, so the position shown during playback passes through untouched.
void OV_SourcesSettings::on_slider_mediaProgess_valueChanged(int value)
{
    // The slider stays inside the cues.
    if (!m_source || !m_progressHeld)
        return;
    // At least 1, so the divisions below cannot divide by zero when the start field's upper bound
    // is 00:00.
    const qint64 length = std::max<qint64>(1, msOfTime(m_startCue->maximumTime()));
    // The product is taken in 64 bits, since a position in milliseconds times 10000 passes the
    // range of a 32-bit int from about 215 seconds on.
    const int low = int(qint64(m_source->settings().startPosition) * 10000 / length);
    const int high = int(qint64(m_source->settings().endPosition) * 10000 / length);
    // Setting the value calls this slot again, now with a value inside the limits, so it stops
    // there. The upper limit counts only when it lies above the lower one; with an end of 0, for
    // example, just the start holds the handle back.
    if (value < low)
        m_progress->setValue(low);
    else if (high > low && value > high)
        m_progress->setValue(high);
}

// A transport command, so it is not recorded as an edit. The button is disabled while network
// synchronization is on.
void OV_SourcesSettings::on_pb_rewind_clicked()
{
    if (m_source)
        m_source->restart({});
}

void OV_SourcesSettings::on_pb_infoPrecision_clicked()
{
    showMediaInfo();
}

void OV_SourcesSettings::on_pb_playbackNormal_toggled(bool checked)
{
    if (checked)
        onPlaybackModeChosen(SourceRestartMode::Normal);
}

void OV_SourcesSettings::on_pb_playbackRestart_toggled(bool checked)
{
    if (checked)
        onPlaybackModeChosen(SourceRestartMode::Restart);
}

void OV_SourcesSettings::on_pb_playbackSkip_toggled(bool checked)
{
    if (checked)
        onPlaybackModeChosen(SourceRestartMode::Skip);
}

void OV_SourcesSettings::on_cb_restartWithSequence_stateChanged(int arg1)
{
    Q_UNUSED(arg1) // the box's checked state is read
    if (m_source)
        m_edits->record([this] { m_source->setRestartWithSequence(m_cbRestartWithSequence->isChecked(), false); });
}

void OV_SourcesSettings::onStreamsListPressed()
{
    fillStreamList();
}

// Refills the list before the box itself handles the press, so the popup opens with the streams
// found now. The event is still passed on; swallowing it would keep the list from opening.
bool OV_SourcesSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stream && event->type() == QEvent::MouseButtonPress)
        onStreamsListPressed();
    return AutoHideWidget::eventFilter(watched, event);
}

// The flag is set before the delayed check in build() looks at it, which keeps that check from
// taking the choice back. The chosen family becomes the one to return to next time, and end()
// closes the step begun when the list opened.
void OV_SourcesSettings::on_cb_fonts_textActivated(QString arg1)
{
    m_fontChosen = true;
    m_fontBeforeList = arg1;
    if (m_source)
        m_edits->within([&] { m_source->setTextFontFamily(arg1, true); });
    m_edits->end();
}

// A preview while the list is open. It goes around m_edits because the choice or the cancelling
// settles the step; the final choice passes true where this passes false.
void OV_SourcesSettings::on_cb_fonts_textHighlighted(QString arg1)
{
    if (m_source)
        m_source->setTextFontFamily(arg1, false);
}

// Shows the help at once on a click, without the usual wait for hovering. QToolTip expects a point
// on the screen, hence the mapping of the button's corner before half its size is added.
void OV_SourcesSettings::showToolTipOf(QWidget* button)
{
    const QPoint centre = button->mapToGlobal(QPoint(0, 0)) + QPoint(button->width() / 2, button->height() / 2);
    QToolTip::showText(centre, button->toolTip(), button);
}

void OV_SourcesSettings::on_pb_infoPlaybacks_clicked()
{
    showToolTipOf(m_pbInfoPlaybacks);
}

void OV_SourcesSettings::on_pb_info_videoHWAccel_clicked()
{
    showToolTipOf(m_pbInfoHwAccel);
}

// Passes the missing path to the asset registry and changes nothing in the panel itself. The
// registry may not be installed, in which case the click has no effect.
void OV_SourcesSettings::on_pb_relocate_released()
{
    AssetRegistry* assets = AssetRegistry::installed();
    if (m_source && assets)
        assets->locateMissingFile(m_source->filePath());
}

void OV_SourcesSettings::onUsbDeviceAdded(QString uuid, QString location)
{
    Q_UNUSED(uuid)
    Q_UNUSED(location)
    // The system names the new camera a moment after its arrival.
    QTimer::singleShot(1000, this, [this] { fillStreamList(); });
}

// Takes the state itself, not just the change, so the constructor can call it for the state at
// opening and the signal can call it later.
void OV_SourcesSettings::onNetSynchronizationToggled(bool toggled)
{
    m_pbRewind->setEnabled(!toggled);
}

// checked is the state after the click. The two duration buttons have no group, so a click on the
// lit one turns it off, and this then asks for time instead of beats.
void OV_SourcesSettings::onPbBeatDurationClicked(bool checked)
{
    if (m_source)
        m_edits->record([&] { m_source->setUsesBeatDuration(checked, true); });
}

// The mirror of the beat button: time lit means no beats, so the value is inverted before it goes
// to the source.
void OV_SourcesSettings::onPbTimeDurationClicked(bool checked)
{
    if (m_source)
        m_edits->record([&] { m_source->setUsesBeatDuration(!checked, true); });
}

// The row is the index into beatChoices, so row 3 sets 8 beats. The bound keeps a row without a
// matching choice from reading past the array.
void OV_SourcesSettings::onCbBeatDurationActivated(int index)
{
    if (m_source && index >= 0 && index < int(std::size(beatChoices)))
        m_edits->record([&] { m_source->setBeatDuration(Beats{beatChoices[index], 1}, true); });
}

void OV_SourcesSettings::updateTimeDuration(int msec)
{
    const QSignalBlocker block(m_durationEdit);
    m_durationEdit->setTime(timeOfMs(msec));
}

// Follows the source's beat duration. A value the list does not offer is logged, and index -1
// leaves the box with no entry selected instead of a wrong one.
void OV_SourcesSettings::updateBeatDuration(Beats beats)
{
    const QSignalBlocker block(m_beatDuration);
    const int index = m_beatDuration->findText(beatsText(beats));
    if (index < 0)
        qWarning().noquote() << QStringLiteral("Could not find index of %1").arg(beatsText(beats));
    m_beatDuration->setCurrentIndex(index);
}

// The time field's own value is handed back to it, so only the mode and the beats change on
// screen.
void OV_SourcesSettings::updateBeatMode(bool usesBeatMode)
{
    // The list shows the source's own beats, which it plays and saves.
    setDurationControls(msOfTime(m_durationEdit->time()), m_source ? m_source->settings().beatDuration : Beats{},
                        usesBeatMode);
}

// The id was stored as a plain uint by updateRestartWithSeqComboBox and is wrapped as a SceneID
// again here.
void OV_SourcesSettings::onRestartWithSeqComboBoxActivated(int index)
{
    if (!m_source || index < 0)
        return;
    const SceneID scene(m_restartSequence->itemData(index).toUInt());
    m_edits->record([&] { m_source->setRestartedSequence(scene, false); });
}

// Runs at construction, at each change of the list and at each rename, so it meets the same
// sequences many times. The unique connection keeps one link per sequence; without it a rename
// would call this more often each time. Such a connection needs a member function, so a lambda
// would not do.
void OV_SourcesSettings::onSequencesListChanged()
{
    // A renamed sequence renames its entry.
    if (OV2::SequenceManager::exists()) {
        const OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
        for (const SceneID id : sequences->sequenceIds())
            if (const OV2::SequenceBackend* sequence = sequences->sequence(id))
                connect(sequence, &OV2::SequenceBackend::nameChanged, this,
                        &OV_SourcesSettings::onSequencesListChanged, Qt::UniqueConnection);
    }
    updateRestartWithSeqComboBox();
}

// Rebuilds the entries and selects the source's sequence by id. Sequences the manager returns as
// null are left out. If the source's id is not among the entries, findData gives -1 and the box
// shows no choice.
void OV_SourcesSettings::updateRestartWithSeqComboBox()
{
    // Only a choice of the operator (activated) reaches the source.
    m_restartSequence->clear();
    if (!OV2::SequenceManager::exists())
        return;
    const OV2::SequenceManager* sequences = OV2::SequenceManager::instance();
    for (const SceneID id : sequences->sequenceIds())
        if (const OV2::SequenceBackend* sequence = sequences->sequence(id))
            m_restartSequence->addItem(sequence->name(), QVariant::fromValue(uint(id.value())));
    const SceneID chosen = m_source ? m_source->restartedSequence() : SceneID();
    // The id is looked up in the same uint form in which it was stored as item data; another type
    // on one side could make the comparison fail.
    m_restartSequence->setCurrentIndex(m_restartSequence->findData(QVariant::fromValue(uint(chosen.value()))));
}

// Needs a source, which connectSource has at this point. It subscribes to the video's position
// and, if the video is still loading, to the end of loading. A media of another type is left
// alone.
void OV_SourcesSettings::followVideoMedia()
{
    m_source->readMedia([this](const OV2::Media& media) {
        auto* video = qobject_cast<const OV2::VideoMedia*>(&media);
        if (!video)
            return;
        // Queued, so the slot runs later from the panel's own event loop, whichever thread the
        // media sends from. Widgets may be touched only in the thread of the user interface.
        connect(video, &OV2::VideoMedia::playbackPositionChanged, this,
                &OV_SourcesSettings::onVideoMediaPlaybackPositionChanged, Qt::QueuedConnection);
        if (!video->isLoaded())
            m_mediaLoading = connect(video, &OV2::Media::mediaLoaded, this, &OV_SourcesSettings::onVideoMediaLoaded,
                                     Qt::QueuedConnection);
    });
}

// Refills the panel once the video is loaded, since values read at construction may have changed
// with it. As the call is queued, it can arrive after the source has moved to another media, so
// the id is compared first. The connection is then cut, and a further load does not refill the
// panel.
void OV_SourcesSettings::onVideoMediaLoaded(OV2::MediaID medid)
{
    if (!m_source || medid != m_source->mediaId())
        return;
    disconnect(m_mediaLoading);
    fillFromSource();
}

// Moves the handle along with playback, unless the user holds it. Positions are limited to 0 to 1
// before scaling, so 0.5 gives 5000 and a value slightly past the end stays at 10000.
void OV_SourcesSettings::onVideoMediaPlaybackPositionChanged(float pos)
{
    if (m_progressHeld)
        return;
    const QSignalBlocker block(m_progress);
    m_progress->setValue(int(std::lround(std::clamp(pos, 0.f, 1.f) * 10000.f)));
}
