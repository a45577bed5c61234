#pragma once
// What a printed PDF says, through poppler's pdftotext.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zozi::testing {

// Non-blank lines of a PDF's text, trimmed; only page `page` when it is above 0.
inline QStringList pdfLines(const QString& file, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

// The number of pages of a PDF, from pdfinfo; 0 when it cannot be read.
inline int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return 0;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Pages:"))) return l.mid(6).trimmed().toInt();
    return 0;
}

// The title a PDF carries, from pdfinfo; empty when it has none.
inline QString pdfTitle(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return {};
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Title:"))) return l.mid(6).trimmed();
    return {};
}

// Whether a line of the text holds every one of the words, in this order.
inline bool lineHas(const QString& line, const QStringList& words)
{
    qsizetype from = 0;
    for (const QString& w : words) {
        const qsizetype at = line.indexOf(w, from);
        if (at < 0) return false;
        from = at + w.size();
    }
    return true;
}

} // namespace zozi::testing
