#pragma once
// The two values the tournament keeps in the live screen's settings row: the competition time
// and the last entry number issued.
#include <QString>
#include <optional>

namespace zozi::tournament::liveconfig {

// The stored competition time as text; nothing when it cannot be read.
std::optional<QString> tempoCompeticao();
void setTempoCompeticao(const QString& seconds);
// The last entry number issued; 0 when it cannot be read.
int numJogador();
void setNumJogador(int n);

} // namespace zozi::tournament::liveconfig
