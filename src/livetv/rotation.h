#pragma once
// The table rotation: four slots over the hall's tables, each with the table's state text
// and its ball picture, moving on by one table every step.
#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace zozi::livetv {

inline constexpr int kMaxTablesShown = 48;
// Amount text of a table timer in free mode.
inline constexpr qint64 kFreeModeCents = 999900;

// What one table shows in a slot.
struct TableShown {
    int table = 0;       // 1-based
    QString text;        // "Livre", "Torneio" or the amount "12,50"
    bool free = true;    // free or free mode: the free-ball picture
    // The shipped picture number "imagens/bolas/N.png" (tables 1 to 15: N = table, or
    // table + 15 when free); 0 for later tables, whose banner is drawn in code.
    int ballPicture() const { return table >= 1 && table <= 15 ? (free ? table + 15 : table) : 0; }
};

// Whole cents from a tile's amount text ("12,5", "12.50", "0,05", "9999"); nullopt for a text
// that is not an amount (an empty text before the tile's first write included).
std::optional<qint64> centsFromText(const QString& text);

// The state of the table at 0-based index from its tile's amount text.
TableShown tableShown(int index, const QString& valorAPagar);

// The banner of a table as drawn in code: what later tables show, and what stands in while
// the file of an earlier one is read (or when it cannot be).
QPixmap ballBanner(const TableShown& t);
// The file of a table's banner, which the hall may replace with its own picture; empty for
// tables without one.
QString ballFile(const TableShown& t);
// A banner's box: a bigger picture shows its top-left corner.
inline constexpr QSize kBannerBox{563, 140};

class Rotation {
public:
    // The table number in the top slot; 1 at load.
    int windowStart() const { return w_; }
    void reset() { w_ = 1; }
    // One step over n tables: the 0-based table index for slots 1 to 4, -1 for a slot below
    // the n-th table (n below 4, or no tables at all).
    std::array<int, 4> step(int n);
    // The same for the window as it stands, without moving it.
    std::array<int, 4> window(int n) const;

private:
    int w_ = 1;
};

} // namespace zozi::livetv
