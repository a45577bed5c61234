/*
 * Gives a report test its own data folder and the means to fill and read its databases.
 * ReportFolder switches the working directory to a temporary folder and prepares the databases
 * there, so it must exist before the booking and reading helpers are called. These open their
 * database files by name and share no connection.
 */
#pragma once
// The report tests' world: a fresh data folder with the shipped databases, and cash-ups and
// receipts written by the test.
#include "cashup/report_tables.h"
#include "common/db.h"
#include "link/state.h"
#include "app/context.h"
#include "program/startup.h"
#include "support/pdf_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

namespace zozi::testing {

class ReportFolder {
public:
    ReportFolder() : before_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
        problem = prepareDatabases();
    }
    // Leaves the temporary folder before the members are destroyed, since dir_ removes it from
    // disk.
    ~ReportFolder() { QDir::setCurrent(before_); }
    QString path() const { return dir_.path(); }
    // What prepareDatabases() returned; empty means the databases are ready.
    QString problem;

private:
    QString before_;
    QTemporaryDir dir_;
};

// The five bandas go, in order, to the columns total_00, total_08, total_12, total_15 and
// total_20.
struct TableDay {
    int mesa;
    int jogos;
    std::array<qint32, 5> bandas;
    qint32 acu;
};

struct MachineDay {
    int maq;
    const char* descricao;
    std::array<qint32, 5> creditos;
    qint32 acu;
};

// One cash-up as the cash-up books it: its day rows, then its TBDatas row.
inline void bookCashUp(const QString& stamp, const QList<TableDay>& tables, const QList<MachineDay>& machines = {})
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.begin();
    // Table 3 gets the serial A100003, and its number of games is also stored as valor.
    for (const TableDay& t : tables)
        d.exec(QStringLiteral("INSERT INTO TBValoresDiarios (sn, Data, Mesa, total_acu, total_00, total_08, total_12, "
                              "total_15, total_20, N_jogos, valor) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
               {QStringLiteral("A%1").arg(100000 + t.mesa), stamp, QString::number(t.mesa), t.acu, t.bandas[0],
                t.bandas[1], t.bandas[2], t.bandas[3], t.bandas[4], t.jogos, t.jogos});
    // Machine 2 gets the serial B200002.
    for (const MachineDay& m : machines)
        d.exec(QStringLiteral("INSERT INTO TBValoresDiariosMaq (sn, Data, Maq, descricao, total_acu, total_00, total_08, "
                              "total_12, total_15, total_20) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {QStringLiteral("B%1").arg(200000 + m.maq), stamp, QString::number(m.maq), QString::fromUtf8(m.descricao),
                m.acu, m.creditos[0], m.creditos[1], m.creditos[2], m.creditos[3], m.creditos[4]});
    // The two flags tell whether the cash-up has table rows and machine rows; the shared stamp
    // ties them together.
    d.exec(QStringLiteral("INSERT INTO TBDatas (Data, CONTADOR, MAQUINA) VALUES (?,?,?)"),
           {stamp, tables.isEmpty() ? 0 : 1, machines.isEmpty() ? 0 : 1});
    d.commit();
}

inline void addReceipt(int numero, const QString& when, const QString& total)
{
    db::Db d(QString::fromLatin1(db::kTaloes));
    d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (?,?,?)"), {numero, when, total});
}

// Every cell comes back as text, a NULL as an empty string; cols must match the number of selected
// columns.
inline QList<QStringList> rowsOf(const char* file, const QString& sql, int cols)
{
    db::Db d(QString::fromLatin1(file));
    QSqlQuery q = d.exec(sql);
    QList<QStringList> out;
    while (q.next()) {
        QStringList r;
        for (int c = 0; c < cols; ++c) r << q.value(c).toString();
        out << r;
    }
    return out;
}

// Member order matters: folder comes first so the databases are in place, and state precedes ctx,
// which is built from it.
struct ReportWorld {
    ReportFolder folder;
    SharedState state;
    MainContext ctx{state};
    QTemporaryDir pdfs;
};

} // namespace zozi::testing
