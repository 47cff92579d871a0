/*
 * Checks how a report window reacts to its print buttons, keys and field exits. Each test drives
 * the fixture's ReportWindow with clicks or keys, then reads what the window recorded (senders and
 * exit counts) and what the base fixture recorded (messages and errors). A click first runs the
 * exit of the focused field and then the shared handler, so a failing exit leaves senders empty.
 * The window is shown and active before each test body, which the focus and key checks depend on.
 */
#include "TestWindows.h"

#include <QAction>
#include <QDialog>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using testwindows::ReportWindow;

class PrintFormTest : public testwindows::WindowTest {
protected:
    // The base comes first so that its message and error recorders are in place before the window
    // is shown.
    void SetUp() override
    {
        WindowTest::SetUp();
        showActive(window);
    }

    // The window is a member and still exists here, so it must be closed before the base checks
    // that no window is left open.
    void TearDown() override
    {
        window.close();
        WindowTest::TearDown();
    }

    // Selecting everything makes the typed text replace the old code. The focus stays in the
    // field, so its exit has not run yet when this returns.
    void typeCode(const QString& text)
    {
        window.code->setFocus();
        window.code->selectAll();
        QTest::keyClicks(window.code, text);
    }

    ReportWindow window;
};

TEST_F(PrintFormTest, ShowEnablesPreviewAndPrint)
{
    // SetUp has already shown the window; it is hidden so that the second show has disabled
    // buttons to enable again.
    window.hide();
    window.B_Visualiza->setEnabled(false);
    window.B_Imprime->setEnabled(false);
    showActive(window);
    EXPECT_TRUE(window.B_Visualiza->isEnabled());
    EXPECT_TRUE(window.B_Imprime->isEnabled());
}

TEST_F(PrintFormTest, OneHandlerServesBothButtonsAndTellsThemBySender)
{
    window.B_Visualiza->click();
    window.B_Imprime->click();
    EXPECT_EQ(window.senders, (std::vector<QObject*>{window.B_Visualiza, window.B_Imprime}));
    EXPECT_TRUE(errors.isEmpty());
}

// Ctrl+L, Ctrl+P and Esc trigger the menu items, yet no print handler runs and the window stays
// open. The Alt keys go to the buttons.
TEST_F(PrintFormTest, AltKeysClickTheButtonsWhileMenuShortcutsDoNothing)
{
    QSignalSpy visualizaItem(window.Visualiza1, &QAction::triggered);
    QSignalSpy imprimeItem(window.Imprime1, &QAction::triggered);
    QSignalSpy sairItem(window.Sair1, &QAction::triggered);
    window.first->setFocus();

    QTest::keyClick(window.first, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(window.first, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(window.first, Qt::Key_Escape);
    EXPECT_EQ(visualizaItem.count(), 1);
    EXPECT_EQ(imprimeItem.count(), 1);
    EXPECT_EQ(sairItem.count(), 1);
    EXPECT_TRUE(window.senders.empty());
    EXPECT_TRUE(window.isVisible());

    QTest::keyClick(window.first, Qt::Key_V, Qt::AltModifier);
    // The click made by an Alt key may arrive after keyClick returns, so the test waits for the
    // handler instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.senders.size() == 1; }));
    QTest::keyClick(window.first, Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.senders.size() == 2; }));
    EXPECT_EQ(window.senders, (std::vector<QObject*>{window.B_Visualiza, window.B_Imprime}));

    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

TEST_F(PrintFormTest, AClickWhileOneRunsDoesNothingAndShowsNothing)
{
    // The preview is a modal window: its event loop runs inside the first click.
    std::size_t handledDuringPreview = 0;
    window.whenClicked = [&](QObject*) {
        // Must be created before exec(), which blocks. Its callback runs inside the preview's
        // event loop, while the first click is still being handled.
        support::ModalHelper clickAgain([&](QWidget* preview) {
            window.B_Visualiza->click();
            window.B_Imprime->click();
            // Still 1 if both inner clicks were ignored: only the outer click has been recorded.
            handledDuringPreview = window.senders.size();
            static_cast<QDialog*>(preview)->reject();
        });
        QDialog preview(&window);
        preview.exec();
        EXPECT_TRUE(clickAgain.fired());
    };
    window.B_Visualiza->click();
    EXPECT_EQ(handledDuringPreview, 1u);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());

    // Removes the callback so that the next click does not open another preview. The final list of
    // two senders also shows that the ignored clicks were not kept for later.
    window.whenClicked = nullptr;
    window.B_Imprime->click();
    EXPECT_EQ(window.senders, (std::vector<QObject*>{window.B_Visualiza, window.B_Imprime}));
}

