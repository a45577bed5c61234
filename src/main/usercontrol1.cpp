/*
 * Draws one table's tile and turns amounts in cents into digit pictures. Actualizar passes an
 * amount to desenha_valor, which fills the boxes through mostra_digito and carrega_imagem;
 * valor_ant records the last amount drawn in full, so unchanged amounts cost nothing. modo_de_jogo
 * stores a mode and lets despacha_modo pick the handler for it. The table number is read back from
 * the Label_mesa text, so setMesa must have given a numbered caption before an amount can be drawn
 * or the table's state reached.
 */
#include "usercontrol1.h"

#include "common/language.h"
#include "common/media.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <functional>

namespace zozi {

namespace {

// Colours are written blue, green, red, as fromBgr takes them: 0xFFC0C0 is a light blue and
// 0x0000FF is red.
constexpr quint32 kFundoTile = 0xFFC0C0;
constexpr quint32 kFundoPagar = 0xFFC0C0;
constexpr quint32 kFundoPrecoEsp = 0xE0E0E0;
constexpr quint32 kBranco = 0xFFFFFF;
constexpr quint32 kVermelho = 0x0000FF;

// The blanks wrap the words under the euro picture of the blinking button.
const QString kLegendaPagar = QString(93, QLatin1Char(' ')) + QStringLiteral("Efectuar Pagamento");

// The order is Portuguese, English, Spanish, French; idioma 2 is the Spanish one, which
// ReadProperties relies on.
const Captions kLegendaPrecoEsp = {"Tarifa Especial", "Special Price", "Precio Especial", "Prix Spécial"};

QFont fonte(const char* familia, int pixels, bool negrito, bool italico = false)
{
    // The tile is laid out in pixels, so its fonts are too (8.25 pt is 11 px, 18 pt is 24 px).
    QFont f(QString::fromLatin1(familia));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}


// Setting the palette is not enough: without autoFillBackground a child widget would let its
// parent's background show through.
void pintaFundo(QWidget* w, quint32 bgr)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, fromBgr(bgr));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// An image or picture that answers clicks like a button does (press and release on it).
class ImagemClicavel : public QLabel {
public:
    using QLabel::QLabel;
    // May be left empty; a click then does nothing.
    std::function<void()> aoClicar;

protected:
    // Accepting the press makes this label receive the matching release. A plain QLabel would let
    // the press go on to its parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release arrives here even when the mouse has left the label, so the position is
        // checked: letting go outside cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && aoClicar) aoClicar();
    }
};

// A command button in the graphical style: flat colour, raised edge, a picture centred
// above the caption, the caption wrapped at the bottom (centred when there is no picture).
class BotaoGrafico : public QPushButton {
public:
    BotaoGrafico(quint32 fundo, QWidget* parent) : QPushButton(parent), fundo_(fundo)
    {
        setProperty("fitsOwnCaption", true); // the caption shrinks to the button when painted
    }
    void setImagem(const QPixmap& p)
    {
        imagem_ = p;
        update();
    }

protected:
    // Paints the whole button itself, so the caption font can be fitted to the width and the
    // picture to the space left above the text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QBrush fundo(fromBgr(fundo_));
        qDrawWinButton(&p, rect(), palette(), isDown(), &fundo);
        QRect area = rect().adjusted(3, 3, -3, -3);
        // Moves the contents one pixel down and right so that they follow the pressed edge.
        if (isDown()) area.translate(1, 1);

