/*
 * Builds the tile's child widgets at fixed places and turns an amount in cents into digit
 * pictures. Actualizar splits the amount from the cents upwards and has drawDigit load each
 * picture; valor_ant takes the new amount only after the last digit succeeded. The label's colour
 * goes through setCor and its text through setMaq, which fits the font again only on a change.
 * WriteProperties and ReadProperties exchange number, name and tooltip with a stored map.
 */
#include "usercontrol2.h"

#include "common/media.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"

#include <QFrame>

namespace zozi {

namespace {
using screenframe::twips;

// Blue sits in the high byte and red in the low one, so 0xFFC0C0 is a light blue and not a pink.
constexpr quint32 kTileBgr = 0xFFC0C0;     // RGB(192, 192, 255)
constexpr quint32 kLabelTextBgr = 0xFFFFC0; // RGB(192, 255, 255)
const QString kMaqLido = QStringLiteral("Inactiva");
const QString kMaqGravado = QStringLiteral("Maq X");

QLabel* named(QLabel* l, const char* name, const QRect& r)
{
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    return l;
}
} // namespace

UserControl2::UserControl2(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSize);
    setAutoFillBackground(true);
    setBackground(this, kTileBgr);

    Image2 = named(new QLabel(this), "Image2", twips(0, 0, 1920, 3870));
    Image2->setPixmap(media::builtin(media::Builtin::MachineCabinet));
    Image2->setScaledContents(true);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(twips(10, 10, 1935, 3870));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_maq = named(new QLabel(kMaqLido, this), "Label_maq", twips(240, 720, 1560, 345));
    Label_maq->setAlignment(Qt::AlignCenter);
    Label_maq->setAutoFillBackground(true);
    // The label was built with this text already, but maqRoom_ starts at -1, so setMaq does not
    // return early and the font gets its first fitting.
    setMaq(kMaqLido);
    Label_maq->setStyleSheet(QStringLiteral("QLabel#Label_maq { color: %1; }").arg(fromBgr(kLabelTextBgr).name()));
    setBackground(Label_maq, cor_);

    Label1 = named(new QLabel(this), "Label1", twips(240, 3120, 1320, 465));
    Label1->setAutoFillBackground(true);
    Label1->setBackgroundRole(QPalette::Base);
    const int lefts[5] = {360, 555, 750, 1020, 1230};
    for (int i = 0; i < 5; ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(QStringLiteral("Picture%1").arg(i + 1));
        p->setGeometry(twips(lefts[i], 3240, 180, 255));
        p->setScaledContents(true);
        Picture[std::size_t(i)] = p;
    }
    Shape_ponto = named(new QLabel(this), "Shape_ponto", twips(945, 3435, 60, 60));
    Shape_ponto->setAutoFillBackground(true);
    setBackground(Shape_ponto, 0x000000);
    // Kept, never shown: the description lies outside the tile.
    Label_descricao = named(new QLabel(this), "Label_descricao", QRect(0, kSize.height(), 120, 20));
    Label_descricao->hide();

    // A new tile reads 0.00 with the hundreds and tens hidden.
    Picture[0]->hide();
    Picture[1]->hide();
    // These three zeros match the initial digits_ and are set without drawDigit, so pictureLoads_
    // does not count them.
    const QPixmap zero = media::picture(QStringLiteral("imagens/0c.gif"));
    for (int i = 2; i < 5; ++i) Picture[std::size_t(i)]->setPixmap(zero);
}

// On a missing picture the label, digits_ and the load count stay as they were, and the false
// result makes Actualizar stop before it takes over the amount.
bool UserControl2::drawDigit(int place, int digit)
{
    const QPixmap pic = media::picture(QStringLiteral("imagens/%1c.gif").arg(digit));
    if (pic.isNull()) return false;
    ++pictureLoads_;
    Picture[std::size_t(place)]->setPixmap(pic);
    digits_[std::size_t(place)] = digit;
    return true;
}

void UserControl2::Actualizar(qint32 valor)
{
    if (valor == valor_ant) return;
    // Callers give 0 or more; anything below is drawn as 0 rather than as garbage digits.
    qint64 v = std::max<qint64>(valor, 0);
    // 12345 puts 5, 4 and 3 at places 4, 3 and 2, then leaves 2 as the tens and 1 as the hundreds.
    // These three places are drawn even when zero, so 5 reads 0.05.
    for (int place = 4; place >= 2; --place) {
        if (!drawDigit(place, int(v % 10))) return; // valor_ant kept: the next call tries again
        v /= 10;
    }
    const int tens = int(v % 10);
    v /= 10;
    // A zero in the tens is hidden only when nothing stands above it: 10500 shows 105.00, while
    // 500 shows 5.00.
    if (tens != 0 || v != 0) {
        Picture[1]->show();
        pic2_vis = true;
        if (!drawDigit(1, tens)) return;
    } else {
        Picture[1]->hide();
        pic2_vis = false;
        digits_[1] = -1;
    }
    const int hundreds = int(v % 10);
    if (hundreds != 0) {
        Picture[0]->show();
        pic1_vis = true;
        if (!drawDigit(0, hundreds)) return;
    } else {
        Picture[0]->hide();
        pic1_vis = false;
        digits_[0] = -1;
    }
    // Reached only when each visible digit was drawn, so an amount that failed halfway is not
    // mistaken for the one shown.
    valor_ant = valor;
}

void UserControl2::activa(bool estado) { setCor(QString::number(estado ? kBgrRed : kBgrGrey)); }

QString UserControl2::Maq() const { return Label_maq->text(); }
void UserControl2::setMaq(const QString& text)
{
    // The polling gives the same name at every read: fitted again only when it or the room changes.
    const int room = Label_maq->width() - 4;
    if (room == maqRoom_ && text == Label_maq->text()) return;
    maqRoom_ = room;
    Label_maq->setText(text);
    // A substitute for Calibri may run wider: the label shrinks rather than cutting the name.
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    Label_maq->setFont(screenframe::fitFont(f, text, room));
}
QString UserControl2::Tip() const { return Label_maq->toolTip(); }
void UserControl2::setTip(const QString& text) { Label_maq->setToolTip(text); }
QString UserControl2::descricao() const { return Label_descricao->text(); }
void UserControl2::setDescricao(const QString& text) { Label_descricao->setText(text); }
QString UserControl2::Cor() const { return QString::number(cor_); }

void UserControl2::setCor(const QString& colourNumber)
{
    // Text that is not a number reads as 0, which is black.
    cor_ = colourNumber.trimmed().toUInt();
    setBackground(Label_maq, cor_);
}

QVariantMap UserControl2::WriteProperties() const
{
    QVariantMap out;
    if (numero_ != 0) out.insert(QStringLiteral("Numero"), numero_);
    // The label's stored default differs from the one read back: "Maq X" is left out and
    // returns as "Inactiva".
    if (Maq() != kMaqGravado) out.insert(QStringLiteral("Maq"), Maq());
    if (!Tip().isEmpty()) out.insert(QStringLiteral("Tip"), Tip());
    if (!descricao().isEmpty()) out.insert(QStringLiteral("Descricao"), descricao());
    return out;
}

void UserControl2::ReadProperties(const QVariantMap& stored)
{
    numero_ = stored.value(QStringLiteral("Numero"), 0).toInt();
    setMaq(stored.value(QStringLiteral("Maq"), kMaqLido).toString());
    setTip(stored.value(QStringLiteral("Tip"), QString()).toString());
    // Forgets the amount drawn before, so that Actualizar(500) draws its digits even if 500 was
    // already on the tile.
    valor_ant = kValorInicial;
}

} // namespace zozi
