#include "usercontrol2.h"

#include "common/media.h"
#include "common/vbcolor.h"

#include <QFrame>

namespace zozi {

UserControl2::UserControl2(QWidget* parent) : QWidget(parent)
{
    setFixedSize(128, 120);
    Shape4 = new QFrame(this);
    Shape4->setObjectName(QStringLiteral("Shape4"));
    Shape4->setGeometry(0, 0, 128, 120);
    Label_maq = new QLabel(this);
    Label_maq->setObjectName(QStringLiteral("Label_maq"));
    Label_maq->setGeometry(6, 6, 116, 26);
    Label_maq->setAlignment(Qt::AlignCenter);
    Label_maq->setAutoFillBackground(true);
    QFont f = Label_maq->font();
    f.setBold(true);
    f.setPointSizeF(11);
    Label_maq->setFont(f);
    Label_descricao = new QLabel(this);
    Label_descricao->setObjectName(QStringLiteral("Label_descricao"));
    Label_descricao->setGeometry(6, 34, 116, 36);
    Label_descricao->setAlignment(Qt::AlignCenter);
    Label_descricao->setWordWrap(true);
    auto* panel = new QLabel(this);
    panel->setGeometry(20, 76, 88, 30);
    panel->setAutoFillBackground(true);
    setBackground(panel, kBgrWhite);
    const int lefts[5] = {25, 39, 53, 72, 86};
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        p->setGeometry(lefts[i], 82, 12, 17);
        p->setScaledContents(true);
        p->hide();
        pictures_[std::size_t(i)] = p;
    }
    auto* point = new QLabel(this);
    point->setGeometry(67, 96, 3, 3);
    point->setAutoFillBackground(true);
    setBackground(point, kBgrRed);
    setCor(QString::number(kBgrGrey));
    Actualizar(0);
}

void UserControl2::Actualizar(qint32 centimos)
{
    if (centimos == valor_ant_) return;
    qint64 v = centimos < 0 ? 0 : centimos;
    std::array<int, 5> d{};
    for (int i = 4; i >= 0; --i) {
        d[std::size_t(i)] = int(v % 10);
        v /= 10;
    }
    // Units of euros and both cents always show; higher digits only when they carry a value.
    const bool showTens = d[0] != 0 || d[1] != 0;
    const bool showHundreds = d[0] != 0;
    for (int i = 0; i < 5; ++i) {
        const bool shown = i >= 2 || (i == 1 && showTens) || (i == 0 && showHundreds);
        QLabel* p = pictures_[std::size_t(i)];
        digits_[std::size_t(i)] = shown ? d[std::size_t(i)] : -1;
        if (shown) p->setPixmap(media::picture(QStringLiteral("imagens/%1c.gif").arg(d[std::size_t(i)])));
        p->setVisible(shown);
    }
    valor_ant_ = centimos;
}

void UserControl2::setCor(const QString& bgrText)
{
    cor_ = bgrText;
    const quint32 bgr = bgrText.trimmed().toUInt();
    setBackground(Label_maq, bgr);
    Shape4->setStyleSheet(QStringLiteral("QFrame#Shape4{border:3px solid %1; background:#f4f4f4;}").arg(fromBgr(bgr).name()));
}

void UserControl2::setDescricao(const QString& text) { Label_descricao->setText(text); }
QString UserControl2::descricao() const { return Label_descricao->text(); }
void UserControl2::setMaq(const QString& text) { Label_maq->setText(text); }
QString UserControl2::Maq() const { return Label_maq->text(); }
void UserControl2::setTip(const QString& text) { Label_maq->setToolTip(text); }
QString UserControl2::Tip() const { return Label_maq->toolTip(); }

void UserControl2::activa(bool on)
{
    setCor(QString::number(on ? kBgrRed : kBgrGrey));
}

} // namespace zozi
