#pragma once
// The report screens' grid: rows of cell texts, a fixed heading row and fixed first columns
// drawn grey, column widths in twips as the design gives them. Holds the texts itself, so a
// year of rows fills it at once.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <QVector>

namespace zozi::cashup {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(cells_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override;

    void reshape(int rows, int cols);
    void setText(int row, int col, const QString& text);
    QString text(int row, int col) const;
    void clearTexts();
    // Rows replaced from `first` on, in one change.
    void setRowsFrom(int first, const QList<QStringList>& rows);
    void setAlignment(int col, Qt::Alignment a);
    void setFixed(int rows, int cols);

private:
    QVector<QStringList> cells_;
    QVector<Qt::Alignment> align_;
    int cols_ = 0;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
};

class ReportGrid : public QTableView {
    Q_OBJECT
public:
    explicit ReportGrid(QWidget* parent = nullptr);
    // A model of the caller's in place of the texts the grid holds; the grid's own setters
    // then no longer show.
    void useModel(QAbstractItemModel* m);
    int rows() const { return model()->rowCount(); }
    int cols() const { return model()->columnCount(); }
    void setRows(int n) { model_->reshape(n, model_->columnCount()); }
    void setCols(int n) { model_->reshape(model_->rowCount(), n); }
    QString text(int row, int col) const { return model()->index(row, col).data().toString(); }
    void setText(int row, int col, const QString& t) { model_->setText(row, col, t); }
    void clearTexts() { model_->clearTexts(); }
    void setRowsFrom(int first, const QList<QStringList>& rows) { model_->setRowsFrom(first, rows); }
    void setColAlignment(int col, Qt::Alignment a) { model_->setAlignment(col, a); }
    // Kept across every change of the rows.
    void setColWidthTwips(int col, int twips);
    void setFixed(int rows, int cols) { model_->setFixed(rows, cols); }
    // The texts of a row, for tests and for the printout.
    QStringList rowTexts(int row) const;

private:
    void applyWidths();
    GridModel* model_;
    QVector<int> widths_;
};

} // namespace zozi::cashup
