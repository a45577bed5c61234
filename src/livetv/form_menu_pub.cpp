/*
 * Edits the stored list of sponsor pictures together with their switch, interval and length.
 * Adding runs through a chain of callbacks, from file dialog to picture check to database to a
 * fresh fill(), while selecting a row shows its path and has the file looked for off the screen
 * thread. Two counters tie those late answers to the state they were asked for: asks_ for the row
 * in the preview, fills_ for the marks on the list. A setting is written to the database first and
 * handed to the live screen, if live() gives one, after the write has succeeded.
 */
#include "form_menu_pub.h"

#include "common/filechoice.h"
#include "common/picturecache.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "editrows.h"
#include "livetv/widgets.h"
#include "form_menu_lista.h"
#include "livetv/form_livetv.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QRegularExpression>

namespace zozi::livetv {

using screenframe::place;

namespace {
// Blue sits in the high byte and red in the low one, as in the kBgr colours passed to the same
// button() call: 0x8080FF is red 255, green 128, blue 128.
constexpr quint32 kLightRed = 0x8080FF;
const Captions kTitulo{"Patrocinadores", "Sponsors", "Patrocinadores", "Sponsors"};
const Captions kErro{"Não foi possível guardar os patrocínios: %1", "The sponsors could not be stored: %1",
                     "No fue posible guardar los patrocinadores: %1", "Les sponsors n'ont pas pu être enregistrés: %1"};
const Captions kFalta{"Ficheiro em falta", "File missing", "Archivo no encontrado", "Fichier absent"};
const Captions kNaoImagem{"O ficheiro %1 não é uma imagem que se possa mostrar.", "The file %1 is not a picture that can be shown.",
                          "El archivo %1 no es una imagen que se pueda mostrar.",
                          "Le fichier %1 n'est pas une image qui puisse être affichée."};
// %1 and %2 here and in the text for the length are filled from the same SettingRange that
// wholeIn() tests, so message and check cannot drift apart.
const Captions kIntervaloErrado{"O intervalo tem de ser um número inteiro de %1 a %2 minutos.",
                                "The interval must be a whole number from %1 to %2 minutes.",
                                "El intervalo debe ser un número entero de %1 a %2 minutos.",
                                "L'intervalle doit être un nombre entier de %1 à %2 minutes."};
const Captions kDuracaoErrada{"A duração tem de ser um número inteiro de %1 a %2 segundos.",
                              "The length must be a whole number from %1 to %2 seconds.",
                              "La duración debe ser un número entero de %1 a %2 segundos.",
                              "La durée doit être un nombre entier de %1 à %2 secondes."};

// Gives the number typed, or nothing when the text is empty, has a sign, a decimal point or a
// letter, or lies outside r. Spaces around it are allowed: " 15 " gives 15 if r contains it.
std::optional<int> wholeIn(const QString& text, const SettingRange& r)
{
    // Nine digits at most keep toInt() from overflowing: 999999999 still fits a 32-bit int, while
    // ten digits might not.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const int n = t.toInt();
    if (!r.contains(n)) return std::nullopt;
    return n;
}
} // namespace

// Builds the controls at fixed places and connects them; most captions and all values come later,
// in load(), which needs every control made here.
Form_menu_pub::Form_menu_pub(MainContext& ctx, QWidget* parent) : MenuFrameScreen(ctx, kName, parent)
{
    lista_pub = list("lista_pub", QRect(40, 128, 265, 433));
    Text_link = edit("Text_link", QRect(320, 128, 500, 25));
    // The path follows the selected row and is not typed, since a picture enters the list through
    // the file dialog and its check.
    Text_link->setReadOnly(true);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setScaledContents(true);
    Picture1->setStyleSheet(QStringLiteral("background: black;"));
    place(Picture1, QRect(320, 160, 497, 369));
    Label_falta = caption("Label_falta", QRect(496, 536, 321, 25));
    Label_falta->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label_falta->hide();
    Command3 = button("Command3", QRect(832, 160, 153, 60), kBgrLightBlue);
    Command2 = button("Command2", QRect(832, 256, 153, 60), kLightRed);
    Check_activo = new QCheckBox(this);
    Check_activo->setObjectName(QStringLiteral("Check_activo"));
    Check_activo->setAutoFillBackground(true);
    setBackground(Check_activo, kBgrLightYellow);
    place(Check_activo, QRect(848, 336, 130, 25));
    Label_intervalo = caption("Label_intervalo", QRect(832, 368, 70, 25));
    Text_intervalo = edit("Text_intervalo", QRect(904, 368, 38, 25));
    Label_min = caption("Label_min", QRect(946, 368, 39, 25));
    Label_duracao = caption("Label_duracao", QRect(832, 408, 70, 25));
    Text_duracao = edit("Text_duracao", QRect(904, 408, 38, 25));
    Label_seg = caption("Label_seg", QRect(946, 408, 39, 25));
    Command_voltar = button("Command_voltar", QRect(832, 512, 153, 60), kBgrLightGreen);
    // A click or the arrow keys (which select as they move): the preview always shows the
    // row that Remove acts on.
    connect(lista_pub, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the list can also change the selection; with nothing chosen there is no row to
        // preview.
        const QList<QListWidgetItem*> chosen = lista_pub->selectedItems();
        if (!chosen.isEmpty()) lista_pub_Click(lista_pub->row(chosen.first()));
    });
    connect(Command3, &QPushButton::clicked, this, &Form_menu_pub::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu_pub::Command2_Click);
    // clicked() answers the operator alone: setChecked() in load() does not emit it, so showing
    // the stored state does not write it back.
    connect(Check_activo, &QCheckBox::clicked, this, &Form_menu_pub::Check_activo_Click);
    // The two numbers are taken on Enter; typing by itself stores nothing.
    connect(Text_intervalo, &QLineEdit::returnPressed, this, &Form_menu_pub::Text_intervalo_Enter);
    connect(Text_duracao, &QLineEdit::returnPressed, this, &Form_menu_pub::Text_duracao_Enter);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_menu_pub::Command_voltar_Click);
}

