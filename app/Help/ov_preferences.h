#pragma once

// The preferences: five tabs of collapsible sections, each control standing
// for one setting. A page's controls are built when the page is first shown
// or asked for (the first page with the dialog); a control loads its stored
// value when it is built and writes each change at once (some are also
// pushed into the running system); there is no apply step, and closing only
// hides the dialog. Building the dialog pushes the layers-panel and
// antialiasing flags and writes back the values it normalises, whichever
// pages are built, so the main window builds it once at start-up.

#include "app/reloadschedule.h"

#include <QDialog>
#include <QMetaType>

class OV_DialogTitleBar;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimeEdit;

namespace OV2 {
class GLManager;
class CalendarWidget;
class OV_CustomSpinBox;

// What the sequencer plays after a project load ("autoPlayMode"): every
// value other than 0 counts as autopilot.
enum AutoPlayMode : int { TimelinePlayback = 0, AutopilotPlayback = 1 };
} // namespace OV2
Q_DECLARE_METATYPE(OV2::AutoPlayMode)

class OV_Preferences : public QDialog
{
    Q_OBJECT
public:
    // Without a GL manager the main window's is used. The Startup page's
    // reload controls edit reloadSchedule; without one they keep their
    // defaults and reach nothing.
    explicit OV_Preferences(QWidget* parent, OV2::GLManager* glManager = nullptr,
                            OV2::ReloadSchedule* reloadSchedule = nullptr);
    ~OV_Preferences() override;

    // The settings key of the start-up page's "sync at startup" choice; the
    // main window reads it once it is initialised.
    static constexpr const char* syncAtStartupKey = "fendralSyncAtStartup";

    // The tabs' pages, in their order.
    enum Page : int { GeneralPage, StartupPage, OutputPage, DefaultsPage, GraphicsPage, PageCount };

    // The page with its controls, built at this first use when its tab was
    // never shown.
    QWidget* page(Page which);
    bool isPageBuilt(Page which) const { return m_built[which]; }

