/*
 * Tests how the application object routes errors, owns QObjects and delivers events. The guard
 * tests install recording handlers and check who received an error, or what went to standard error
 * when nobody did. The ownership tests log the order in which objects are destroyed. The
 * application object is one instance shared by the whole process, so the fixtures reset its
 * handlers and free its objects around each test.
 */
#include "core/Application.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using core::Application;

// One call to a handler: which handler it was, the sender it got and the message of the error.
struct Routed {
    QString handler;
    QObject* sender = nullptr;
    QString message;
};

// Each test starts with no handler installed and records what reaches the handlers.
class GuardTest : public testing::Test {
protected:
    void SetUp() override
    {
        app().setErrorHandler({});
        app().setDefaultErrorHandler({});
    }
    // The same reset as before the test. It also drops the recorders, which hold a pointer to this
    // fixture and must not be called once it is gone.
    void TearDown() override { SetUp(); }

    static Application& app() { return Application::instance(); }

    // Makes a handler that files its calls under name. The lambda keeps the pointer and not the
    // text, so name must be a string literal or live as long as the handler.
    Application::ErrorHandler recorder(const char* name)
    {
        return [this, name](QObject* sender, const core::Error& error) {
            routed_.push_back({QString::fromLatin1(name), sender, error.message()});
        };
    }

    std::vector<Routed> routed_;
    QObject sender_;
};

