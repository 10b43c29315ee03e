#pragma once

// The bindings dialog with the process-wide settings and OSC manager back at
// a first start, for the tests of its protocol pages, with what every page
// shares: its learn switch, its folding sections, its delete-all question,
// its form (learn switch, caption and a table header its rows line up with)
// and Escape closing the dialog from it. A page's slots are reached by name,
// as a connection by signature or QML would.

#include "support_bindingfixture.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/bindingsdialog.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/oscsettings.h"
#include "app/settings.h"
#include "app/usermessages.h"
#include "app/support_oscmanagerstate.h"
#include "app/support_storedkeys.h"
#include "src/ressource/learnmodeswitch.h"
#include "src/ressource/oscmanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace OV2::test {

inline constexpr LearnProtocol allPageProtocols[] = {LearnProtocol::Keyboard, LearnProtocol::Midi,
                                                     LearnProtocol::OSC, LearnProtocol::Artnet};

class BindingPageFixture : public BindingsDialogFixture
{
protected:
    void TearDown() override
    {
        setDialogChoiceInterceptor({});
        for (LearnProtocol p : allPageProtocols)
            LearnModeSwitch::of(p).setLearningActive(false);
        if (manager)
            manager->post([] {
                // The process-wide manager goes back to its first start, as
                // the next test's page expects it.
                OSCManager& osc = OSCManager::instance();
                osc.setEnabled(false);
                osc.setInputPort(OscSettings::portMin);
                osc.setOutputPort(OscSettings::portMin + 1);
            }, true);
        BindingsDialogFixture::TearDown();
    }
    static QSettings& store() { return currentSettings().store(); }
    // The dialog made again, reading the settings stored now.
    void remakeDialog()
    {
        manager->post([] {}, true);
        dialog.reset();
        dialog = std::make_unique<BindingsDialog>();
    }
    // The OSC manager as the render side holds it, once what the page sent
    // before has run.
    OscManagerState oscState() { return oscManagerState(*manager); }
    // Each test starts as a first start: none of the keys the OSC and
    // Art-Net pages read when they are made, and write, is stored.
    StoredKeysCleared m_pageKeys{"osc/enabled",    "osc/inputPort",    "osc/outputPort", "osc/outputIp",
                                 "artnet/enabled", "artnet/networkIp", "artnet/subnet",  "artnet/universe"};
    QWidget* page(LearnProtocol protocol) const { return &dialog->pageOf(protocol).widget(); }
    // A slot of the page by its name, as a queued or QML caller reaches it.
    static bool invoke(QObject* target, const char* slot) { return QMetaObject::invokeMethod(target, slot); }
    static bool invoke(QObject* target, const char* slot, bool argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(bool, argument));
    }
    static bool invoke(QObject* target, const char* slot, int argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(int, argument));
    }
    static bool invoke(QObject* target, const char* slot, const QString& argument)
    {
        return QMetaObject::invokeMethod(target, slot, Q_ARG(QString, argument));
    }

    // The page's learn switch (its slot by name, or, with none, the call
    // given) turns its protocol on alone, ending another protocol's learning,
    // shows its page and says so once; the operator's click on its learn
    // button turns it off.
    void expectLearnSwitch(LearnProtocol protocol, const char* learnSlot, std::function<void()> switchOn = {})
    {
        SCOPED_TRACE(dialog->pageOf(protocol).title().toStdString());
        const LearnProtocol other = protocol == LearnProtocol::Artnet ? LearnProtocol::Keyboard : LearnProtocol::Artnet;
        dialog->editAssignments(other, true);
        ASSERT_TRUE(LearnModeSwitch::of(other).isLearningActive());
        QSignalSpy toggled(page(protocol), SIGNAL(learningModeToggled(bool)));
        ASSERT_TRUE(toggled.isValid());
        if (learnSlot)
            ASSERT_TRUE(invoke(page(protocol), learnSlot, true));
        else
            switchOn();
        for (LearnProtocol each : allPageProtocols)
            EXPECT_EQ(LearnModeSwitch::of(each).isLearningActive(), each == protocol) << int(each);
        EXPECT_TRUE(dialog->pageOf(protocol).learnButton()->isChecked());
        EXPECT_EQ(dialog->shownProtocol(), protocol);
        ASSERT_EQ(toggled.count(), 1);
        EXPECT_TRUE(toggled.at(0).at(0).toBool());
        // The operator's click on the page's learn button ends it.
        dialog->pageOf(protocol).learnButton()->click();
        EXPECT_FALSE(LearnModeSwitch::of(protocol).isLearningActive());
        ASSERT_EQ(toggled.count(), 2);
        EXPECT_FALSE(toggled.at(1).at(0).toBool());
    }

    // The page's settings and controls sections, under their title bars
    // (named so), fold and unfold by a click on their titles and by their
    // fold slots.
    struct Sections
    {
        const char* settingsBarName;
        const char* controlsBarName;
        const char* settingsSlot;
        const char* controlsSlot;
    };
    void expectSectionsFold(LearnProtocol protocol, const Sections& c)
    {
        const QString open = QStringLiteral("image : url(:/icones/arrows/arrow90_32x32.png);");
        const QString folded = QStringLiteral("image : url(:/icones/arrows/arrow0_32x32.png);");
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QWindow* window = dialog->windowHandle();
        ASSERT_NE(window, nullptr);
        // A press and release on the bar's title, through the window as the
        // operator's mouse comes.
        const auto clickTitle = [&](OV_SettingsSectionTitleBar* bar, Qt::MouseButton button) {
            const QWidget* title = bar->findChild<QLabel*>(QStringLiteral("label_title"));
            const QPoint at = title->mapTo(dialog.get(), title->rect().center());
            ASSERT_EQ(dialog->childAt(at), title) << "the title is on top where it is drawn";
            QTest::mouseClick(window, button, Qt::NoModifier, at);
        };
        BindingPageBase& base = dialog->pageOf(protocol);
        SCOPED_TRACE(base.title().toStdString());
        dialog->showPage(protocol);
        OV_SettingsSectionTitleBar* settingsBar = base.settingsSectionBar();
        OV_SettingsSectionTitleBar* controlsBar = base.controlsSectionBar();
        ASSERT_NE(settingsBar, nullptr);
        ASSERT_NE(controlsBar, nullptr);
        EXPECT_EQ(settingsBar, page(protocol)->findChild<OV_SettingsSectionTitleBar*>(c.settingsBarName));
        EXPECT_EQ(controlsBar, page(protocol)->findChild<OV_SettingsSectionTitleBar*>(c.controlsBarName));
        EXPECT_EQ(settingsBar->title(), QStringLiteral("Settings"));
        EXPECT_EQ(controlsBar->title(), QStringLiteral("Controls"));
        ASSERT_TRUE(spinUntil([&] { return base.settingsPanel()->isVisible(); }));
        // Both sections start open, each bar 28 high with the open arrow,
        // heading its section, top to bottom.
        for (OV_SettingsSectionTitleBar* bar : {settingsBar, controlsBar}) {
            EXPECT_EQ(bar->height(), 28);
            EXPECT_EQ(bar->iconFrame()->styleSheet(), open);
            EXPECT_TRUE(bar->iconFrame()->isVisible());
        }
        const int y[] = {settingsBar->y(), base.settingsPanel()->y(), controlsBar->y(), base.controlsSection()->y()};
        EXPECT_TRUE(std::is_sorted(std::begin(y), std::end(y))) << y[0] << " " << y[1] << " " << y[2] << " " << y[3];
        EXPECT_TRUE(base.controlsSection()->isVisible());
        // The double rule runs on to the page's right edge.
        const QFrame* rule = settingsBar->doubleLine();
        EXPECT_GT(rule->mapTo(page(protocol), QPoint(rule->width(), 0)).x(), page(protocol)->width() - 20);

        clickTitle(settingsBar, Qt::LeftButton);
        EXPECT_TRUE(base.settingsPanel()->isHidden());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), folded);
        EXPECT_TRUE(base.controlsSection()->isVisible()) << "the other section stays";
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), open);
        // Folded, the controls bar moves up under the settings bar, the
        // page's spacing between them.
        ASSERT_TRUE(spinUntil([&] { return controlsBar->y() <= settingsBar->geometry().bottom() + 10; }))
            << controlsBar->y() << " " << settingsBar->geometry().bottom();
        // Any button's release is a click.
        clickTitle(settingsBar, Qt::RightButton);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), open);
        ASSERT_TRUE(spinUntil([&] { return controlsBar->y() == y[2]; })) << controlsBar->y() << " " << y[2];
        const int settingsHeight = base.settingsPanel()->height();

        clickTitle(controlsBar, Qt::LeftButton);
        EXPECT_TRUE(base.controlsSection()->isHidden());
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), folded);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        // The room the rows leave stays empty: the settings keep their size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(base.settingsPanel()->height(), settingsHeight);

        // The fold slots by name, as a connection by signature reaches them.
        ASSERT_TRUE(invoke(page(protocol), c.settingsSlot));
        EXPECT_TRUE(base.settingsPanel()->isHidden());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), folded);
        ASSERT_TRUE(invoke(page(protocol), c.controlsSlot));
        EXPECT_TRUE(base.controlsSection()->isVisible());
        EXPECT_EQ(controlsBar->iconFrame()->styleSheet(), open);
        // Back open: a click on the folded bar.
        clickTitle(settingsBar, Qt::LeftButton);
        EXPECT_TRUE(base.settingsPanel()->isVisible());
        EXPECT_EQ(settingsBar->iconFrame()->styleSheet(), open);
    }

    // The page's reset slot asks before deleting all assignments of its
    // protocol, by the protocol's name.
    void expectResetAsks(LearnProtocol protocol, const char* slot, const char* named)
    {
        std::vector<QString> questions;
        setDialogChoiceInterceptor([&](const DialogChoiceParameters& question) {
            questions.push_back(question.text);
            return false;
        });
        ASSERT_TRUE(invoke(page(protocol), slot)) << slot;
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions.back(), QStringLiteral("Are you sure you want to delete all %1 assignments? "
                                                   "This action cannot be undone.")
                                        .arg(QLatin1String(named)));
        setDialogChoiceInterceptor({});
    }

    // The page's form, shown with one row (a saved binding with a part of
    // every protocol, commanding the master opacity): its learn switch and
    // caption, the header's columns left to right, and the row's command and
    // protocol columns under their headers. more checks the page's own
    // columns in the row's protocol column against the header's labels.
    struct Form
    {
        QString learnText;
        const char* caption;
        QStringList columns;
    };
    void expectForm(LearnProtocol protocol, const Form& c,
                    std::function<void(QWidget* protocolColumn, const std::vector<QLabel*>& labels)> more = {})
    {
        Binding saved;
        saved.command = QStringLiteral("Master / Opacity / Value");
        saved.key = binding::Key(Qt::Key_K);
        saved.osc = binding::OSC(QStringLiteral("/opacity"));
        saved.artnet = binding::Artnet(11);
        MidiMessageInfo control;
        control.channel = 3;
        control.control = 21;
        saved.midi = binding::MIDI(control);
        dialog->addMissingBindingRows(saved);
        dialog->resize(dialog->maximumSize());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        SCOPED_TRACE(c.learnText.toStdString());
        dialog->showPage(protocol);
        BindingPageBase& base = dialog->pageOf(protocol);
        QWidget* shown = page(protocol);
        ASSERT_TRUE(spinUntil([&] { return shown->isVisible(); }));
        EXPECT_EQ(base.learnButton()->objectName(), QStringLiteral("pb_learn"));
        EXPECT_EQ(base.learnButton()->text(), c.learnText);
        EXPECT_TRUE(base.learnButton()->isCheckable());
        auto* caption = shown->findChild<QLabel*>(QLatin1String(c.caption));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QStringLiteral("Assignments"));
        EXPECT_EQ(base.deleteAllButton()->text(), QStringLiteral("Delete all assignments"));
        // Every text shows whole.
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(base.learnButton()),
                                        static_cast<QAbstractButton*>(base.deleteAllButton())})
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                << button->text().toStdString();
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());

        // The header's labels, left to right.
        auto* header = shown->findChild<QWidget*>(QStringLiteral("widget_tableHeader"));
        ASSERT_NE(header, nullptr);
        std::vector<QLabel*> labels;
        for (QLabel* label : header->findChildren<QLabel*>())
            labels.push_back(label);
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QStringList texts;
        for (QLabel* label : labels)
            texts << label->text();
        ASSERT_EQ(texts, c.columns);
        // The row's command and protocol columns start under their headers.
        const std::vector<BindingWidget*> rows = base.rowWidgets();
        ASSERT_EQ(rows.size(), 1u);
        const auto leftOf = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
        auto* commandColumn = rows.front()->findChild<QLabel*>(QStringLiteral("command"));
        ASSERT_NE(commandColumn, nullptr);
        EXPECT_TRUE(commandColumn->text().endsWith(saved.command)) << commandColumn->text().toStdString();
        EXPECT_NEAR(leftOf(commandColumn), leftOf(labels[0]), 1);
        EXPECT_NEAR(commandColumn->width(), labels[0]->width(), 1);
        QWidget* protocolColumn = nullptr;
        for (QWidget* child : rows.front()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child != commandColumn
                && (!protocolColumn || leftOf(child) < leftOf(protocolColumn)))
                protocolColumn = child;
        ASSERT_NE(protocolColumn, nullptr);
        EXPECT_NEAR(leftOf(protocolColumn), leftOf(labels[1]), 2)
            << protocolColumn->objectName().toStdString() << " " << protocolColumn->metaObject()->className();
        if (more)
            more(protocolColumn, labels);
    }

    // Escape on the shown page closes the dialog; another key stops at the
    // page.
    void expectEscapeCloses(LearnProtocol protocol)
    {
        dialog->show();
        dialog->showPage(protocol);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QWidget* shown = page(protocol);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(shown, &other);
        EXPECT_TRUE(other.isAccepted());
        EXPECT_TRUE(dialog->isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(shown, &escape);
        EXPECT_TRUE(spinUntil([&] { return !dialog->isVisible(); }));
    }
};

// The two threadings every page test runs in, as its suite's names.
inline std::string pageThreadingName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "SingleThreaded" : "RenderThread";
}

} // namespace OV2::test
