#include "PdfWriter.h"

#include "PdfFile.h"
#include "PdfPageContent.h"
#include "PdfResources.h"

#include <QDateTime>

#include <cmath>
#include <variant>
#include <vector>

namespace reporting::detail {

namespace {

QByteArray textString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        appendHex4(hex, c.unicode());
    return hex + '>';
}

QByteArray dateString(const QDateTime& time)
{
    const int offset = time.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return "(D:" + (time.toString(QStringLiteral("yyyyMMddHHmmss")) + zone).toLatin1() + ')';
}

}  // namespace

class PdfWriter::Impl {
public:
    Impl(const QString& fileName, const QString& title)
        : file_(fileName), resources_(file_), content_(resources_), title_(title), catalog_(file_.reserve()),
          pageTree_(file_.reserve())
    {}

    void addPage(const Page& page)
    {
        const double width = page.size.width() * kPointsPerMm;
        const double height = page.size.height() * kPointsPerMm;
        content_.begin(height);
        for (const Primitive& item : page.items)
            std::visit(content_, item);
        deflate(content_.end(), compressed_);
        const int contents = file_.reserve();
        file_.stream(contents, "/Filter /FlateDecode", compressed_);
        const int object = file_.reserve();
        file_.object(object, "<< /Type /Page /Parent " + ref(pageTree_) + " /MediaBox [0 0 " + number(width)
                                 + ' ' + number(height) + "] /Resources "
                                 + resources_.dictionary(content_.faces(), content_.images()) + " /Contents "
                                 + ref(contents) + " >>");
        pages_.push_back(object);
    }

    void finish()
    {
        if (pages_.empty())
            addPage(Page{QSizeF(210, 297), {}});  // viewers refuse a file without pages
        resources_.writeFonts();
        QByteArray kids;
        for (const int page : pages_)
            kids += ref(page) + ' ';
        file_.object(pageTree_, "<< /Type /Pages /Kids [" + kids + "] /Count "
                                    + QByteArray::number(static_cast<qsizetype>(pages_.size())) + " >>");
        file_.object(catalog_, "<< /Type /Catalog /Pages " + ref(pageTree_) + " >>");
        const int info = file_.reserve();
        const QByteArray name = textString(QStringLiteral("orvek reporting"));
        file_.object(info, "<< /Title " + textString(title_) + " /Creator " + name + " /Producer " + name
                               + " /CreationDate " + dateString(QDateTime::currentDateTime()) + " >>");
        file_.finish(catalog_, info);
    }

private:
    PdfFile file_;
    Resources resources_;
    PageContent content_;
    QString title_;
    int catalog_;
    int pageTree_;
    std::vector<int> pages_;
    QByteArray compressed_;
};

PdfWriter::PdfWriter(const QString& fileName, const QString& title)
    : d_(std::make_unique<Impl>(fileName, title))
{}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page& page)
{
    d_->addPage(page);
}

void PdfWriter::finish()
{
    d_->finish();
}

}  // namespace reporting::detail
