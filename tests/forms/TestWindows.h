/*
 * Supplies the windows and the base fixture for the form tests. Fields puts the same four widgets
 * on whichever form class it is given, and ReportWindow adds a code field and records each print
 * click and field exit. WindowTest replaces message boxes and the application's error handler with
 * lists, so a test runs without anyone answering and can compare what was shown. The hooks are
 * shared by the whole process, so each test installs them in SetUp and clears them in TearDown.
 */
#pragma once

#include "C_Form5.h"
#include "C_Print_Form.h"
#include "ModalHelper.h"
#include "OnExit.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "widgets/CodeEdit.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace testwindows {

// Tab order: first, memo, grid (three columns), last.
template <class Base>
class Fields : public Base {
public:
    // Qt adds widgets to the tab chain as they are created, so the order of creation here is the
    // tab order.
    Fields()
    {
        first = new QLineEdit(this);
        first->setGeometry(10, 45, 80, 20);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(10, 70, 80, 40);
        grid = new widgets::DataGrid(this);
        grid->setGeometry(100, 45, 200, 80);
        grid->setModel(&model);
        last = new QLineEdit(this);
        last->setGeometry(10, 130, 80, 20);
    }

    // Two rows and three columns; the tests of Enter in the grid rely on column 2 being the last.
    QStandardItemModel model{2, 3};
    QLineEdit* first = nullptr;
    QPlainTextEdit* memo = nullptr;
    widgets::DataGrid* grid = nullptr;
    QLineEdit* last = nullptr;
};

using SingleWindow = Fields<TF_Single_Form5>;

// A report window as the module derives them: one handler for both print buttons, and
// a code field whose exit rejects negative codes ("show message, focus back, abort").
class ReportWindow : public Fields<TF_Print_Form> {
public:
    ReportWindow()
    {
        setObjectName(QStringLiteral("F_Relatorio_Teste"));
        code = new widgets::CodeEdit(this);
        code->setGeometry(200, 130, 60, 20);
        // Places the code after the last field, so Tab or Enter from it wraps to the first one.
        setTabOrder(last, code);
        forms::onExit(code, [this] { Edit_CodigoExit(); });
        forms::onExit(first, [this] { ++firstExits; });
    }

    void B_VisualizaClick(QObject* sender) override { Imprime_Visualiza(sender); }
    void B_ImprimeClick(QObject* sender) override { Imprime_Visualiza(sender); }

    // Records the sender before calling whenClicked, so a click counts even when the callback
    // throws.
    void Imprime_Visualiza(QObject* sender)
    {
        senders.push_back(sender);
        if (whenClicked)
            whenClicked(sender);
    }

    // Counts the exit before validating, so rejected exits are included. Zero and above pass; -5
    // shows the message, takes the focus back and then aborts. The abort must come last because
    // nothing after it would run.
    void Edit_CodigoExit()
    {
        ++codeExits;
        if (code->value() >= 0)
            return;
        widgets::error(this, QStringLiteral("Código Inválido"));
        code->setFocus();
        core::quietAbort();
    }

    widgets::CodeEdit* code = nullptr;
    std::vector<QObject*> senders;
    // May be empty, in which case a click is only recorded.
    std::function<void(QObject*)> whenClicked;
    int codeExits = 0;
    int firstExits = 0;
};

// Records the messages shown and the errors that reach the application's handler, and
// checks that each test leaves no window open.
class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Answers Ok at once, so no real box opens to block the test.
        widgets::setMessageHook([this](widgets::MessageKind, const QString&, const QString& text) {
            messages << text;
            return QMessageBox::Ok;
        });
        core::Application::instance().setErrorHandler(
            [this](QObject*, const core::Error& e) { errors << e.message(); });
    }

    // The hooks capture this fixture and have to go before it is destroyed. By now every window a
    // test opened must be closed or destroyed.
    void TearDown() override
    {
        widgets::setMessageHook({});
        core::Application::instance().setErrorHandler({});
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty())
            << support::openTopLevelWindows().join(", ").toStdString();
    }

    // Focus and key handling need an active window, so this waits for the activation instead of
    // assuming it follows show().
    static void showActive(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList messages;
    QStringList errors;
};

}  // namespace testwindows
