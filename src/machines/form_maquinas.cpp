#include "form_maquinas.h"

#include "link/state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zozi {

Form_maquinas::Form_maquinas(SharedState& state, QWidget* parent) : QWidget(parent, Qt::Window), s_(state)
{
    setObjectName(QStringLiteral("Form_maquinas"));
    setWindowTitle(QStringLiteral("Máquinas"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int p = 0; p < kMaxMachines; ++p) {
        auto* t = new UserControl2(this);
        t->setObjectName(QStringLiteral("Maq%1").arg(p));
        tiles_[std::size_t(p)] = t;
        const int slot = p % kMachinesPerPage;
        grid->addWidget(t, slot / 7, slot % 7);
    }
    root->addLayout(grid);
    auto* pages = new QHBoxLayout;
    Command_anterior = new QPushButton(QStringLiteral("<<"), this);
    Command_anterior->setObjectName(QStringLiteral("Command_anterior"));
    Command_seguinte = new QPushButton(QStringLiteral(">>"), this);
    Command_seguinte->setObjectName(QStringLiteral("Command_seguinte"));
    pages->addStretch();
    pages->addWidget(Command_anterior);
    pages->addWidget(Command_seguinte);
    root->addLayout(pages);
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        panels_[std::size_t(i)] = l;
        bar->addWidget(l, i == 1 ? 4 : 1);
    }
    root->addLayout(bar);
    connect(Command_seguinte, &QPushButton::clicked, this, [this] {
        if (s_.pagina_maquinas < s_.ultima_pagina_maquinas) showPage(s_.pagina_maquinas + 1);
    });
    connect(Command_anterior, &QPushButton::clicked, this, [this] {
        if (s_.pagina_maquinas > 0) showPage(s_.pagina_maquinas - 1);
    });
    showPage(0);
    // The machines' clocks are set at the next machines cycle after this screen loads.
    s_.acertar_relogio_maquinas = true;
}

void Form_maquinas::showPage(int page)
{
    s_.pagina_maquinas = page;
    for (int p = 0; p < kMaxMachines; ++p) tiles_[std::size_t(p)]->setVisible(p / kMachinesPerPage == page);
}

void Form_maquinas::setPanel(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 4) panels_[std::size_t(panel - 1)]->setText(text);
}

QString Form_maquinas::panel(int panel) const
{
    return (panel >= 1 && panel <= 4) ? panels_[std::size_t(panel - 1)]->text() : QString();
}

} // namespace zozi
