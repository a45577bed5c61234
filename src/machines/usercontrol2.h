#pragma once
// Machine tile: one game machine as an arcade cabinet with its label (state colour behind it,
// serial number as its tooltip) and its takings on five digit pictures. It does no device
// work and reads no database; its callers push everything into it.
#include <QLabel>
#include <QVariantMap>
#include <QWidget>
#include <array>

class QFrame;

namespace zozi {

class UserControl2 : public QWidget {
    Q_OBJECT
public:
    explicit UserControl2(QWidget* parent = nullptr);

    // Design size in pixels (1965 x 3900 twips).
    static constexpr QSize kSize{131, 260};
    static constexpr qint32 kValorInicial = 99999;

    bool pic1_vis = false;          // hundreds of euros shown
    bool pic2_vis = false;          // tens of euros shown
    qint32 valor_ant = kValorInicial; // the amount the digits show, whole cents

    // The amount in whole cents (0 or more) on the digits, the lowest five digits only;
    // nothing is redrawn for the amount shown already.
    void Actualizar(qint32 valor);
    // True: the label's background red (255); otherwise grey (12632256).
    void activa(bool estado);

    QString Maq() const;
    void setMaq(const QString& text);
    QString Tip() const;
    void setTip(const QString& text);
    QString descricao() const;
    void setDescricao(const QString& text);
    // The label's background as the decimal text of its colour number.
    QString Cor() const;
    void setCor(const QString& colourNumber);

    // The persisted properties: what a saved layout holds ("Numero", "Maq", "Tip",
    // "Descricao"), values equal to their defaults left out; reading sets valor_ant to 99999.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& stored);

    // Digit shown at place 0..4 (hundreds of euros .. cents); -1 when hidden.
    int digitAt(int place) const { return digits_[std::size_t(place)]; }
    // How often a digit picture was loaded (the redraw cost the polling pays).
    int pictureLoads() const { return pictureLoads_; }

    QLabel* Image2;
    QFrame* Shape1;
    QLabel* Label_maq;
    QLabel* Label1;
    QLabel* Label_descricao;
    QLabel* Shape_ponto;
    std::array<QLabel*, 5> Picture{}; // Picture1 .. Picture5

private:
    bool drawDigit(int place, int digit);

    std::array<int, 5> digits_{-1, -1, 0, 0, 0};
    quint32 cor_ = 0xFFFFFF;
    int numero_ = 0;
    int pictureLoads_ = 0;
    int maqRoom_ = -1; // the width Label_maq's font was fitted to
};

} // namespace zozi
