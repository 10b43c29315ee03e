#pragma once

// A combo box's entry picked as an operator picks it: the list opened and
// the entry clicked.

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace OV2::test {

// Opens the box's list, clicks the entry at index and waits for the list
// to close.
inline void pickFromList(QComboBox* box, int index)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(spinUntil([&] { return view->isVisible(); }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    ASSERT_TRUE(spinUntil([&] { return !view->isVisible(); }));
}

} // namespace OV2::test
