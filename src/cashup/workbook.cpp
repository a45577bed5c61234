#include "workbook.h"

#include "common/db.h"
#include "link/frame.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>
#include <xlsxwriter.h>

namespace zozi::cashup {

namespace {

QByteArray utf8(const QVariant& v) { return v.toString().toUtf8(); }

QString sheetError(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

} // namespace

QString writeWorkbook(const QString& folder)
{
    const QString finalPath = QDir(folder).filePath(QString::fromLatin1(kWorkbook));
    const QString tmpPath = finalPath + QStringLiteral(".tmp");
    QFile::remove(tmpPath);
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb) return QStringLiteral("%1 cannot be created").arg(tmpPath);
    lxw_worksheet* mesas = workbook_add_worksheet(wb, "Contadores");
    lxw_worksheet* maquinas = workbook_add_worksheet(wb, "Máquinas");
    try {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        const char* tableCols[] = {"sn", "Data", "Mesa", "total_acu", "total_00", "total_08", "total_12", "total_15",
                                   "total_20", "N_jogos"};
        for (int c = 0; c < 10; ++c) worksheet_write_string(mesas, 0, lxw_col_t(c), tableCols[c], nullptr);
        QSqlQuery q = d.exec(QStringLiteral("SELECT sn, Data, Mesa, total_acu, total_00, total_08, total_12, total_15, "
                                            "total_20, N_jogos FROM TBValoresDiarios ORDER BY id"));
        lxw_row_t row = 1;
        while (q.next()) {
            for (int c = 0; c < 3; ++c) worksheet_write_string(mesas, row, lxw_col_t(c), utf8(q.value(c)).constData(), nullptr);
            // Money as the day report shows it: euros, a comma and two cent digits, as text.
            for (int c = 3; c < 9; ++c)
                worksheet_write_string(mesas, row, lxw_col_t(c), frame::formata_valor(q.value(c).toLongLong()).c_str(), nullptr);
            worksheet_write_number(mesas, row, 9, double(q.value(9).toLongLong()), nullptr);
            ++row;
        }
        const char* machineCols[] = {"sn", "Data", "Maq", "descricao", "total_acu", "total_00", "total_08", "total_12",
                                     "total_15", "total_20"};
        for (int c = 0; c < 10; ++c) worksheet_write_string(maquinas, 0, lxw_col_t(c), machineCols[c], nullptr);
        QSqlQuery m = d.exec(QStringLiteral("SELECT sn, Data, Maq, descricao, total_acu, total_00, total_08, total_12, "
                                            "total_15, total_20 FROM TBValoresDiariosMaq ORDER BY id"));
        row = 1;
        while (m.next()) {
            for (int c = 0; c < 4; ++c) worksheet_write_string(maquinas, row, lxw_col_t(c), utf8(m.value(c)).constData(), nullptr);
            // Euros at 50 cents a credit, as a number: half the credits, exact in a double.
            for (int c = 4; c < 10; ++c)
                worksheet_write_number(maquinas, row, lxw_col_t(c), double(m.value(c).toLongLong()) / 2.0, nullptr);
            ++row;
        }
    } catch (const db::DbError& e) {
        workbook_close(wb);
        QFile::remove(tmpPath);
        return e.message();
    }
    if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        return QStringLiteral("%1: %2").arg(tmpPath, sheetError(e));
    }
    const QByteArray finalName = QFile::encodeName(finalPath);
    // rename replaces the old workbook in one step.
    if (std::rename(tmpName.constData(), finalName.constData()) != 0) {
        QFile::remove(tmpPath);
        return QStringLiteral("%1 cannot be replaced").arg(finalPath);
    }
    return {};
}

} // namespace zozi::cashup
