#pragma once
// The stored link settings: port and rate as positions in their lists (the lists' items are
// the stored format), the receive speed, and the device path each port number maps to.
#include <QMap>
#include <QString>
#include <QStringList>

namespace zozi {

constexpr int kPortCount = 4;
constexpr int kRateCount = 3;

QStringList portItems();   // "1" .. "4"
QStringList rateItems();   // " 9600 bps", "19200 bps", "28800 bps"

// The number at the start of a list item (blanks skipped): "2" -> 2, " 9600 bps" -> 9600.
int leadingNumber(const QString& item);
// "9600,n,8,1" for a rate-list position.
QString lineSettingsFor(int ratePosition);
qint32 baudFor(int ratePosition);

QString defaultDevicePath(int portNumber);

struct LinkSettings {
    int porta = 0;     // position in portItems()
    int baudrate = 1;  // position in rateItems()
    int vel = 10;      // receive speed 0..10
};

// Reads Parametros. Throws db::DbError. Values outside their lists are reported in *problem
// and replaced by sound defaults (port 1, 19200 bit/s, fastest receive).
LinkSettings readLinkSettings(QString* problem = nullptr);
// One edit of the row: Porta, baudrate and Vel together.
void writeLinkSettings(const LinkSettings& s);

// The device path of serial port number 1..4, as stored in the data folder.
QString devicePath(int portNumber);
void setDevicePath(int portNumber, const QString& path);
// A path given for this run (on the command line): devicePath answers it whatever is stored,
// until the operator stores another path for that port.
void useDevicePathThisRun(int portNumber, const QString& path);
void forgetDevicePathsThisRun();

// Porta, baudrate and Vel, and the device paths of the ports given, in one transaction:
// all of it is stored or none. Throws db::DbError.
void storeLinkSettings(const LinkSettings& s, const QMap<int, QString>& paths);

} // namespace zozi
