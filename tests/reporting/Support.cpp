/*
 * Gives the report tests one QApplication for the whole run and helpers that read laid-out pages
 * back as plain values. texts() picks the text items out of a page's mixed primitives;
 * textStrings() and findText() work on its result, and allTexts() strings those together over the
 * copies that pagesOf() collects.
 */
#include "Support.h"

#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace reporting::test {

namespace {

// Layout measures text and the viewer needs widgets: one application for the whole run,
// gone before the program's static objects are.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    // QApplication holds on to argc and argv for as long as it lives, so both are members declared
    // ahead of app_ and destroyed after it.
    int argc_ = 1;
    char name_[16] = "reporting_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

std::vector<const TextItem*> texts(const Page& page)
{
    // The pointers lead into page.items, so they are valid only while that page lives and its
    // items stay unchanged.
    std::vector<const TextItem*> out;
    for (const Primitive& p : page.items) {
        if (const auto* t = std::get_if<TextItem>(&p))
            out.push_back(t);
    }
    return out;
}

QStringList textStrings(const Page& page)
{
    QStringList out;
    for (const TextItem* t : texts(page))
        out << t->text;
    return out;
}

std::vector<Page> pagesOf(const Document& document)
{
    std::vector<Page> pages;
    for (int i = 0; i < document.pageCount(); ++i)
        pages.push_back(document.page(i));
    return pages;
}

QStringList allTexts(const Document& document)
{
    QStringList out;
    for (const Page& page : pagesOf(document))
        out << textStrings(page);
    return out;
}

const TextItem* findText(const Page& page, const QString& text)
{
    for (const TextItem* t : texts(page)) {
        if (t->text == text)
            return t;
    }
    return nullptr;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    // Only standard output is returned; a program that cannot start gives an empty string.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace reporting::test