void Form_menu_pub::load()
{
    // While this is false Check_activo_Click() stores nothing, so a half-filled screen cannot
    // overwrite the setting.
    loaded_ = false;
    const int i = idioma();
    Command3->setText(tr4({"Novo Patrocínio", "New Sponsor", "Nuevo Patrocinador", "Nouveau Sponsor"}, i));
    Command2->setText(tr4({"Remover Patrocínio", "Remove Sponsor", "Eliminar Patrocinador", "Retirez Sponsor"}, i));
    Command_voltar->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    Label_intervalo->setText(tr4({"Intervalo", "Interval", "Intervalo", "Intervalle"}, i));
    Label_min->setText(QStringLiteral("min"));
    Label_duracao->setText(tr4({"Duração", "Length", "Duración", "Durée"}, i));
    Label_seg->setText(tr4({"seg", "sec", "seg", "sec"}, i));
    Check_activo->setText(tr4({"Activado", "Enabled", "Activado", "Activée"}, i));
    Label_falta->setText(tr4(kFalta, i));
    Label_falta->hide();
    Text_link->clear();
    showPictureSoon(Picture1, QString());
    fill();
    // The stored values, already brought into range as the live screen reads them.
    const LiveConfig c = readConfig();
    Text_intervalo->setText(QString::number(c.tempo_pub));
    Text_duracao->setText(QString::number(c.duracao_pub));
    Check_activo->setChecked(c.pub_activo);
    loaded_ = true;
}

