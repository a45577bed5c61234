#pragma once
// The cash-up journal and the booking. The values read are committed before the first clearing
// write, each acknowledged clear is recorded, and the booking of everything acknowledged is one
// transaction that also closes the journal: no count is lost or booked twice, whatever stops
// the program on the way. All functions throw db::DbError.
#include "common/db.h"
#include "counters.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zozi::cashup {

struct JournalDevice : DeviceReading {
    qint64 rowId = 0;     // TbFechoLeituras key
    int limpos = 0;       // clears the device acknowledged
    int incertos = 0;     // clears whose outcome is unknown
    int lancados = 0;     // counters already booked
    qint64 dia = 0;       // its day row, once it has one
};

struct Journal {
    qint64 id = 0;
    QString carimbo;
    bool comMesas = false;
    bool comMaquinas = false;
    qint64 datas = 0;
    // The money received (stored and counted but not stored) when the readings were committed;
    // none in a journal of an older version.
    std::optional<qint64> recebido;
    std::vector<JournalDevice> devices;
};

// The installation row of each reading: the first in key order whose serial gives its address.
void findInstallationRows(std::vector<DeviceReading>& readings);

// Commits the readings under one stamp before anything is cleared, with the money received then.
Journal openJournal(const QString& carimbo, bool comMesas, bool comMaquinas, const std::vector<DeviceReading>& readings);
// The device's clear is about to start (all of bits uncertain), or has ended.
void markClearing(JournalDevice& d, int bits);
void markCleared(JournalDevice& d, int limpos, int incertos);
// The end of one device's clear and the start of the next in one commit, on a connection the
// clearing keeps open; either device may be null.
void recordClearing(db::Db& d, JournalDevice* ended, int limpos, int incertos, JournalDevice* starting, int startingBits);

// Which of the device's uncertain clears landed, from what it holds now: every counter (bit
// order, games last) and its accumulated register, which the cash-up never clears. Returns the
// new (limpos, incertos). Money counters are judged by the accumulated growth since the journal,
// which is exactly what was played since, so play after a lost reply never hides a clear.
std::pair<int, int> judgeUncertain(const JournalDevice& dev, quint64 acuNow, const std::vector<quint64>& now);

// Journals not yet closed, oldest first.
std::vector<Journal> openJournals();

// One table's booked day sum, for its ticket.
struct BookedTable {
    QString numero;
    qint64 cents = 0;
};
struct Booking {
    std::vector<BookedTable> tables;   // tables booked now, in journal order
    QStringList problems;              // rows gone, devices with counters left in them
    bool closed = false;               // nothing of the journal is left to resolve
    bool firstBooking = false;         // the money received was taken into this cash-up now
    bool voided = false;               // nothing was cleared: no list row, money received kept
    qint64 unsavedTaken = 0;           // the money counted but not yet stored that the booking stored
    qint64 receivedLeft = 0;           // Tbrecebido after the first booking: what came after the journal
};

// Books every acknowledged counter not booked yet, the cash-up's list row and the money
// received (once per journal), in one transaction; closes the journal when nothing is uncertain.
// The row takes the money the journal kept, however late the booking comes; what came after
// stays in Tbrecebido for the next cash-up. What RecebidoPorGuardar holds is stored in the same
// transaction, so that the money received is in one place when the journal's part leaves it.
// Installation rows are matched by key and each update must change exactly that row.
Booking book(Journal& j, int idioma);

// "Mesa 3 (A100003)" in the operator's language.
QString deviceName(const DeviceReading& d, int idioma);

} // namespace zozi::cashup
