#pragma once
// The advertising ticker: a window of the message that moves one character to the left
// at every show, rebuilt when the message has run through.
#include <QString>

namespace zozi {

class Letreiro {
public:
    // Timer_aux: the window to show, or a null string while nothing was built yet.
    QString show() const;
    // Timer_mensagem: one step on; rebuilds with the current message when the run is through.
    void advance(const QString& mensagem, int largura);
    void restart() { reiniciar_letreiro = true; }

    int posicao() const { return posicao_letreiro; }
    const QString& texto() const { return texto_letreiro; }

private:
    QString texto_letreiro;
    int posicao_letreiro = 0;
    int largura_ = 0;
    bool reiniciar_letreiro = true;
};

} // namespace zozi