TEST_F(GuardTest, NormalRunReturnsTrue)
{
    app().setErrorHandler(recorder("handler"));
    int runs = 0;
    EXPECT_TRUE(app().guard(&sender_, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(routed_.empty());
}

TEST_F(GuardTest, QuietAbortIsDropped)
{
    // Both handlers are installed and standard error is captured, so a quiet abort that surfaced
    // in any of the three places would fail the test. guard still returns false, as the work did
    // not finish.
    app().setErrorHandler(recorder("handler"));
    app().setDefaultErrorHandler(recorder("default"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app().guard(&sender_, [] { core::quietAbort(); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(routed_.empty());
}

TEST_F(GuardTest, ErrorsReachTheInstalledHandlerWithTheSender)
{
    app().setErrorHandler(recorder("handler"));
    app().setDefaultErrorHandler(recorder("default"));
    EXPECT_FALSE(app().guard(
        &sender_, [] { throw core::DatabaseError(QStringLiteral("ORA-00942: tabela não existe")); }));
    // A standard exception arrives as a core::Error too, with its what() read as UTF-8: the bytes
    // C3 A9 become "é". A null sender is accepted.
    EXPECT_FALSE(app().guard(nullptr, [] { throw std::runtime_error("falha \xc3\xa9"); }));
    ASSERT_EQ(routed_.size(), 2u);
    EXPECT_EQ(routed_[0].handler, QStringLiteral("handler"));
    EXPECT_EQ(routed_[0].sender, &sender_);
    EXPECT_EQ(routed_[0].message, QStringLiteral("ORA-00942: tabela não existe"));
    EXPECT_EQ(routed_[1].handler, QStringLiteral("handler"));
    EXPECT_EQ(routed_[1].message, QStringLiteral("falha é"));
}

TEST_F(GuardTest, WithoutHandlerTheDefaultShowsTheError)
{
    app().setDefaultErrorHandler(recorder("default"));
    EXPECT_FALSE(app().guard(&sender_, [] { throw core::Error(QStringLiteral("Erro no filtro!")); }));
    ASSERT_EQ(routed_.size(), 1u);
    EXPECT_EQ(routed_[0].handler, QStringLiteral("default"));
    EXPECT_EQ(routed_[0].message, QStringLiteral("Erro no filtro!"));
    // The default handler does not count as an installed one.
    EXPECT_FALSE(app().hasErrorHandler());
}

TEST_F(GuardTest, UnknownObjectsGoToTheDefaultOnly)
{
    app().setErrorHandler(recorder("handler"));
    app().setDefaultErrorHandler(recorder("default"));
    // An int carries no message, so the error gets a fixed text and skips the installed handler,
    // although one is set.
    EXPECT_FALSE(app().guard(&sender_, [] { throw 42; }));
    ASSERT_EQ(routed_.size(), 1u);
    EXPECT_EQ(routed_[0].handler, QStringLiteral("default"));
    EXPECT_EQ(routed_[0].message, QStringLiteral("Erro desconhecido"));
}

TEST_F(GuardTest, WithNoHandlerAtAllTheErrorGoesToStderr)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app().guard(&sender_, [] { throw core::Error(QStringLiteral("Material Inválido")); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Material Inválido\n");
}

TEST_F(GuardTest, AThrowingHandlerIsContained)
{
    // When the handler itself throws, guard still returns false instead of letting the exception
    // out. Standard error then shows the original error first and the handler's own after it.
    app().setErrorHandler([](QObject*, const core::Error&) { throw std::runtime_error("handler broke"); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app().guard(&sender_, [] { throw core::Error(QStringLiteral("original")); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "original\nhandler broke\n");
}

TEST_F(GuardTest, HandleCurrentExceptionOutsideACatchDoesNothing)
{
    app().setErrorHandler(recorder("handler"));
    // No exception is active here. A bare rethrow in that state would end the process through
    // std::terminate, so the call has to notice it and return.
    app().handleCurrentException(&sender_);
    EXPECT_TRUE(routed_.empty());
}

TEST(Errors, MessageAndUtf8Copy)
{
    // The message is kept as a QString and what() gives its UTF-8 form, in which "á" is the two
    // bytes C3 A1.
    const core::Error error(QStringLiteral("Tipo de dado inválido!"));
    EXPECT_STREQ(error.what(), "Tipo de dado inv\xc3\xa1lido!");
    EXPECT_TRUE(core::Abort().message().isEmpty());
}

// Records destruction order by object name.
class OwnedTest : public testing::Test {
protected:
    // Creates a named object that logs its name when destroyed. The name is captured as a pointer
    // because the signal comes from the QObject destructor, late in the object's life.
    QObject* make(const char* name, QObject* parent = nullptr)
    {
        auto* object = new QObject(parent);
        object->setObjectName(QString::fromLatin1(name));
        QObject::connect(object, &QObject::destroyed,
                         [this, name] { destroyed_ << QString::fromLatin1(name); });
        return object;
    }
    // Frees what a failed test left owned while destroyed_ still exists, since the logging lambdas
    // write to it.
    void TearDown() override { Application::instance().freeOwned(); }

    QStringList destroyed_;
};

TEST_F(OwnedTest, FreedInCreationOrderAfterRelease)
{
    Application& app = Application::instance();
    QObject* a = make("a");
    QObject* b = make("b");
    QObject* c = make("c");
    app.own(a);
    app.own(b);
    app.own(c);
    // release destroys the object at once, as the log shows; it does not hand it back to the
    // caller. The remaining two keep their order.
    app.release(b);
    EXPECT_EQ(destroyed_, QStringList{QStringLiteral("b")});
    ASSERT_EQ(app.owned().size(), 2u);
    EXPECT_EQ(app.owned()[0], a);
    EXPECT_EQ(app.owned()[1], c);
    app.freeOwned();
    EXPECT_EQ(destroyed_, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(app.owned().empty());
}

TEST_F(OwnedTest, ObjectsQtDestroyedFirstAreSkipped)
{
    Application& app = Application::instance();
    QObject* parent = make("parent");
    QObject* child = make("child", parent);
    app.own(child);
    app.own(parent);
    // QObject emits destroyed before deleting its children, so the log reads parent, then child.
    // Both entries stay in the owned list as null pointers, and freeOwned must pass over them
    // without deleting twice.
    delete parent;  // takes the child with it
    ASSERT_EQ(app.owned().size(), 2u);
    EXPECT_TRUE(app.owned()[0].isNull());
    app.freeOwned();
    EXPECT_EQ(destroyed_, (QStringList{QStringLiteral("parent"), QStringLiteral("child")}));
}

TEST_F(OwnedTest, ReleaseLeavesObjectsItDoesNotOwn)
{
    // The object is on the stack, so a release that deleted things it does not own would corrupt
    // memory here. Null is accepted as well.
    QObject stranger;
    Application::instance().release(&stranger);
    Application::instance().release(nullptr);
    EXPECT_TRUE(Application::instance().owned().empty());
}

TEST(ProcessMessages, DeliversPendingEvents)
{
    Application::processMessages();  // no application object yet: nothing to do
    // QCoreApplication keeps references to argc and argv, so they are declared first and outlive
    // it.
    int argc = 1;
    char name[] = "core_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication qapp(argc, argv);
    bool delivered = false;
    // A queued call waits in the event queue, so delivered stays false until processMessages runs
    // it.
    QMetaObject::invokeMethod(
        &qapp, [&] { delivered = true; }, Qt::QueuedConnection);
    Application::processMessages();
    EXPECT_TRUE(delivered);
}

}  // namespace
