/*
 * Checks the message functions in two ways: through a hook that records each message and supplies
 * the answer, and with real modal boxes once that hook is removed. The fixture installs the
 * recording hook before each test and clears the hooks afterwards. The last test goes through the
 * application's guard, where an ordinary error must end up as a message and a quiet abort must
 * not.
 */
#include "widgets/MessageBox.h"
#include "ModalHelper.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "widgets/ErrorBox.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using widgets::MessageKind;

// What the hook received for one message, kept in order of arrival.
struct Message {
    MessageKind kind;
    QString title;
    QString text;
};

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        widgets::setMessageHook([this](MessageKind kind, const QString& title, const QString& text) {
            shown.push_back({kind, title, text});
            return answer;
        });
    }

    void TearDown() override
    {
        widgets::setMessageHook({});
        widgets::setBeepHook({});
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    std::vector<Message> shown;
    // Read at the moment of each call, so a test changes the reply of the next message by
    // assigning it. Yes makes confirm return true and No makes it return false.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(MessageBoxTest, TheHookReceivesEveryKindWithItsTitle)
{
    widgets::error(nullptr, QStringLiteral("e"));
    widgets::warning(nullptr, QStringLiteral("w"));
    widgets::information(nullptr, QStringLiteral("i"));
    answer = QMessageBox::Yes;
    EXPECT_TRUE(widgets::confirm(nullptr, QStringLiteral("c?")));
    answer = QMessageBox::No;
    EXPECT_FALSE(widgets::confirm(nullptr, QStringLiteral("c?")));

    // Stops the test on a wrong count, since the loop below uses the same index for expected,
    // which has five entries.
    ASSERT_EQ(shown.size(), 5u);
    const struct {
        MessageKind kind;
        const char* title;
        const char* text;
    } expected[] = {
        {MessageKind::Error, "Erro", "e"},
        {MessageKind::Warning, "Atenção", "w"},
        {MessageKind::Information, "Informação", "i"},
        {MessageKind::Confirmation, "Confirmação", "c?"},
        {MessageKind::Confirmation, "Confirmação", "c?"},
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].kind, expected[i].kind);
        EXPECT_EQ(shown[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(shown[i].text, QString::fromUtf8(expected[i].text));
    }
}

TEST_F(MessageBoxTest, WithoutAHookARealModalBoxIsShown)
{
    widgets::setMessageHook({});
    QString title;
    QString text;
    // The helper has to exist before the call below, because a modal box does not return until it
    // is closed; the callback reads the box and closes it from within. The class filter is what
    // makes the static_cast valid.
    support::ModalHelper helper(
        [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            title = box->windowTitle();
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        },
        support::ModalHelper::ofClass("QMessageBox"));
    widgets::error(nullptr, QStringLiteral("Material Inválido"));
    EXPECT_TRUE(helper.fired());
    EXPECT_EQ(title, QStringLiteral("Erro"));
    EXPECT_EQ(text, QStringLiteral("Material Inválido"));
}

TEST_F(MessageBoxTest, AnErrorsDetailsStayBehindTheDetailsButton)
{
    widgets::setMessageHook({});
    QString text;
    QString details;
    support::ModalHelper helper(
        [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            text = box->text();
            // Read from the box's own details property, so the technical text must not have been
            // merged into the main text.
            details = box->detailedText();
            QTest::keyClick(box, Qt::Key_Return);
        },
        support::ModalHelper::ofClass("QMessageBox"));
    widgets::error(nullptr, QStringLiteral("Confira o servidor."),
                   QStringLiteral("connection to server failed: No such file or directory"));
    EXPECT_TRUE(helper.fired());
    EXPECT_EQ(text, QStringLiteral("Confira o servidor."));
    EXPECT_EQ(details, QStringLiteral("connection to server failed: No such file or directory"));
}

TEST_F(MessageBoxTest, BeepAndClipboardAreObservable)
{
    int beeps = 0;
    // The hook counts beeps in a local variable; TearDown removes it once the test has ended.
    widgets::setBeepHook([&] { ++beeps; });
    widgets::beep();
    widgets::beep();
    EXPECT_EQ(beeps, 2);

    // The carriage return must survive the round trip, not just the line feed.
    widgets::setClipboardText(QStringLiteral("linha 1\r\nlinha 2"));
    EXPECT_EQ(widgets::clipboardText(), QStringLiteral("linha 1\r\nlinha 2"));
}

TEST_F(MessageBoxTest, DefaultErrorBoxShowsUnhandledErrorsButNotQuietAborts)
{
    auto& app = core::Application::instance();
    // The application object is shared by the whole program, so a handler already installed would
    // make the result below meaningless.
    ASSERT_FALSE(app.hasErrorHandler());
    widgets::installDefaultErrorBox();

    // guard reports false for both failures, so its result does not tell them apart; the single
    // recorded message does.
    EXPECT_FALSE(app.guard(nullptr, [] { throw core::Error(QStringLiteral("Falha na leitura")); }));
    EXPECT_FALSE(app.guard(nullptr, [] { core::quietAbort(); }));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].title, QStringLiteral("Erro"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Falha na leitura"));
}

}  // namespace
