#pragma once

#include "PdfResources.h"

#include "reporting/Page.h"

#include <algorithm>
#include <optional>
#include <string>

namespace reporting::detail {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The operators of one page, in points from the bottom left. Colours, line width and font
// are set only when they change: consecutive items mostly share them.
class PageContent {
public:
    explicit PageContent(Resources& resources) : resources_(resources) { data_.reserve(256 * 1024); }

    // Starts a page of the given height in points. An isolated part leaves the graphics
    // state as it found it, so that another part of the page can follow it.
    void begin(double heightPt, bool isolated = false);

    void operator()(const TextItem& item);
    void operator()(const LineItem& item);
    void operator()(const RectItem& item);
    void operator()(const ImageItem& item);

    // The page's operators, text closed.
    QByteArrayView end();

    const std::vector<int>& faces() const { return faces_; }
    const std::vector<int>& images() const { return images_; }

private:
    double y(double mm) const { return height_ - mm * kPointsPerMm; }

    void put(double v)
    {
        appendNumber(data_, v);
        data_ += ' ';
    }

    void rectangle(const QRectF& mm);

    static void use(std::vector<int>& list, int index)
    {
        if (std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
    }

    void beginText()
    {
        if (!inText_)
            data_ += "BT\n";
        inText_ = true;
    }

    void endText()
    {
        if (inText_)
            data_ += "ET\n";
        inText_ = false;
    }

    void setFont(int face, double size);
    void color(QRgb rgb);
    void setFill(QRgb rgb);
    void setStroke(QRgb rgb);
    void setLineWidth(double width);

    Resources& resources_;
    // Standard strings: Qt 6.4's QByteArray::append showed at the top of the profile.
    std::string data_;
    std::string glyphs_;
    double height_ = 0;
    std::vector<int> faces_;
    std::vector<int> images_;
    bool inText_ = false;
    bool isolated_ = false;
    QRgb fill_ = 0;
    QRgb stroke_ = 0;
    double lineWidth_ = 1;
    int face_ = -1;
    double fontSize_ = 0;
    std::optional<SharedFont> lastFont_;  // the font last looked up, kept across pages
    int lastFace_ = -1;
};

}  // namespace reporting::detail