        // simplified() strips the 93 leading blanks of kLegendaPagar, so only "Efectuar Pagamento"
        // is measured and drawn.
        const QString legenda = text().simplified();
        p.setFont(screenframe::fitFont(font(), legenda, area.width()));
        p.setPen(isEnabled() ? Qt::black : Qt::gray);
        if (imagem_.isNull()) {
            p.drawText(area, Qt::AlignCenter, legenda);
            return;
        }
        // Measured after setFont, so it is the height of the fitted font that is kept free below
        // the picture.
        const int alturaTexto = legenda.isEmpty() ? 0 : p.fontMetrics().height();
        const QRect zonaImagem = area.adjusted(0, 0, 0, -alturaTexto);
        QSize tamanho = imagem_.size();
        // Pictures are only ever shrunk, keeping their proportions; a smaller one stays at its own
        // size.
        if (tamanho.width() > zonaImagem.width() || tamanho.height() > zonaImagem.height())
            tamanho.scale(zonaImagem.size(), Qt::KeepAspectRatio);
        QRect alvo(QPoint(0, 0), tamanho);
        alvo.moveCenter(zonaImagem.center());
        p.drawPixmap(alvo, imagem_);
        p.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, legenda);
    }

private:
    quint32 fundo_;
    QPixmap imagem_;
};

// The frame of the tile: a 3-pixel border that lets clicks through to the picture below.
class Moldura : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 3));
        // The pen is centred on the rectangle, so half of its 3 pixels would fall outside the
        // widget without the 1.5 inset.
        p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
};

} // namespace

// Builds all child widgets and timers before the closing ReadProperties call, which already uses
// the buttons and the label. No timer is started here.
UserControl1::UserControl1(MainContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx)
{
    resize(151, 215);
    pintaFundo(this, kFundoTile);

    // Created bottom first: a later sibling is drawn over an earlier one.
    auto* imagemMesa = new ImagemClicavel(this);
    imagemMesa->aoClicar = [this] { z_Click(); };
    z = imagemMesa;
    z->setObjectName(QStringLiteral("z"));
    z->setGeometry(0, 0, 151, 215);
    z->setScaledContents(true);

    // Lies over the table picture and takes its clicks while shown; hidden, it lets them reach z
    // again.
    auto* empregado = new ImagemClicavel(this);
    empregado->aoClicar = [this] { Image_empregado_Click(); };
    Image_empregado = empregado;
    Image_empregado->setObjectName(QStringLiteral("Image_empregado"));
    Image_empregado->setGeometry(0, 0, 153, 213);
    Image_empregado->setPixmap(media::builtin(media::Builtin::WaiterCall));
    Image_empregado->hide();

    Label_mesa = new QLabel(this);
    Label_mesa->setObjectName(QStringLiteral("Label_mesa"));
    Label_mesa->setGeometry(16, 8, 120, 31);
    Label_mesa->setAlignment(Qt::AlignCenter);
    pinta_legenda(0x000000);

    Shape1 = new Moldura(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(1, 1, 149, 213);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Makes one picture box; the contents are scaled to the box, whatever the size of the image
    // file.
    auto caixa = [this](const char* nome, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setGeometry(x, y, w, h);
        l->setScaledContents(true);
        return l;
    };
    Picture6 = caixa("Picture6", 32, 152, 89, 33);
    pintaFundo(Picture6, kBranco);
    // From left to right: hundreds, tens and units of euros, then tenths and hundredths. Picture7
    // is the red dot between Picture3 and Picture4 that serves as the decimal mark.
    Picture1 = caixa("Picture1", 38, 160, 12, 17);
    Picture2 = caixa("Picture2", 52, 160, 12, 17);
    Picture3 = caixa("Picture3", 66, 160, 12, 17);
    Picture4 = caixa("Picture4", 85, 160, 12, 17);
    Picture5 = caixa("Picture5", 99, 160, 12, 17);
    Picture1->hide();
    Picture2->hide();
    Picture7 = caixa("Picture7", 80, 176, 3, 3);
    pintaFundo(Picture7, kVermelho);

    // Created after the picture boxes and nearly as large as the tile, so it covers the amount
    // while it is shown.
    Command_pagar = new BotaoGrafico(kFundoPagar, this);
    Command_pagar->setObjectName(QStringLiteral("Command_pagar"));
    Command_pagar->setGeometry(8, 8, 136, 197);
    Command_pagar->setFont(fonte("MS Sans Serif", 11, true));
    Command_pagar->setText(kLegendaPagar);
    Command_pagar->hide();

    Command_preco_esp = new BotaoGrafico(kFundoPrecoEsp, this);
    Command_preco_esp->setObjectName(QStringLiteral("Command_preco_esp"));
    Command_preco_esp->setGeometry(33, 184, 88, 25);
    Command_preco_esp->setFont(fonte("Trebuchet MS", 11, true));
    Command_preco_esp->hide();

    auto temporizador = [this](const char* nome, int intervalo) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setInterval(intervalo);
        return t;
    };
    Timer1 = temporizador("Timer1", 0);
    Timer_euro = temporizador("Timer_euro", 500);
    Timer_sleep = temporizador("Timer_sleep", 0);
    Timer_sleep->setSingleShot(true);
    Timer_alarme = temporizador("Timer_alarme", 200);

    connect(Command_pagar, &QPushButton::clicked, this, &UserControl1::Command_pagar_Click);
    connect(Command_preco_esp, &QPushButton::clicked, this, &UserControl1::Command_preco_esp_Click);
    connect(Timer_euro, &QTimer::timeout, this, &UserControl1::Timer_euro_Timer);
    connect(Timer_alarme, &QTimer::timeout, this, &UserControl1::Timer_alarme_Timer);
    connect(Timer_sleep, &QTimer::timeout, this, &UserControl1::Timer_sleep_Timer);
    connect(Timer1, &QTimer::timeout, this, &UserControl1::Timer1_Timer);

    carrega_imagem(z, QStringLiteral("imagens/bilhar_inactivo.jpg"));
    ReadProperties({});
}

