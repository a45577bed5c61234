/*
 * Serves the receipts grid from a cache of pages filled as cells are asked for. show() sets the
 * range and the row count and drops the cache; data() then answers row 0 with the heading and
 * passes other rows, shifted by one, to row(), which reads a page that is not yet held.
 */
#include "receipts_model.h"

#include "common/db.h"

#include <QBrush>
#include <QColor>
#include <limits>

namespace zozi::cashup {

namespace {
const QStringList kHeading{QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Total")};
}

// The cap leaves room for the heading's 1, so the sum never passes the largest int.
int ReceiptsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // A grid holds an int of rows; the count and the sum still take every receipt.
    return int(std::min<qint64>(rows_, std::numeric_limits<int>::max() - 1)) + 1;
}

void ReceiptsModel::show(const ReceiptsCount& count)
{
    beginResetModel();
    range_ = count.range;
    rows_ = count.range.empty ? 0 : count.rows;
    pages_.clear();
    endResetModel();
}

const QStringList& ReceiptsModel::row(int listed) const
{
    static const QStringList none;
    // Listed row 450 is on page 2, read from offset 400, at k = 50.
    const qint64 page = listed / kPage;
    auto it = pages_.constFind(page);
    if (it == pages_.constEnd()) {
        // Drops the whole cache at once, and with it what earlier row() calls returned by
        // reference; data() takes its cell out at once.
        if (pages_.size() >= kKeptPages) pages_.clear();
        QList<QStringList> rows;
        try {
            rows = receiptsPage(range_, page * kPage, kPage);
        } catch (const db::DbError&) {
            // Shown blank; the count and the sum above still hold, and the report is apart.
        }
        // A failed read is kept as an empty page, so repainting does not repeat the query.
        ++pagesRead_;
        it = pages_.insert(page, rows);
    }
    const int k = int(listed % kPage);
    return k < it->size() ? it->at(k) : none;
}

QVariant ReceiptsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return r == 0 ? kHeading.value(c) : row(r - 1).value(c);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (r == 0) return QBrush(QColor(0xD4, 0xD0, 0xC8));
        return {};
    default:
        return {};
    }
}

} // namespace zozi::cashup
