#include "letreiro.h"

namespace zozi {

QString Letreiro::show() const
{
    if (posicao_letreiro == 0) return {};
    return texto_letreiro.mid(posicao_letreiro - 1, largura_);
}

void Letreiro::advance(const QString& mensagem, int largura)
{
    ++posicao_letreiro;
    // ">=" and not "==": after a change to a shorter message the position may already stand
    // past the end, and the ticker must start over instead of staying blank.
    if (reiniciar_letreiro || posicao_letreiro >= int(mensagem.size()) + largura) {
        reiniciar_letreiro = false;
        largura_ = std::max(largura, 0);
        const QString blanks(largura_, QLatin1Char(' '));
        texto_letreiro = blanks + mensagem + blanks;
        posicao_letreiro = 1;
    }
}

} // namespace zozi
