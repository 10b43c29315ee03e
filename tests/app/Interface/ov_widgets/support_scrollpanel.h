#pragma once

// A tall scrolling panel holding one editor at its top, shown and waited
// for: the wheel tests turn the wheel over the editor's controls and watch
// the panel's scroll bar.

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace OV2::test {

struct ScrollPanel
{
    // The panel owns the editor.
    explicit ScrollPanel(QWidget* editor, int width = 320)
    {
        auto* contents = new QWidget;
        auto* column = new QVBoxLayout(contents);
        column->addWidget(editor);
        column->addSpacing(2000);
        panel.setWidget(contents);
        panel.setWidgetResizable(true);
        panel.resize(width, 200);
        panel.show();
        exposed = QTest::qWaitForWindowExposed(&panel, 30000);
        panel.activateWindow();
        active = spinUntil([&] { return panel.isActiveWindow(); });
    }
    QScrollBar* bar() const { return panel.verticalScrollBar(); }

    QScrollArea panel;
    bool exposed = false;
    bool active = false;
};

} // namespace OV2::test
