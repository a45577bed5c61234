#include "workbook.h"

#include "common/db.h"
#include "common/language.h"
#include "link/frame.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace zozi::cashup {

namespace {

constexpr int kNice = 10;

QByteArray utf8(const QVariant& v) { return v.toString().toUtf8(); }

QString sheetError(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// The stamp's date-time cell beside the text; left empty when the text is no stamp.
// The rows of one cash-up share their stamp: each is read once, into read.
void writeStamp(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& carimbo, lxw_format* f,
                QHash<QString, QDateTime>& read)
{
    auto it = read.constFind(carimbo);
    if (it == read.constEnd()) it = read.insert(carimbo, stampDateTime(carimbo));
    const QDateTime t = *it;
    if (!t.isValid()) return;
    lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                    double(t.time().second())};
    worksheet_write_datetime(ws, row, col, &dt, f);
}

} // namespace

QDateTime stampDateTime(const QString& carimbo)
{
    const qsizetype at = carimbo.indexOf(QLatin1String(" @ "));
    if (at < 0) return {};
    const QTime time = QTime::fromString(carimbo.mid(at + 3), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) return {};
    const QString day = carimbo.left(at);
    // The locale that wrote it first; older stamps may come from any of the program's languages.
    const QLocale candidates[] = {QLocale(), QLocale::system(), QLocale(QStringLiteral("pt_PT")),
                                  QLocale(QStringLiteral("en_GB")), QLocale(QStringLiteral("es_ES")),
                                  QLocale(QStringLiteral("fr_FR")), QLocale::c()};
    for (const QLocale& l : candidates) {
        QDate d = l.toDate(day, QLocale::ShortFormat);
        if (!d.isValid()) continue;
        // A two-digit year reads as 19xx, or as the year 26 itself where four digits were asked.
        if (d.year() >= 0 && d.year() < 100) d = d.addYears(2000);
        else if (d.year() >= 1900 && d.year() < 1970) d = d.addYears(100);
        return QDateTime(d, time);
    }
    return {};
}

