#pragma once
// The day-value workbook: sheets "Contadores" and "Máquinas", a header row each and one row per
// device per cash-up, rebuilt from the day tables after every booking. Each row ends with its
// stamp again as a date-time cell, after the columns of the day tables.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace zozi::cashup {

inline constexpr const char* kWorkbook = "ValoresDiarios.xlsx";
inline constexpr const char* kStampColumn = "Data_hora";

// The date and time of a cash-up stamp ("17/12/2026 @ 23:30:05"), read in the locale that wrote
// it or in one of the program's languages; invalid when none reads it.
QDateTime stampDateTime(const QString& carimbo);

// Writes the workbook into a temporary file of folder and renames it over the old one, so that
// a crash never leaves half a workbook. Returns an empty text, or what went wrong. A set *stop
// ends it at the next row, the old workbook left as it was. Opens a database connection of its
// own, so that it may run on any thread.
QString writeWorkbook(const QString& folder, const std::atomic<bool>* stop = nullptr);

// Rewrites the workbook on a thread of its own, so that no screen waits for it; one write at
// a time. Requests made during a write are served by one more write after it.
class WorkbookWriter : public QObject {
    Q_OBJECT
public:
    explicit WorkbookWriter(QObject* parent = nullptr);
    // A write still going is given kEndWaitMs to end; past that it stops and the old workbook
    // stays (every cash-up rewrites it whole from the day tables).
    ~WorkbookWriter() override;
    static constexpr int kEndWaitMs = 3000;

    void request(const QString& folder, int idioma);
    bool writing() const { return thread_ != nullptr; }

signals:
    // The workbook holds every request made so far, or could not be written: problem is then
    // the operator's message, else empty.
    void written(const QString& problem);

private:
    void start();
    void ended();

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<QString> result_;
    bool pending_ = false;
    QString folder_;
    int idioma_ = 0;
};

} // namespace zozi::cashup
