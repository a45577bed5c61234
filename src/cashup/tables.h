#pragma once
#include "common/db.h"

namespace zozi {

// comunicacao.db tables of the daily cash-up. The installation tables it books into
// (TbContadores, TbMaquinas) belong to install/tables.h and Tbrecebido to link/tables.h.
//
// TBValoresDiarios    one row per active table timer per cash-up: sn, Data (the cash-up stamp),
//                     Mesa, total_acu (the timer's accumulated takings, replaced each time),
//                     total_00/_08/_12/_15/_20 (the day's takings per band, cents), N_jogos and
//                     valor (both the day's games). Counts are 64-bit integers.
// TBValoresDiariosMaq one row per active game machine per cash-up: sn, Data, Maq, descricao,
//                     total_acu and total_00.._20 in credits (a credit is 50 cents).
// TBDatas             one row per finished cash-up, in the order of its key: Data, CONTADOR and
//                     MAQUINA (1 when tables / machines were read), recebido (the money received
//                     since the cash-up before, in cents, kept before it is zeroed).
// TbFechoJornal       the cash-up journal: one row per cash-up that reached its clearing writes;
//                     aberto stays 1 until every counter is booked or known to be still in its device,
//                     so a cash-up cut off by a crash is resolved at the next start-up; datas is the
//                     key of its TBDatas row once booked; recebido the money received (Tbrecebido and
//                     RecebidoPorGuardar, cents) when the readings were committed, which its booking
//                     takes however late it comes (empty in journals of older versions: all there is).
// TbFechoLeituras     the values a journaled cash-up read, one row per device (tipo "A" table timer,
//                     "B" machine interface), with the key of its installation row (linha); one bit
//                     per counter (bands 00..20 bits 0..4, games bit 5) says whose clear the device
//                     acknowledged (limpos), whose outcome is unknown (incertos) and which are booked
//                     (lancados); dia is the key of the device's day row once it has one.
std::vector<db::TableDef> cashupTables();

} // namespace zozi
