/*
 * Edits the stored ticker messages with one text box, a list and buttons whose meaning hangs on
 * the flag adding_. Normally a selected row fills the box and Command4 writes the box back to that
 * row; while adding, the list, New and Remove are off and Command4 stores the box as a new row. A
 * successful write reads the table again through fill() and returns the buttons to normal through
 * refresh(). Closing has a running live screen reload the messages.
 */
#include "form_menu_msg.h"

#include "common/vbcolor.h"
#include "editrows.h"
#include "livetv/form_livetv.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace zozi::livetv {

namespace {
constexpr quint32 kLightRed = 0x8080FF;
const char* const kAlterar = "Alterar Mensagem";
const Captions kTitulo{"Mensagens", "Mensagens", "Mensagens", "Mensagens"};
} // namespace

Form_menu_msg::Form_menu_msg(MainContext& ctx, QWidget* parent) : MenuFrameScreen(ctx, kName, parent)
{
    Text_link = edit("Text_link", QRect(40, 128, 745, 25));
    lista_msg = list("lista_msg", QRect(40, 160, 745, 394));
    Command3 = button("Command3", QRect(800, 160, 185, 60), kBgrLightBlue);
    Command4 = button("Command4", QRect(800, 240, 185, 60), kBgrLightOrange);
    Command2 = button("Command2", QRect(800, 320, 185, 60), kLightRed);
    Command_voltar = button("Command_voltar", QRect(800, 512, 185, 60), kBgrLightGreen);
    Command3->setText(QStringLiteral("Nova Mensagem"));
    Command4->setText(QString::fromUtf8(kAlterar));
    Command2->setText(QStringLiteral("Remover Mensagem"));
    Command_voltar->setText(QStringLiteral("Voltar"));
    // A click or the arrow keys (which select as they move): the boxes always hold the row
    // that Change and Remove act on.
    connect(lista_msg, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = lista_msg->selectedItems();
        if (!chosen.isEmpty()) lista_msg_Click(lista_msg->row(chosen.first()));
    });
    connect(Command3, &QPushButton::clicked, this, &Form_menu_msg::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form_menu_msg::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_menu_msg::Command2_Click);
    connect(Command_voltar, &QPushButton::clicked, this, &Form_menu_msg::Command_voltar_Click);
}

void Form_menu_msg::load()
{
    adding_ = false;
    Text_link->clear();
    fill();
    refresh();
}

// Leaves no row selected, so Change and Remove do nothing until one is picked. The text box is not
// touched here; load() empties it itself.
void Form_menu_msg::fill()
{
    lista_msg->clear();
    try {
        for (const rows::Row& r : rows::list(List::Mensagens)) {
            auto* it = new QListWidgetItem(r.text, lista_msg);
            it->setData(kKeyRole, r.id);
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
    }
    lista_msg->setCurrentRow(-1);
}

// Undoes what Command3_Click() switched off. It leaves adding_ alone, so the flag must already be
// false when this is called.
void Form_menu_msg::refresh()
{
    Command4->setText(QString::fromUtf8(kAlterar));
    Command3->setEnabled(true);
    Command2->setEnabled(true);
    lista_msg->setEnabled(true);
}

// Gives the database id, not the row number. It is empty when no row is current or the current one
// is not selected, and both callers then write nothing.
std::optional<qint64> Form_menu_msg::selectedKey() const
{
    const QListWidgetItem* it = lista_msg->currentItem();
    if (!it || !it->isSelected()) return std::nullopt;
    return it->data(kKeyRole).toLongLong();
}

void Form_menu_msg::lista_msg_Click(int row)
{
    // The list is disabled while adding, but a direct call would still overwrite the text being
    // typed.
    if (adding_) return;
    QListWidgetItem* it = lista_msg->item(row);
    if (!it) return;
    // Needed for a direct call; the blocker keeps the selection made here from calling this method
    // again through the signal.
    if (lista_msg->currentRow() != row || !it->isSelected()) {
        const QSignalBlocker quiet(lista_msg);
        lista_msg->setCurrentRow(row);
    }
    Text_link->setText(it->text());
}

void Form_menu_msg::Command3_Click()
{
    // The new message lives on the screen only; nothing is written before Confirm.
    adding_ = true;
    Command4->setText(QStringLiteral("Confirmar"));
    Command3->setEnabled(false);
    Command2->setEnabled(false);
    lista_msg->setEnabled(false);
    // The box keeps its text, so a message selected before can serve as the start of the new one.
    Text_link->setFocus();
}

void Form_menu_msg::Command4_Click()
{
    try {
        if (adding_) {
            rows::add(List::Mensagens, Text_link->text());
            // Cleared only after the insert has returned: if it throws, the screen stays in adding
            // mode with the typed text and Confirm can be pressed again.
            adding_ = false;
        } else {
            const std::optional<qint64> key = selectedKey();
            if (!key) return;
            rows::change(List::Mensagens, *key, Text_link->text());
        }
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    fill();
    refresh();
}

void Form_menu_msg::Command2_Click()
{
    const std::optional<qint64> key = selectedKey();
    // The button is off while adding; the flag covers calls that do not come from it.
    if (adding_ || !key) return;
    try {
        rows::remove(List::Mensagens, *key);
    } catch (const db::DbError& e) {
        dbTrouble(e.message());
        return;
    }
    fill();
    refresh();
}

void Form_menu_msg::Command_voltar_Click() { close(); }

void Form_menu_msg::closeEvent(QCloseEvent* e)
{
    // A message still being written is dropped; the ticker gets the stored set.
    adding_ = false;
    // Done on each close, whether or not a message changed, and skipped when there is no live
    // screen.
    if (Form_livetv* l = live()) l->reloadMensagens();
    MenuFrameScreen::closeEvent(e);
}

void Form_menu_msg::dbTrouble(const QString& detail)
{
    tell(kTitulo, QStringLiteral("Não foi possível guardar as mensagens: %1").arg(detail));
}

} // namespace zozi::livetv