// Missing keys take defaults: payment enabled, the caption "Inactivo" and no tooltip. An empty map
// therefore sets up a fresh tile.
void UserControl1::ReadProperties(const QVariantMap& kept)
{
    Command_pagar->setEnabled(kept.value(QStringLiteral("Pagar_Enable"), true).toBool());
    setMesa(kept.value(QStringLiteral("Mesa"), QStringLiteral("Inactivo")).toString());
    Command_preco_esp->setText(tr4(kLegendaPrecoEsp, ctx_.idioma));
    // The Spanish caption is longer: the button widens to the left.
    if (ctx_.idioma == 2)
        Command_preco_esp->setGeometry(25, 184, 104, 25);
    else
        Command_preco_esp->setGeometry(33, 184, 88, 25);
    // Stands for "nothing drawn yet", so the next Actualizar draws the digits even for an amount
    // of 0.
    valor_ant = 99999;
    Label_mesa->setToolTip(kept.value(QStringLiteral("Tip"), QString()).toString());
}

// Pagar_Enable and Tip are stored only when they differ from what ReadProperties assumes for a
// missing key.
QVariantMap UserControl1::WriteProperties() const
{
    QVariantMap kept;
    if (!Pagar_Enable()) kept.insert(QStringLiteral("Pagar_Enable"), false);
    if (Mesa() != QLatin1String("Mesa X")) kept.insert(QStringLiteral("Mesa"), Mesa());
    if (!Tip().isEmpty()) kept.insert(QStringLiteral("Tip"), Tip());
    return kept;
}

void UserControl1::apaga_but_preco_especial() { Command_preco_esp->hide(); }

// The two checks on the debt run on every call, even when the amount is unchanged; only the
// drawing is skipped.
void UserControl1::Actualizar(qint32 valor)
{
    divida_de_antes(valor);
    nada_a_pagar(valor);
    // A failed pass is tried once more; after a second failure valor_ant is left alone,
    // so the next call with the same amount tries again.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (valor == valor_ant) return;
        if (desenha_valor(valor)) return;
    }
}

