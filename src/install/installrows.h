#pragma once
// The rows of TbContadores and TbMaquinas as the two editors read and write them, and the
// checks the editors make before anything is stored.
#include <QString>
#include <optional>
#include <vector>

namespace zozi::install {

struct TimerRow {
    qint64 id = 0;
    QString sn;          // "A" and six digits
    QString nmesa;
    QString descricao;
    bool activo = false;
    QString sn_disp;     // empty: no display
    bool activo_disp = false;
    QString sn_Luz;      // empty: no lighting interface
    bool activo_Luz = false;
};

struct MachineRow {
    qint64 id = 0;
    QString sn;          // "B" and six digits
    QString nmaq;
    QString descricao;
    bool activa = false;
};

// Rows in stored order. Throw db::DbError.
std::vector<TimerRow> readTimerRows();
std::vector<MachineRow> readMachineRows();

// Each write is one transaction that also puts the rows back in number order, so the stored
// order always follows the table numbers however the operator adds, renumbers and removes.
// A new row gets its totals and counters at 0. Throw db::DbError.
void insertTimerRow(const TimerRow& r);
// Changes number, description, flags and the display and light serials (an empty serial
// removes the device); the timer serial, totals and counters stay.
void updateTimerRow(const TimerRow& r);
void deleteTimerRow(qint64 id);
void insertMachineRow(const MachineRow& r);
void updateMachineRow(const MachineRow& r);
void deleteMachineRow(qint64 id);

// Exactly six decimal digits: a serial number without its type letter.
bool sixDigits(const QString& text);

enum class NumberCheck { Ok, Empty, AboveMax, NotWhole };
// A table or machine number: a whole number from 1 to max, blanks around it allowed.
NumberCheck checkNumber(const QString& text, int max, int* value = nullptr);

// The first row other than exceptId with this number or serial; nullopt when there is none.
std::optional<TimerRow> timerWithNumber(const std::vector<TimerRow>& rows, int number, qint64 exceptId);
std::optional<MachineRow> machineWithNumber(const std::vector<MachineRow>& rows, int number, qint64 exceptId);

} // namespace zozi::install