QString writeWorkbook(const QString& folder, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const QString finalPath = QDir(folder).filePath(QString::fromLatin1(kWorkbook));
    const QString tmpPath = finalPath + QStringLiteral(".tmp");
    QFile::remove(tmpPath);
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    // Rows go to disk as they are written: years of day rows would otherwise all be held in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(tmpName.constData(), &options);
    if (!wb) return QStringLiteral("%1 cannot be created").arg(tmpPath);
    lxw_worksheet* mesas = workbook_add_worksheet(wb, "Contadores");
    lxw_worksheet* maquinas = workbook_add_worksheet(wb, "Máquinas");
    try {
        // A path, not the current folder's file: this may run on another thread.
        db::Db d(QDir(folder).filePath(QString::fromLatin1(db::kComunicacao)));
        // Both sheets from one snapshot, whatever a booking commits meanwhile.
        d.exec(QStringLiteral("BEGIN"));
        // Amounts as numbers in euros with two decimals, so that the sheet can be summed.
        lxw_format* euros = workbook_add_format(wb);
        format_set_num_format(euros, "0.00");
        lxw_format* stamp = workbook_add_format(wb);
        format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
        QHash<QString, QDateTime> stamps;
        const char* tableCols[] = {"sn", "Data", "Mesa", "total_acu", "total_00", "total_08", "total_12", "total_15",
                                   "total_20", "N_jogos", kStampColumn};
        for (int c = 0; c < 11; ++c) worksheet_write_string(mesas, 0, lxw_col_t(c), tableCols[c], nullptr);
        QSqlQuery q = d.exec(QStringLiteral("SELECT sn, Data, Mesa, total_acu, total_00, total_08, total_12, total_15, "
                                            "total_20, N_jogos FROM TBValoresDiarios ORDER BY id"));
        lxw_row_t row = 1;
        while (q.next() && !stopped()) {
            for (int c = 0; c < 3; ++c) worksheet_write_string(mesas, row, lxw_col_t(c), utf8(q.value(c)).constData(), nullptr);
            // Cents to euros: exact to the cent in a double for every amount a timer holds.
            for (int c = 3; c < 9; ++c)
                worksheet_write_number(mesas, row, lxw_col_t(c), double(q.value(c).toLongLong()) / 100.0, euros);
            worksheet_write_number(mesas, row, 9, double(q.value(9).toLongLong()), nullptr);
            writeStamp(mesas, row, 10, q.value(1).toString(), stamp, stamps);
            ++row;
        }
        const char* machineCols[] = {"sn", "Data", "Maq", "descricao", "total_acu", "total_00", "total_08", "total_12",
                                     "total_15", "total_20", kStampColumn};
        for (int c = 0; c < 11; ++c) worksheet_write_string(maquinas, 0, lxw_col_t(c), machineCols[c], nullptr);
        QSqlQuery m = d.exec(QStringLiteral("SELECT sn, Data, Maq, descricao, total_acu, total_00, total_08, total_12, "
                                            "total_15, total_20 FROM TBValoresDiariosMaq ORDER BY id"));
        row = 1;
        while (m.next() && !stopped()) {
            for (int c = 0; c < 4; ++c) worksheet_write_string(maquinas, row, lxw_col_t(c), utf8(m.value(c)).constData(), nullptr);
            // Euros at 50 cents a credit, as a number: half the credits, exact in a double.
            for (int c = 4; c < 10; ++c)
                worksheet_write_number(maquinas, row, lxw_col_t(c), double(m.value(c).toLongLong()) / 2.0, euros);
            writeStamp(maquinas, row, 10, m.value(1).toString(), stamp, stamps);
            ++row;
        }
        q = QSqlQuery();
        m = QSqlQuery();
        d.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        lxw_workbook_free(wb);
        QFile::remove(tmpPath);
        return e.message();
    }
    if (stopped()) {
        lxw_workbook_free(wb);
        QFile::remove(tmpPath);
        return QStringLiteral("%1: stopped").arg(finalPath);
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

WorkbookWriter::WorkbookWriter(QObject* parent) : QObject(parent) {}

WorkbookWriter::~WorkbookWriter()
{
    if (!thread_) return;
    if (!thread_->wait(QDeadlineTimer(kEndWaitMs))) {
        stop_ = true;
        thread_->wait();
    }
}

void WorkbookWriter::request(const QString& folder, int idioma)
{
    folder_ = folder;
    idioma_ = idioma;
    // Two writers of one file would rename over each other: the next one starts after this one.
    if (thread_) {
        pending_ = true;
        return;
    }
    start();
}

void WorkbookWriter::start()
{
    pending_ = false;
    result_ = std::make_shared<QString>();
    thread_.reset(QThread::create([folder = folder_, result = result_, stop = &stop_] {
        // Seconds of work on a long history: the screen thread and the polling come first.
        // (QThread's priorities do nothing under Linux's default scheduler; nice is per thread.)
        setpriority(PRIO_PROCESS, 0, kNice);
        *result = writeWorkbook(folder, stop);
    }));
    connect(thread_.get(), &QThread::finished, this, &WorkbookWriter::ended);
    thread_->start();
}

void WorkbookWriter::ended()
{
    thread_->wait();
    thread_.reset();
    // A later request covers this write's rows and more.
    if (pending_) {
        start();
        return;
    }
    const QString e = *result_;
    emit written(e.isEmpty() ? QString()
                             : tr4({"O livro dos valores diários não foi escrito (%1); os valores estão guardados e entram no próximo.",
                                    "The day-value workbook was not written (%1); the values are stored and go into the next one.",
                                    "El libro de valores diarios no se escribió (%1); los valores están guardados y entran en el próximo.",
                                    "Le classeur des valeurs du jour n'a pas été écrit (%1); les valeurs sont gardées pour le prochain."},
                                   idioma_).arg(e));
}

} // namespace zozi::cashup
