#pragma once
// The receipts query's grid: its heading row and the listed receipts, read from the receipts
// table a page at a time as the grid shows them, so that a query of years lists at once.
#include "receipts.h"

#include <QAbstractTableModel>
#include <QHash>

namespace zozi::cashup {

class ReceiptsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 200;
    // Pages kept in memory; scrolling further back reads them again.
    static constexpr int kKeptPages = 50;

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows of a counted query; an empty count leaves the heading alone.
    void show(const ReceiptsCount& count);
    void clear() { show({}); }
    // Pages read from the table so far, for the benchmark and the tests.
    int pagesRead() const { return pagesRead_; }

private:
    const QStringList& row(int listed) const;

    ReceiptsRange range_;
    qint64 rows_ = 0;
    mutable QHash<qint64, QList<QStringList>> pages_;
    mutable int pagesRead_ = 0;
};

} // namespace zozi::cashup
