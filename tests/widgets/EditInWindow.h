#pragma once

#include "ModalHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// A shown, active window with the edit under test followed by a plain edit, so Tab
// leaves the edit under test.
template <class Edit>
class EditInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit = new Edit);
        layout->addWidget(next = new QLineEdit);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        window.close();
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    QWidget window;
    Edit* edit = nullptr;
    QLineEdit* next = nullptr;
};