// Splits the cents into digits from the right. 12345 puts 5, 4 and 3 in Picture5, Picture4 and
// Picture3, then 2 in Picture2 and 1 in Picture1. Returns false when the tile has no table number
// or a digit picture cannot be loaded; valor_ant then keeps its old value and the amount counts as
// not drawn.
bool UserControl1::desenha_valor(qint32 valor)
{
    // The live screen gets the euros as a plain number: "12,5", "12", "0,05".
    QLocale local;
    // Without this, amounts from 1000 euros up could carry a thousands separator. The decimal sign
    // is that of the default locale.
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    valor_a_pagar = local.toString(valor / 100.0, 'f', QLocale::FloatingPointShortest);

    const int n = numero_mesa();
    if (n == 0) return false;
    // Cleared before any digit is loaded, so it is cleared even when the drawing fails. Tables
    // count from 1, the array from 0.
    ctx_.state.valor_enviado_display[n - 1] = false;

    qint32 v = valor;
    // These three boxes are always filled, so 5 cents shows as 0.05 with its leading zeros.
    for (QLabel* caixa : {Picture5, Picture4, Picture3}) {
        if (!mostra_digito(caixa, v % 10)) return false;
        v /= 10;
    }
    int d = v % 10;
    // v now holds what is left above the tens. For 10005, d is 0 and v is 1, so Picture2 shows a
    // 0; for 905 both are 0 and the box is hidden.
    v /= 10;
    // Tens of euros: shown from 10,00 up, and as 0 under a hundreds digit.
    if (d != 0 || v != 0) {
        // The picture is loaded before the box is shown, so a box that was hidden never appears
        // with an old digit.
        if (!mostra_digito(Picture2, d)) return false;
        Picture2->show();
    } else {
        Picture2->hide();
    }
    // isHidden() reports the box's own setting; isVisible() would also be false whenever the tile
    // itself is not on screen.
    pic2_vis = !Picture2->isHidden();
    d = v % 10;
    if (d != 0) {
        if (!mostra_digito(Picture1, d)) return false;
        Picture1->show();
    } else {
        Picture1->hide();
    }
    pic1_vis = !Picture1->isHidden();

    // Reached only when every needed digit was drawn; setting it earlier would stop Actualizar
    // from trying again.
    valor_ant = valor;
    return true;
}

// Digit 7 comes from imagens/7c.gif. The "digito" property changes only once the picture is in
// place, so it matches what the box shows.
bool UserControl1::mostra_digito(QLabel* caixa, int digito)
{
    if (!carrega_imagem(caixa, QStringLiteral("imagens/%1c.gif").arg(digito))) return false;
    caixa->setProperty("digito", digito);
    return true;
}

// Returns false and leaves the control's present picture alone when the image cannot be loaded. On
// success the path and cache key are kept as properties of the control for the next comparison.
bool UserControl1::carrega_imagem(QWidget* control, const QString& relativePath)
{
    const QPixmap imagem = media::picture(relativePath);
    // The key is compared as well as the path, so a different image delivered under the same path
    // is still drawn.
    if (imagem.isNull()) return false;
    // The polling asks again at every tick: the picture already shown costs no repaint.
    if (control->property("imagem").toString() == relativePath
        && control->property("imagemKey").toLongLong() == imagem.cacheKey())
        return true;
    // BotaoGrafico has no Q_OBJECT macro, so qobject_cast cannot pick it out and dynamic_cast is
    // used.
    if (auto* botao = dynamic_cast<BotaoGrafico*>(control))
        botao->setImagem(imagem);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setPixmap(imagem);
    control->setProperty("imagem", relativePath);
    control->setProperty("imagemKey", imagem.cacheKey());
    return true;
}