// Reads the list anew after loading, adding or removing, so that each row carries its database
// key. When the read fails the trouble is told and the list stays empty.
void Form_menu_pub::fill()
{
    // The rows are about to be replaced, so a preview answer still on its way would refer to an
    // old row number.
    ++asks_;
    lista_pub->clear();
    QStringList paths;
    try {
        for (const rows::Row& r : rows::list(List::Publicidade)) {
            auto* it = new QListWidgetItem(r.text, lista_pub);
            // Remove needs the key, because neither the row number nor the path identifies the
            // stored entry by itself.
            it->setData(kKeyRole, r.id);
            paths << r.text;
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    // No row is current after a refill, so Remove does nothing until one is picked.
    lista_pub->setCurrentRow(-1);
    // Missing files marked once the disk has answered, off the screen thread.
    const quint64 fill = ++fills_;
    QPointer<Form_menu_pub> self(this);
    checkFiles(this, paths, [self, fill, paths](const QList<bool>& present) {
        // Two quick refills numbered 1 and 2 leave fills_ at 2; the answer for 1 is then dropped,
        // even if it arrives last.
        if (!self || fill != self->fills_) return;
        for (int r = 0; r < self->lista_pub->count() && r < paths.size(); ++r) {
            QListWidgetItem* it = self->lista_pub->item(r);
            // present[r] belongs to paths[r], so a mark is set only where the row still shows that
            // path.
            if (it->text() != paths[r]) continue;
            it->setData(kMissingRole, !present[r]);
            if (!present[r]) it->setForeground(QColor(0xC0, 0, 0));
        }
    });
}

void Form_menu_pub::lista_pub_Click(int row)
{
    QListWidgetItem* it = lista_pub->item(row);
    if (!it) return;
    // A direct call may name a row that is not selected yet. Signals are blocked while it is
    // selected, or itemSelectionChanged would call this method again from within.
    if (lista_pub->currentRow() != row || !it->isSelected()) {
        const QSignalBlocker quiet(lista_pub);
        lista_pub->setCurrentRow(row);
    }
    const QString path = it->text();
    Text_link->setText(path);
    // Nothing of the row before stays up while the disk is asked, off the screen thread.
    Label_falta->hide();
    showPictureSoon(Picture1, QString());
    const quint64 ask = ++asks_;
    checkFiles(this, {path}, [this, ask, row, path](const QList<bool>& present) {
        // Another row, a refilled list or a closed screen: the answer is for nothing on show.
        QListWidgetItem* now = lista_pub->item(row);
        if (ask != asks_ || !now || now->text() != path) return;
        // value(0) gives false for an empty answer, so a file with no answer counts as missing.
        const bool missing = !present.value(0);
        // Marked as the list's own check marks it: whichever answer comes first, the row says it.
        now->setData(kMissingRole, missing);
        // The colour is set both ways: a row marked red earlier turns normal again once its file
        // is back.
        now->setForeground(missing ? QColor(0xC0, 0, 0) : lista_pub->palette().text().color());
        Label_falta->setVisible(missing);
        showPictureSoon(Picture1, missing ? QString() : path);
    });
}

void Form_menu_pub::Command3_Click()
{
    // The dialog answers later, when this screen may already be deleted; the guarded pointer is
    // then null and the choice is dropped.
    QPointer<Form_menu_pub> self(this);
    chooseFile(this, Form_menu_lista::filter(Form_menu_lista::Kind::Imagens), [self](const QString& path) {
        if (self) self->chosen(path);
    });
}

void Form_menu_pub::chosen(const QString& path)
{
    // Cancelled, or the screen was closed meanwhile: nothing is stored.
    if (path.isEmpty() || !isVisible()) return;
    QPointer<Form_menu_pub> self(this);
    // The check answers through a callback, so the screen's existence and visibility are tested
    // again before anything is stored. A file that fails is reported by path and never reaches the
    // list.
    checkPicture(this, path, [self, path](bool ok) {
        if (!self || !self->isVisible()) return;
        if (!ok) {
            self->tell(kTitulo, tr4(kNaoImagem, self->idioma()).arg(path));
            return;
        }
        try {
            rows::add(List::Publicidade, path);
        } catch (const db::DbError& e) {
            self->dbTrouble(e.message());
            return;
        }
        // Adding gives the new row no key here; reading the list back does.
        self->fill();
    });
}

void Form_menu_pub::Command2_Click()
{
    QListWidgetItem* it = lista_pub->currentItem();
    // A list can have a current item that is not selected; removing that one would delete a row
    // the operator does not see as chosen.
    if (!it || !it->isSelected()) return;
    try {
        rows::remove(List::Publicidade, it->data(kKeyRole).toLongLong());
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    // Reached only when the removal succeeded; after an error the list stays as it was.
    fill();
}

void Form_menu_pub::Check_activo_Click()
{
    if (!loaded_) return;
    const bool on = Check_activo->isChecked();
    try {
        writeConfigValue(QStringLiteral("pub_activo"), on ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    Form_livetv* l = live();
    if (!l) return;
    if (on) {
        // Switched on at run time: both stored times apply at once.
        l->reloadSponsorSettings();
    } else {
        // Besides switching sponsors off, one already on show is ended now by calling the timer's
        // handler directly, instead of waiting for the timer.
        l->setSponsorsEnabled(false);
        if (l->sponsorShown()) l->Timer_apaga_pub_Timer();
    }
}

// Checks, stores and then applies the interval in minutes. A refused text stays in the box for
// correction, and neither the database nor the live screen is touched.
void Form_menu_pub::Text_intervalo_Enter()
{
    const std::optional<int> n = wholeIn(Text_intervalo->text(), kTempoPubMin);
    if (!n) {
        tell(kTitulo, tr4(kIntervaloErrado, idioma()).arg(kTempoPubMin.min).arg(kTempoPubMin.max));
        return;
    }
    try {
        writeConfigValue(QStringLiteral("tempo_pub"), *n);
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    // Shows the number as it was understood: "007" becomes "7" if 7 is in range.
    Text_intervalo->setText(QString::number(*n));
    if (Form_livetv* l = live()) l->setSponsorIntervalMinutes(*n);
}

// Takes the same path as the interval, but in seconds and against kDuracaoPubS.
void Form_menu_pub::Text_duracao_Enter()
{
    const std::optional<int> n = wholeIn(Text_duracao->text(), kDuracaoPubS);
    if (!n) {
        tell(kTitulo, tr4(kDuracaoErrada, idioma()).arg(kDuracaoPubS.min).arg(kDuracaoPubS.max));
        return;
    }
    try {
        writeConfigValue(QStringLiteral("duracao_pub"), *n);
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    Text_duracao->setText(QString::number(*n));
    if (Form_livetv* l = live()) l->setSponsorDurationSeconds(*n);
}

// The work of leaving is in closeEvent(), so closing the window by other means does the same.
void Form_menu_pub::Command_voltar_Click() { close(); }

void Form_menu_pub::closeEvent(QCloseEvent* e)
{
    // A file check still running must not touch the preview of a closed screen.
    ++asks_;
    closeFileDialogs(this);
    // The live screen is told at each close, whether or not the list changed.
    if (Form_livetv* l = live()) l->reloadPublicidade();
    MenuFrameScreen::closeEvent(e);
}

// Only tells the operator; going on or stopping is up to the caller. fill() goes on with an empty
// list, the others return.
void Form_menu_pub::dbTrouble(const QString& detail) { tell(kTitulo, tr4(kErro, idioma()).arg(detail)); }

} // namespace zozi::livetv
