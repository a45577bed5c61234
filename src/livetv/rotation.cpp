/*
 * Turns a table's amount text into what its slot shows and picks the tables for the four slots.
 * tableShown() reads the text through centsFromText(), and its result feeds the banner functions;
 * Rotation keeps only the top table's number.
 */
#include "rotation.h"

#include "common/media.h"
#include "link/frame.h"

#include <QDir>
#include <QRegularExpression>

namespace zozi::livetv {

// The third decimal rounds and later ones are ignored: "12,5" pads to 50 and gives 1250, while
// "0,995" gives 99 + 1, so 100.
std::optional<qint64> centsFromText(const QString& text)
{
    // Integer cents end to end: euros and the decimal digits are read as two whole numbers.
    static const QRegularExpression re(QStringLiteral("^\\s*(-?)(\\d{1,9})(?:[.,](\\d*))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const qint64 euros = m.captured(2).toLongLong();
    QString dec = m.captured(3);
    qint64 cents = 0;
    if (!dec.isEmpty()) {
        const bool roundUp = dec.size() > 2 && dec.at(2) >= QLatin1Char('5');
        dec = (dec + QStringLiteral("00")).left(2);
        cents = dec.toLongLong() + (roundUp ? 1 : 0);
    }
    const qint64 v = euros * 100 + cents;
    return m.captured(1).isEmpty() ? v : -v;
}

TableShown tableShown(int index, const QString& valorAPagar)
{
    TableShown t;
    t.table = index + 1;
    const std::optional<qint64> cents = centsFromText(valorAPagar);
    if (!cents || *cents == 0) {
        t.text = QStringLiteral("Livre");
    } else if (*cents == kFreeModeCents) {
        t.text = QStringLiteral("Torneio");
    } else {
        t.text = QString::fromStdString(frame::formata_valor(*cents));
        t.free = false;
    }
    return t;
}

QPixmap ballBanner(const TableShown& t)
{
    return QPixmap::fromImage(media::drawTableBall(t.table, t.free));
}

QString ballFile(const TableShown& t)
{
    const int n = t.ballPicture();
    return n > 0 ? QDir::current().absoluteFilePath(QStringLiteral("imagens/bolas/%1.png").arg(n)) : QString();
}

std::array<int, 4> Rotation::step(int n)
{
    // Four tables or fewer never move. The >= also brings the window back to 1 when the number of
    // tables has shrunk below it.
    if (n > 4) w_ = (w_ >= n) ? 1 : w_ + 1;
    return window(n);
}

std::array<int, 4> Rotation::window(int n) const
{
    std::array<int, 4> out{-1, -1, -1, -1};
    if (n <= 0) return out;
    if (n > 4) {
        // With n = 6 and w_ = 5 the slots get indexes 4, 5, 0, 1.
        for (int k = 0; k < 4; ++k) out[std::size_t(k)] = (w_ - 1 + k) % n;
    } else {
        for (int k = 0; k < n; ++k) out[std::size_t(k)] = k;
    }
    return out;
}

} // namespace zozi::livetv
