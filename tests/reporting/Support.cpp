#include "Support.h"

#include <QProcess>

namespace reporting::test {

QApplication& application() {
    static int argc = 1;
    static char name[] = "reporting_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

std::vector<const TextItem*> texts(const Page& page) {
    std::vector<const TextItem*> out;
    for (const Primitive& p : page.items) {
        if (const auto* t = std::get_if<TextItem>(&p))
            out.push_back(t);
    }
    return out;
}

QStringList textStrings(const Page& page) {
    QStringList out;
    for (const TextItem* t : texts(page))
        out << t->text;
    return out;
}

QStringList allTexts(const Document& document) {
    QStringList out;
    for (const Page& page : document.pages())
        out << textStrings(page);
    return out;
}

const TextItem* findText(const Page& page, const QString& text) {
    for (const TextItem* t : texts(page)) {
        if (t->text == text)
            return t;
    }
    return nullptr;
}

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace reporting::test
