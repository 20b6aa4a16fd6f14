#pragma once

#include <QList>
#include <QString>
#include <utility>

// The console's main menu and toolbar as data; the window builds its widgets
// from these tables (object names are the names the mode rules use).
struct ItemMenuConsole {
  ItemMenuConsole(QString nome, QString legenda, bool desligado = false, bool oculto = false,
                  QList<ItemMenuConsole> itens = {})
      : Nome(std::move(nome)), Legenda(std::move(legenda)), Desligado(desligado), Oculto(oculto),
        Itens(std::move(itens)) {}
  QString Nome;     // object name; empty for a separator
  QString Legenda;  // "-" for a separator
  bool Desligado = false;
  bool Oculto = false;
  QList<ItemMenuConsole> Itens;
};

struct BotaoBarraConsole {
  BotaoBarraConsole(QString nome, QString legenda, QString dica, QString item, bool desligado = false,
                    bool separadorDepois = false)
      : Nome(std::move(nome)), Legenda(std::move(legenda)), Dica(std::move(dica)), Item(std::move(item)),
        Desligado(desligado), SeparadorDepois(separadorDepois) {}
  QString Nome;
  QString Legenda;
  QString Dica;
  QString Item;            // the menu item whose handler the button runs; empty: its own
  bool Desligado = false;
  bool SeparadorDepois = false;
};

// A settings entry: menu item and the settings dialog page it opens.
struct EntradaConfiguracao {
  QString Item;
  QString Legenda;
  QString Pagina;
  QString LegendaPagina;
};

const QList<ItemMenuConsole>& MenuPrincipalConsole();
const QList<BotaoBarraConsole>& BarraFerramentasConsole();
const QList<EntradaConfiguracao>& EntradasConfiguracao();

// Caption of the screen-speed menu item for the speed now in force.
QString LegendaVelocidade(bool velocidade50);
// Text of the three speed labels.
QString RotuloVelocidade(bool velocidade50);
