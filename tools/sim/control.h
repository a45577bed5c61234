#pragma once
#include <QByteArray>
#include <QJsonObject>

namespace zozi::sim {

class Simulator;

// The tables and machines of the loaded hall with their devices' serials.
QJsonObject hallJson(const Simulator& sim);

// The control language: one JSON object per line in, one out. A line is checked whole
// (command, every field, every value) before anything changes, so a refused line changes
// nothing. Each reply carries "ok", and "error" when ok is false; an "id" in the request is
// echoed back so that a client can pair replies with requests.
class ControlProtocol {
public:
    explicit ControlProtocol(Simulator& sim) : sim_(sim) {}
    QJsonObject handle(const QByteArray& line);
    QJsonObject handle(const QJsonObject& request);

private:
    Simulator& sim_;
};

} // namespace zozi::sim