// The block against a second click must be lifted when the handler throws too, or the second click
// would not be recorded.
TEST_F(PrintFormTest, AfterAHandlerErrorTheNextClickWorks)
{
    window.whenClicked = [](QObject*) { throw core::DatabaseError(QStringLiteral("ORA-00942")); };
    window.B_Visualiza->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("ORA-00942")});

    window.whenClicked = nullptr;
    window.B_Visualiza->click();
    EXPECT_EQ(window.senders.size(), 2u);
    EXPECT_EQ(errors.size(), 1);
}

// The first click makes the field's exit reject -5, which shows the message and ends the click.
// With 7 the exit passes and the same click reaches the handler.
TEST_F(PrintFormTest, ExitValidationOfTheFocusedFieldRunsFirstAndCanStopTheClick)
{
    typeCode(QStringLiteral("-5"));
    window.B_Visualiza->click();
    EXPECT_EQ(window.codeExits, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Código Inválido")});
    EXPECT_TRUE(window.senders.empty());
    EXPECT_TRUE(errors.isEmpty());  // a quiet abort
    EXPECT_TRUE(window.code->hasFocus());

    typeCode(QStringLiteral("7"));
    window.B_Visualiza->click();
    EXPECT_EQ(window.codeExits, 2);
    EXPECT_EQ(window.senders.size(), 1u);
    EXPECT_EQ(messages.size(), 1);
    // After a successful click no widget has the focus: the field has lost it and the button does
    // not keep it.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(PrintFormTest, AFailedExitKeepsTheFocusAndRunsNoOtherExit)
{
    window.last->setFocus();
    // Read after the focus has gone to the last field, so exits caused by setting up the test are
    // not counted.
    const int firstExitsBefore = window.firstExits;
    typeCode(QStringLiteral("-5"));
    QTest::keyClick(window.code, Qt::Key_Tab);  // the next tab stop is the first field
    EXPECT_TRUE(window.code->hasFocus());
    EXPECT_EQ(window.codeExits, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Código Inválido")});
    EXPECT_EQ(window.firstExits, firstExitsBefore);  // it held the focus only until the code failed

    typeCode(QStringLiteral("3"));
    // Now the exit accepts the code, and Enter wraps from the last tab stop to the first field.
    QTest::keyClick(window.code, Qt::Key_Return);
    EXPECT_TRUE(window.first->hasFocus());
    EXPECT_EQ(window.codeExits, 2);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(PrintFormTest, AnExitErrorIsHandedOnAndEndsTheClick)
{
    // Gives the last field an exit that throws a real error. Unlike a quiet abort it must reach
    // the application's handler, but it also keeps the focus and stops the click.
    forms::onExit(window.last, [] { throw core::DatabaseError(QStringLiteral("conexão perdida")); });
    window.last->setFocus();
    window.B_Imprime->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("conexão perdida")});
    EXPECT_TRUE(window.senders.empty());
    EXPECT_TRUE(window.last->hasFocus());
}

TEST_F(PrintFormTest, ConfigureShowsThePrintDialogWithPageRanges)
{
    bool pageRanges = false;
    // Prepared before the call because the dialog is modal. It reads the option while the dialog
    // exists and then rejects it, so nothing is printed.
    support::ModalHelper answer(
        [&](QWidget* dialog) {
            pageRanges = static_cast<QPrintDialog*>(dialog)->testOption(QAbstractPrintDialog::PrintPageRange);
            static_cast<QDialog*>(dialog)->reject();
        },
        support::ModalHelper::ofClass("QPrintDialog"));
    window.B_ConfiguraClick(&window);
    EXPECT_TRUE(answer.fired());
    EXPECT_TRUE(pageRanges);
}

}  // namespace
