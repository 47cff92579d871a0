#pragma once

#include "core/DateTime.h"
#include "reporting/DataCursor.h"
#include "reporting/Elements.h"
#include "reporting/Page.h"
#include "reporting/Row.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace reporting {

// A horizontal strip of the report, printed as a whole. Height in millimetres; a
// stretching band grows to hold its content. The owner's handlers run around each
// printing and may change the band's elements (captions, visibility, colours) or the
// band's own visibility; the changes apply to that printing.
class Band {
public:
    explicit Band(QString name = {}, double height = 0.0) : name(std::move(name)), height(height) {}

    // Adds an element the band owns; the reference stays valid for the band's life.
    template <class E>
    E& add(QString elementName, QRectF geometry)
    {
        auto element = std::make_unique<E>(std::move(elementName), geometry);
        E& ref = *element;
        elements_.push_back(std::move(element));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    // A band without height and elements is left out of the report.
    bool isUsed() const { return height > 0.0 || !elements_.empty(); }

    QString name;
    double height;
    bool visible = true;
    bool stretch = false;
    std::function<void()> beforePrint;  // before each printing, also when hidden
    std::function<void()> afterPrint;   // after each printing that was placed on a page

private:
    std::vector<std::unique_ptr<Element>> elements_;
};

// A level of grouping: opens with its header when the break field's value changes and
// closes with its footer before the next group opens or after the last row. The footer
// prints for the last row of the group it closes.
class Group {
public:
    Group(QString name, QString breakField) : name(std::move(name)), breakField(std::move(breakField)) {}

    QString name;
    QString breakField;
    bool reprintHeaderOnNewPage = false;  // header again on each page the group continues on
    Band header;
    Band footer;
};

enum class Orientation { Portrait, Landscape };

struct Margins {
    double top = 10.0;
    double bottom = 10.0;
    double left = 10.0;
    double right = 10.0;
};

// A banded report: page header, groups (outermost first) with their headers and footers,
// detail once per row, summary after the last row, page footer at the bottom of every page.
class Report {
public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString documentName;
    QSizeF paperSize{210.0, 297.0};  // width and height in portrait, mm
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    Band pageHeader{QStringLiteral("pageHeader")};
    Band detail{QStringLiteral("detail")};
    Band summary{QStringLiteral("summary")};
    Band pageFooter{QStringLiteral("pageFooter")};
    std::function<void()> beforePrint;  // once at the start of every run

    Group& addGroup(QString groupName, QString breakField);  // nested inside the previous ones
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    // The rows to walk; not owned. Without data the report prints no detail.
    void setData(DataCursor* data) { data_ = data; }
    DataCursor* data() const { return data_; }

    // During a run: the row the band being printed is for (a group footer sees the last
    // row of its group). Empty outside a run.
    const Row& row() const { return row_ ? *row_ : emptyRow_; }

    QSizeF pageSize() const;  // landscape swaps width and height

private:
    friend class RowScope;
    std::vector<std::unique_ptr<Group>> groups_;
    DataCursor* data_ = nullptr;
    const Row* row_ = nullptr;
    Row emptyRow_;
};

struct GenerateOptions {
    std::optional<core::DateTime> printTime;       // the run's date and time; now when unset
    std::function<void(int pageNumber)> progress;  // as each page starts
};

// Runs the report over its data and lays out every page. Errors of handlers and of the
// data pass through to the caller; nothing is kept from a failed run.
Document generate(Report& report, const GenerateOptions& options = {});

// Where a run hands each page as it is finished, with its texts that wait for the page
// count; the page is reused for the next one once this returns.
using PageOutput = std::function<void(const Page& page, std::vector<PendingPageText> pageTexts)>;

// The same run, each page handed to output instead of kept.
void generate(Report& report, const PageOutput& output, const GenerateOptions& options = {});

}  // namespace reporting