    // The date picker of the reload schedule, made at its first use.
    OV2::CalendarWidget* calendarPopup();
    // On the Startup page, which this builds.
    QButtonGroup* autoPlayModeChoices();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onTabToggled(int tabIdx, bool toggled);
    // Each folds or unfolds its section.
    void hideOrShowInterface();
    void hideOrShowMisc();
    void hideOrShowCursor();
    void hideOrShowAuto();
    void hideOrShowAntialiasingSection();
    void hideOrShowGlobalGraphicsSection();
    void hideOrShowVideoDecodingSection();
    void hideOrShowOverflowSection();
    // A swatch that becomes checked stores its colour as the cursor's.
    void on_pb_white_toggled(bool checked);
    void on_pb_purple_toggled(bool checked);
    void on_pb_blue_toggled(bool checked);
    void on_pb_green_toggled(bool checked);
    void on_pb_orange_toggled(bool checked);
    void on_pb_red_toggled(bool checked);
    void on_slider_opacity_valueChanged(int value);
    void on_slider_thickness_valueChanged(int value);
    void on_cb_subgroups_toggled(bool checked);
    void on_cb_autoScroll_toggled(bool checked);
    void on_cb_autoExpand_toggled(bool checked);
    void on_cb_msaa_toggled(bool checked);
    void on_cb_fxaa_toggled(bool checked);
    void on_pb_chooseStartupProject_released();
    void on_cb_openProjectAtStartup_clicked(bool checked);
    void on_cb_autoPlayAfterLoad_clicked(bool checked);
    void on_cb_startAtStartup_clicked(bool checked);
    void on_cb_askBeforeQuitting_clicked(bool checked);
    void on_cb_checkUpdates_clicked(bool checked);
    void on_cb_showStartupWarning_clicked(bool checked);
    void on_cb_fendralSyncAtStartup_clicked(bool checked);
    // Stores the decoders' line as a list, split at each comma.
    void on_lineEdit_decoders_editingFinished();
    void on_cb_videoRendering_hw_accel_toggled(bool checked);
    void onChangeAutoReloadToggledRequested(bool);
    void onChangeAutoReloadPeriodUnitRequested(int);
    void onChangeAutoReloadPeriodValueRequested(int);
    void onChangeAutoReloadWeekDaysRequested();
    void onChangeAutoReloadTimeRequested(QTime time);
    void onChangeAutoReloadFromDateRequested(QDate date);
    void updateAutoReloadToggledUi();
    void updateAutoReloadPeriodUnitUi();
    void updateAutoReloadPeriodValueUi();
    void updateAutoReloadWeekDaysUi();
    void updateAutoReloadTimeUi();
    void updateAutoReloadFromDateUi();
    void updateAutoReloadNextReloadUi();
    void updateAutoReloadUi();
    void connectAutoReloaderChangeSignalsToUi();
    void connectAutoReloadControls();
    // Each stores whether its overflow is clipped by default (index 1).
    void on_cb_defaultGroupEffectsClipping_activated(int index);
    void on_cb_defaultGroupShadersClipping_activated(int index);
    void on_cb_defaultSequenceTransitionsClipping_activated(int index);
    void on_cb_defaultSequenceShadersClipping_activated(int index);
    void on_cb_perfMode_activated(int index);
    void on_pb_resetWarnings_pressed();
    void on_cb_satisfactionSurveys_clicked(bool checked);

private:
    using SectionToggle = void (OV_Preferences::*)();
    QWidget* addSection(QWidget* page, const char* name, const QString& title, SectionToggle toggle);
    void toggleSection(const char* name);
    void writeBoolSetting(const char* box, bool on);
    void storeSwatch(int index, bool checked);
    void storeClipSetting(int row, int index);
    QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& text);
    void buildGeneralPage(QWidget* page);
    void buildStartupPage(QWidget* page);
    void buildOutputPage(QWidget* page);
    void buildDefaultsPage(QWidget* page);
    void buildGraphicsPage(QWidget* page);
    void loadCheckBoxes(Page which);
    QWidget* buildReloadBlock(QWidget* parent);
    void setUpAutoReload();
    // The controls of one part of the schedule, as the schedule has it.
    void updateScheduleUi(OV2::ReloadSchedule::Change change);
    void openCalendarPopup();
    void writeBackLoadedSettings();
    void loadClipSettings();
    void loadCursorSettings();
    void refreshStartupProjectRow();
    void fitCurrentPage();
    OV2::GLManager* glManager() const;

    OV2::GLManager* m_glManager = nullptr;
    OV2::ReloadSchedule* m_reloadSchedule = nullptr;
    OV_DialogTitleBar* m_titleBar = nullptr;
    QButtonGroup* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    bool m_built[PageCount] = {};
    QButtonGroup* m_autoPlayMode = nullptr;
    QButtonGroup* m_swatches = nullptr;
    OV2::CalendarWidget* m_calendar = nullptr;
    QLabel* m_startupFileNotFound = nullptr;
    QLabel* m_startupProject = nullptr;
    QLabel* m_restartNotice = nullptr;
    QComboBox* m_perfMode = nullptr;
    QSlider* m_opacity = nullptr;
    QSlider* m_thickness = nullptr;
    QWidget* m_scheduledReload = nullptr;
    QCheckBox* m_autoreload = nullptr;
    OV2::OV_CustomSpinBox* m_period = nullptr;
    QComboBox* m_timeUnit = nullptr;
    QStackedWidget* m_timePages = nullptr;
    QPushButton* m_days[7] = {};
    QTimeEdit* m_times[3] = {};
    QLabel* m_fromDate = nullptr;
    QPushButton* m_calendarButton = nullptr;
    QWidget* m_nextReloadInfo = nullptr;
    QLabel* m_nextReload = nullptr;
};
