/*
 * Shows the result of a compare run as a table that is filled one row at a time. The owner calls
 * Start before the run, AddLine for each parameter line and Done with the counts at the end.
 * Between Start and Done, running_ is set: the window refuses to close and its Close button is
 * disabled. Each row is coloured by its line's result.
 */
#include "config/ui/CompareView.h"

#include "config/ConfigRestore.h"
#include "widgets/EscapeClose.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// For the remaining results (the errors), the cell shows the report's text after " --> ". The + 5
// skips that separator, and a report without it gives an empty cell.
QString ResultText(const RestoreLine& line)
{
    switch (line.result) {
    case LineResult::Unchanged: return QStringLiteral("unchanged");
    case LineResult::Changed: return QStringLiteral("changes");
    case LineResult::ReadOnlyDiffers: return QStringLiteral("read-only, differs");
    case LineResult::ReadEnvironment: return QStringLiteral("menus read again");
    default: {
        const qsizetype arrow = line.report.indexOf(QLatin1String(" --> "));
        return arrow < 0 ? QString() : line.report.mid(arrow + 5);
    }
    }
}

// Light green for unchanged, light yellow for a change, grey for read-only differences and
// environment reads, and light red for anything else.
QColor ResultColour(LineResult result)
{
    switch (result) {
    case LineResult::Unchanged: return QColor(0xe8, 0xf5, 0xe9);
    case LineResult::Changed: return QColor(0xff, 0xf3, 0xcd);
    case LineResult::ReadOnlyDiffers:
    case LineResult::ReadEnvironment: return QColor(0xee, 0xee, 0xee);
    default: return QColor(0xf8, 0xd7, 0xda);
    }
}

} // namespace

// Qt::Window makes the view its own top-level window while its parent still owns it.
CompareView::CompareView(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CompareView"));
    setWindowTitle(QStringLiteral("Compare with ECU"));
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("CompareTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Parameter"), QStringLiteral("ECU value"),
                                       QStringLiteral("File value"), QStringLiteral("Result")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumSize(640, 360);
    layout->addWidget(table_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("CompareSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    // Close goes through closeEvent, so it is refused while a run is on.
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close_);
    layout->addLayout(row);
    CloseOnEscape(this);
}

void CompareView::Start()
{
    running_ = true;
    // Rows from an earlier run are removed, so the same view can be reused for each compare.
    table_->setRowCount(0);
    close_->setEnabled(false);
    summary_->setText(QStringLiteral("Comparing..."));
}

void CompareView::AddLine(const RestoreLine& line)
{
    const int row = table_->rowCount();
    table_->insertRow(row);
    // The parameter name is added in brackets only when it is set and differs from the line name,
    // as in "A (B)".
    const QString parameter = line.parameterName.isEmpty() || line.parameterName == line.name
        ? line.name
        : QStringLiteral("%1 (%2)").arg(line.name, line.parameterName);
    // Line numbers are shown counting from 1, hence index + 1. All five cells take the result's
    // colour.
    const QStringList cells{QString::number(line.index + 1), parameter, line.ecuValue, line.fileValue, ResultText(line)};
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        item->setBackground(ResultColour(line.result));
        table_->setItem(row, column, item);
    }
    // Columns are fitted only while the table has fewer than 40 rows, which keeps later additions
    // cheap; Done fits them once more over all rows.
    if (row < 40)
        table_->resizeColumnsToContents();
}

void CompareView::Done(const RestoreCounts& counts)
{
    running_ = false;
    table_->resizeColumnsToContents();
    // Set again after fitting, so the Result column still fills the remaining width.
    table_->horizontalHeader()->setStretchLastSection(true);
    summary_->setText(QStringLiteral("%1 parameter lines: %2 would change, %3 unchanged, %4 read-only values differ, %5 errors. "
                                     "Nothing was written.")
                          .arg(counts.parameterLines).arg(counts.changed).arg(counts.unchanged).arg(counts.readOnly)
                          .arg(counts.errors));
    close_->setEnabled(true);
}

QString CompareView::SummaryText() const { return summary_->text(); }
int CompareView::Rows() const { return table_->rowCount(); }

void CompareView::closeEvent(QCloseEvent* event)
{
    if (running_)
        event->ignore();
    else
        event->accept();
}

} // namespace corvane
