#pragma once
// A simulated hall behind a real pseudo-terminal, for tests that exchange frames with it.
#include "link/frame.h"
#include "sim/simulator.h"

#include <QTemporaryDir>
#include <QtTest>

namespace zozi::testing {

inline QString addressOf(const QString& sn)
{
    return QString::fromStdString(frame::sn_para_endereco(sn.toStdString()));
}

struct SimHall {
    QTemporaryDir dir;
    sim::Simulator sim;
    QString link;

    explicit SimHall(const QList<int>& tables = {1, 2}, const QList<int>& machines = {1})
    {
        link = dir.filePath(QStringLiteral("ttyHALL"));
        QString error;
        if (!sim.openLink(link, &error)) qFatal("simulator line: %s", qPrintable(error));
        sim.loadHall(tables, machines);
    }

    // Requests the devices received, oldest first.
    QStringList requests() const
    {
        QStringList out;
        for (const sim::LogEntry& e : sim.log().entries())
            if (!e.out) out << e.frame;
        return out;
    }
};

} // namespace zozi::testing
