#pragma once
// Loading the installation: the rows of TbContadores and TbMaquinas into the records,
// and the money received from Tbrecebido.
#include "state.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zozi {

struct TableRow {
    int numero = 0;       // 1..48
    QString sn;           // with the type letter
    bool activo = false;
    QString sn_disp;
    QString sn_Luz;
    bool activo_disp = false;
    bool activo_luz = false;
};

struct MachineRow {
    int numero = 0;       // 1..102
    QString sn;
    QString descricao;
    bool activa = false;
};

struct InstallationLoad {
    std::vector<TableRow> tables;      // in stored order, only the ones loaded
    std::vector<MachineRow> machines;  // in stored order, only the ones loaded
    int highestActiveTable = 0;
    int highestActiveMachine = 0;
    QStringList duplicateActive;       // table numbers of a second active row with the same number
    QStringList problems;              // rows skipped, in the operator's words
    int tableRowCount = 0;             // every row of TbContadores
};

// Fills the table records at position number - 1 (so the walk of the polling and the tiles
// always name the same record), the machine records in stored order, total_recebido, and the
// payments still waiting for their hand-over. Only what the rows change is reset: a record whose
// devices are still there keeps what the run knows of them, a record no row fills is cleared.
// Throws db::DbError, and then has changed nothing in s.
// Problems are worded in the language idioma (0 Portuguese, 1 English, 2 Spanish, 3 French).
InstallationLoad loadInstallation(SharedState& s, int idioma = 0);

// Last page index for a highest active number, per-page count given.
int lastPageFor(int highestActive, int perPage);

} // namespace zozi
