/*
 * Checks where a setting comes from: an environment variable wins over the ini file, the file over
 * the caller's default, and without a default the result is empty. The fixture writes a small ini
 * file and names it in CORETEST_CONFIG, and each test adjusts the environment before it builds its
 * Settings.
 */
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the application "coretest" at a file of its own and clears its variables.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("coretest.ini"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[database]\nhost=db.local\nuser=relatorio\nlist=a,b,c\n\n[ui]\nlanguage=2\n");
        // Closing flushes the text to disk before a Settings object opens the file by name.
        file.close();
        qputenv("CORETEST_CONFIG", path_.toLocal8Bit());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a variable left set would reach the
        // tests that run later.
        for (const char* name :
             {"CORETEST_CONFIG", "CORETEST_DATABASE_HOST", "CORETEST_MY_APP_KEY", "XDG_CONFIG_HOME"})
            qunsetenv(name);
    }

    // The directory and the file in it are deleted with the fixture, which is built anew for each
    // test.
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(SettingsTest, ReadsTheFileNamedByTheEnvironment)
{
    const core::Settings settings(QStringLiteral("coretest"));
    EXPECT_EQ(settings.filePath(), path_);
    EXPECT_EQ(settings.value(QStringLiteral("database/host")), QStringLiteral("db.local"));
    EXPECT_EQ(settings.value(QStringLiteral("ui/language")), QStringLiteral("2"));
    // Qt's ini reader returns unquoted commas as a string list, but the caller must get the single
    // text back.
    EXPECT_EQ(settings.value(QStringLiteral("database/list")), QStringLiteral("a,b,c"));
    EXPECT_EQ(settings.value(QStringLiteral("database/port"), QStringLiteral("5432")),
              QStringLiteral("5432"));
    EXPECT_EQ(settings.value(QStringLiteral("database/port")), QString());
}

TEST_F(SettingsTest, EnvironmentOverridesTheFile)
{
    qputenv("CORETEST_DATABASE_HOST", "override");
    const core::Settings settings(QStringLiteral("coretest"));
    EXPECT_EQ(settings.value(QStringLiteral("database/host")), QStringLiteral("override"));
    EXPECT_EQ(settings.value(QStringLiteral("database/user")), QStringLiteral("relatorio"));
    // Set after the object was built, yet it must be seen. A variable that is set but empty still
    // counts, so "fallback" is not used. Both the space and the slash of the key become
    // underscores.
    qputenv("CORETEST_MY_APP_KEY", "");
    EXPECT_EQ(settings.value(QStringLiteral("my app/key"), QStringLiteral("fallback")), QString());
}

TEST_F(SettingsTest, DefaultFileLivesUnderTheConfigHome)
{
    qunsetenv("CORETEST_CONFIG");
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    const core::Settings settings(QStringLiteral("coretest"));
    EXPECT_EQ(settings.filePath(), dir_.path() + QStringLiteral("/coretest/coretest.conf"));
    // The fixture's coretest.ini holds a host and lies in the same directory, so "none" proves
    // that it is no longer read.
    EXPECT_EQ(settings.value(QStringLiteral("database/host"), QStringLiteral("none")),
              QStringLiteral("none"));
}

}  // namespace
