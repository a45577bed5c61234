/*
 * Holds a grid of texts in GridModel and shows it through ReportGrid. The stored rows may be
 * shorter than the column count; text() reads what is lacking as blank and setText() pads as
 * needed. Changes of shape reset the model, which costs the view its column widths, so ReportGrid
 * remembers them and sets them again after every reset.
 */
#include "report_grid.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>

namespace zozi::cashup {

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(r, c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((c < align_.size() ? align_[c] : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (r < fixedRows_ || c < fixedCols_) return QBrush(QColor(0xD4, 0xD0, 0xC8));
        return {};
    default:
        return {};
    }
}

// Keeps the texts that still fit: surplus rows and columns are cut, new ones start blank, and
// negative sizes count as 0.
void GridModel::reshape(int rows, int cols)
{
    beginResetModel();
    cells_.resize(std::max(rows, 0));
    cols_ = std::max(cols, 0);
    for (QStringList& row : cells_) {
        while (row.size() > cols_) row.removeLast();
    }
    align_.resize(cols_);
    endResetModel();
}

// Positions outside the grid are ignored. In a row holding one text, setting column 3 first adds
// blanks until there are four.
void GridModel::setText(int row, int col, const QString& t)
{
    if (row < 0 || row >= cells_.size() || col < 0 || col >= cols_) return;
    QStringList& r = cells_[row];
    while (r.size() <= col) r << QString();
    r[col] = t;
    emit dataChanged(index(row, col), index(row, col));
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= cells_.size() || col < 0 || col >= cols_) return {};
    return cells_[row].value(col);
}

// Empties the rows without removing them, so rowCount() stays the same.
void GridModel::clearTexts()
{
    beginResetModel();
    for (QStringList& r : cells_) r.clear();
    endResetModel();
}

// Grows the grid when needed but never shrinks it: 3 rows from 1 on need 4, and rows after them
// keep their old texts. Texts beyond the last column are dropped. `first` must not be negative.
void GridModel::setRowsFrom(int first, const QList<QStringList>& rows)
{
    beginResetModel();
    if (cells_.size() < first + rows.size()) cells_.resize(first + rows.size());
    for (int k = 0; k < rows.size(); ++k) cells_[first + k] = rows[k].mid(0, cols_);
    endResetModel();
}

// The column must exist already, so the column count is set first.
void GridModel::setAlignment(int col, Qt::Alignment a)
{
    if (col < 0 || col >= align_.size()) return;
    align_[col] = a;
}

void GridModel::setFixed(int rows, int cols)
{
    fixedRows_ = rows;
    fixedCols_ = cols;
}

ReportGrid::ReportGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    // Small lettering: the design's column widths hold a whole cash-up stamp.
    QFont small(QStringLiteral("Arial"), 8);
    setFont(small);
    verticalHeader()->setMinimumSectionSize(8);
    // Connected after setModel(), so it runs once the view has handled the reset itself.
    connect(model_, &QAbstractItemModel::modelReset, this, &ReportGrid::applyWidths);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ReportGrid::useModel(QAbstractItemModel* m)
{
    setModel(m);
    connect(m, &QAbstractItemModel::modelReset, this, &ReportGrid::applyWidths);
    // Setting a model emits no modelReset, so the widths are applied by hand this once.
    applyWidths();
}

void ReportGrid::setColWidthTwips(int col, int twips)
{
    if (col < 0) return;
    // -1 marks columns without a width of their own, which applyWidths() leaves alone. A width may
    // come before its column exists; it takes hold at a later reset.
    if (widths_.size() <= col) widths_.resize(col + 1, -1);
    // 15 twips to a pixel.
    widths_[col] = (twips + 7) / 15;
    // Adding 7 rounds to the nearest pixel: 1000 twips give 1007 / 15 = 67.
    setColumnWidth(col, widths_[col]);
}

void ReportGrid::applyWidths()
{
    for (int c = 0; c < widths_.size(); ++c)
        if (widths_[c] >= 0) setColumnWidth(c, widths_[c]);
}

// Reads through the model on show, so it also works after useModel().
QStringList ReportGrid::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < cols(); ++c) out << text(row, c);
    return out;
}

} // namespace zozi::cashup
