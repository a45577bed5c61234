/*
 * Keeps the serial link's choices in the communication database and turns them into values a port
 * can be opened with. Port and rate are stored as list positions counted from 0, while device
 * paths go by port number counted from 1. A path lookup tries the path given for this run first,
 * then the stored row, then the built-in default. Storing the settings together with paths also
 * ends this run's override for the ports stored.
 */
#include "linksettings.h"

#include "common/db.h"
#include "common/language.h"

namespace zozi {

QStringList portItems() { return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}; }

QStringList rateItems() { return {QStringLiteral(" 9600 bps"), QStringLiteral("19200 bps"), QStringLiteral("28800 bps")}; }

int leadingNumber(const QString& item)
{
    int i = 0;
    while (i < item.size() && item[i] == QLatin1Char(' ')) ++i;
    // The first character that is not a digit ends the number, so "19200 bps" gives 19200; an item
    // without a digit after its blanks gives 0.
    int v = 0;
    while (i < item.size() && item[i].isDigit()) v = v * 10 + item[i++].digitValue();
    return v;
}

qint32 baudFor(int ratePosition)
{
    const QStringList items = rateItems();
    // A position outside the list gives 0 rather than a default rate, and lineSettingsFor would
    // then answer "0,n,8,1". Position 2 gives 28800.
    return (ratePosition >= 0 && ratePosition < items.size()) ? leadingNumber(items[ratePosition]) : 0;
}

QString lineSettingsFor(int ratePosition)
{
    return QString::number(baudFor(ratePosition)) + QStringLiteral(",n,8,1");
}

QString defaultDevicePath(int portNumber)
{
    // Ports 1 and 2 the board's serial ports, 3 and 4 the usual USB-serial adapters.
    switch (portNumber) {
    case 1: return QStringLiteral("/dev/ttyS0");
    case 2: return QStringLiteral("/dev/ttyS1");
    case 3: return QStringLiteral("/dev/ttyUSB0");
    case 4: return QStringLiteral("/dev/ttyUSB1");
    default: return {};
    }
}

LinkSettings readLinkSettings(QString* problem)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    // The lowest id is the row that counts; both writers pick the same one through min(id), so
    // reading and writing must keep agreeing on it.
    QSqlQuery q = d.exec(QStringLiteral("SELECT Porta, baudrate, Vel FROM Parametros ORDER BY id LIMIT 1"));
    if (!q.next()) throw db::DbError(d.fileName(), tr4({"a tabela Parametros não tem linhas", "table Parametros has no row",
                                                           "la tabla Parametros no tiene filas", "la table Parametros n'a pas de ligne"},
                                                          programIdioma()));
    LinkSettings s;
    QStringList bad;
    bool ok = false;
    // A failed conversion also returns 0, which is a valid position, so ok has to be tested with
    // the range. A field that fails keeps its default from LinkSettings and its column name goes
    // into bad.
    const int porta = q.value(0).toInt(&ok);
    if (ok && porta >= 0 && porta < kPortCount) s.porta = porta;
    else bad << QStringLiteral("Porta");
    const int rate = q.value(1).toInt(&ok);
    if (ok && rate >= 0 && rate < kRateCount) s.baudrate = rate;
    else bad << QStringLiteral("baudrate");
    const int vel = q.value(2).toInt(&ok);
    if (ok && vel >= 0 && vel <= 10) s.vel = vel;
    else bad << QStringLiteral("Vel");
    // Written even when every value was good, so that an empty text tells the caller there is no
    // problem.
    if (problem) *problem = bad.join(QStringLiteral(", "));
    return s;
}

void writeLinkSettings(const LinkSettings& s)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.exec(QStringLiteral("UPDATE Parametros SET Porta=?, baudrate=?, Vel=? WHERE id=(SELECT min(id) FROM Parametros)"),
           {s.porta, s.baudrate, s.vel});
}

namespace {
QMap<int, QString>& pathsThisRun()
{
    static QMap<int, QString> paths;
    return paths;
}
} // namespace

void useDevicePathThisRun(int portNumber, const QString& path) { pathsThisRun()[portNumber] = path; }
void forgetDevicePathsThisRun() { pathsThisRun().clear(); }

QString devicePath(int portNumber)
{
    // Answered before the database is opened, so a path given for this run needs no stored row.
    if (const auto it = pathsThisRun().constFind(portNumber); it != pathsThisRun().cend()) return *it;
    db::Db d(QString::fromLatin1(db::kComunicacao));
    const QVariant v = d.scalar(QStringLiteral("SELECT caminho FROM PortasSerie WHERE Porta=?"), {portNumber});
    const QString path = v.toString().trimmed();
    // A stored path that is empty or only blanks counts as none: port 3 then answers /dev/ttyUSB0.
    return path.isEmpty() ? defaultDevicePath(portNumber) : path;
}

void setDevicePath(int portNumber, const QString& path)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    // The conflict clause depends on Porta being UNIQUE in PortasSerie; it lets one statement
    // serve both a new port and a known one.
    d.exec(QStringLiteral("INSERT INTO PortasSerie (Porta, caminho) VALUES (?, ?) "
                          "ON CONFLICT(Porta) DO UPDATE SET caminho=excluded.caminho"),
           {portNumber, path});
}

void storeLinkSettings(const LinkSettings& s, const QMap<int, QString>& paths)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    try {
        d.exec(QStringLiteral("UPDATE Parametros SET Porta=?, baudrate=?, Vel=? WHERE id=(SELECT min(id) FROM Parametros)"),
               {s.porta, s.baudrate, s.vel});
        for (auto it = paths.cbegin(); it != paths.cend(); ++it)
            d.exec(QStringLiteral("INSERT INTO PortasSerie (Porta, caminho) VALUES (?, ?) "
                                  "ON CONFLICT(Porta) DO UPDATE SET caminho=excluded.caminho"),
                   {it.key(), it.value()});
        d.commit();
        // Only after the commit: when storing fails, the paths given for this run stay in force.
        // Ports not in paths keep theirs.
        for (auto it = paths.cbegin(); it != paths.cend(); ++it) pathsThisRun().remove(it.key());
    } catch (...) {
        d.rollback();
        // Passed on after the rollback, so the caller learns that nothing was stored.
        throw;
    }
}

} // namespace zozi