// Takes the table number from the last two characters of the caption: "Mesa 7" gives 7, "Mesa 12"
// gives 12, and "Inactivo" gives 0. Zero also stands for a number outside 1 to kMaxTables, so
// callers must test for it before indexing with n - 1.
int UserControl1::numero_mesa() const
{
    // As the runtime reads a number: blanks skipped, leading digits taken, the rest ignored.
    int n = 0;
    for (const QChar c : Label_mesa->text().right(2)) {
        if (c == QLatin1Char(' ')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = n * 10 + c.digitValue();
    }
    return (n >= 1 && n <= kMaxTables) ? n : 0;
}

bool UserControl1::Pagar_Enable() const { return Command_pagar->isEnabled(); }

void UserControl1::setPagar_Enable(bool New_Pagar_Enable) { Command_pagar->setEnabled(New_Pagar_Enable); }

QString UserControl1::Mesa() const { return Label_mesa->text(); }

void UserControl1::setMesa(const QString& New_Mesa)
{
    Label_mesa->setText(New_Mesa);
    // The font is fitted again for each caption, starting from 24 pixels, with 4 pixels of the
    // label's width kept free.
    Label_mesa->setFont(screenframe::fitFont(fonte("Trebuchet MS", 24, true, true), New_Mesa, Label_mesa->width() - 4));
}

QString UserControl1::Cor() const { return QString::number(cor_legenda_); }

// Expects the colour as a decimal number, the form Cor() returns. Text that is not a number
// becomes 0, which is black.
void UserControl1::setCor(const QString& New_Cor) { pinta_legenda(New_Cor.trimmed().toUInt()); }

void UserControl1::pinta_legenda(quint32 bgr)
{
    // Stored before the early return, so Cor() gives the requested value even when nothing is
    // repainted.
    cor_legenda_ = bgr;
    if (Label_mesa->palette().color(QPalette::WindowText) == fromBgr(bgr)) return; // no repaint for the same colour
    QPalette pal = Label_mesa->palette();
    pal.setColor(QPalette::WindowText, fromBgr(bgr));
    Label_mesa->setPalette(pal);
}

QString UserControl1::Tip() const { return Label_mesa->toolTip(); }

void UserControl1::setTip(const QString& New_Tip) { Label_mesa->setToolTip(New_Tip); }

void UserControl1::BilharActivo(bool val)
{
    carrega_imagem(z, val ? QStringLiteral("imagens/bilhar_activo.jpg") : QStringLiteral("imagens/bilhar_inactivo.jpg"));
}

// Suspends the calling coroutine while events go on. Every call shares the one Timer_sleep: a
// second Sleep restarts it, and a caller still waiting from the first resumes only when the second
// ends.
QCoro::Task<> UserControl1::Sleep(int Tempo)
{
    // Timer_sleep is the tile's child: a tile torn down meanwhile never resumes its caller.
    Timer_sleep->start(std::max(1, Tempo));
    co_await *Timer_sleep;
}

void UserControl1::Timer_sleep_Timer() { Timer_sleep->stop(); }

// Timer1 is not single-shot, so once started it keeps setting the flag until it is stopped.
void UserControl1::Timer1_Timer() { fim_espera = true; }

// modo_ is stored first because despacha_modo reads it. segue_jogo runs for every mode, including
// those despacha_modo ignores.
void UserControl1::modo_de_jogo(std::uint8_t Mode)
{
    modo_ = Mode;
    segue_jogo();
    despacha_modo();
}

void UserControl1::despacha_modo()
{
    switch (modo_) {
    case 1: estado_a_jogar(); break;
    case 0: estado_parado(); break;
    case 4: estado_alarme(); break;
    case 5: estado_chamar_empregado(); break;
    case 6: estado_modo_livre(); break;
    default: break;   // other states leave the tile as it is
    }
}

// Both waits are held to at least 1 ms, the same lower limit as in Sleep.
void UserControl1::setPaymentWaits(int receiptMs, int pauseMs)
{
    espera_talao_ms_ = std::max(1, receiptMs);
    pausa_pagamento_ms_ = std::max(1, pauseMs);
}

// n is the table number, counted from 1, while lightButton takes an index from 0. The result is
// null without services or for a number out of range, such as the 0 from numero_mesa.
QPushButton* UserControl1::botao_luz(int n) const
{
    return servicos() && n >= 1 && n <= kMaxTables ? servicos()->lightButton(n - 1) : nullptr;
}

// Gives 0 when the tile has no table number, and also when the table's stored numero is blank or
// not a number.
int UserControl1::numero_registo() const
{
    const int n = numero_mesa();
    return n == 0 ? 0 : ctx_.state.mesas[n - 1].numero.trimmed().toInt();
}

} // namespace zozi
