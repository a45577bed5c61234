#pragma once
// Machine tile: the credits of one game machine on five digit pictures.
#include <QLabel>
#include <QWidget>
#include <array>

class QFrame;

namespace zozi {

class UserControl2 : public QWidget {
    Q_OBJECT
public:
    explicit UserControl2(QWidget* parent = nullptr);

    // Shows amount / 100 when it differs from the amount shown last.
    void Actualizar(qint32 centimos);
    void setCor(const QString& bgrText);
    QString Cor() const { return cor_; }
    void setDescricao(const QString& text);
    QString descricao() const;
    void setMaq(const QString& text);
    QString Maq() const;
    void setTip(const QString& text);
    QString Tip() const;
    void activa(bool on);
    // Digit shown at position 0..4 (hundreds of euros .. cents); -1 hidden.
    int digitAt(int position) const { return digits_[std::size_t(position)]; }
    qint32 shownAmount() const { return valor_ant_; }

private:
    QLabel* Label_maq;
    QLabel* Label_descricao;
    QFrame* Shape4;
    std::array<QLabel*, 5> pictures_{};
    std::array<int, 5> digits_{-1, -1, -1, -1, -1};
    qint32 valor_ant_ = -1;
    QString cor_;
};

} // namespace zozi
