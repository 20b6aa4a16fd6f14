/*
 * Supplies the console's menu, toolbar and settings entries as constant tables, from which the
 * window makes its widgets. The settings entries are also the source of the settings submenu, so
 * an item and its dialog page stay on one row. Toolbar rows point to menu items by object name,
 * which lets a button share the item's handler. The tables hold only starting states and captions;
 * later changes belong to the widgets.
 */
#include "MenusConsole.h"

// Row order is the order in the settings submenu. An & in the item caption marks its keyboard
// letter, while the page caption is kept apart without one.
const QList<EntradaConfiguracao>& EntradasConfiguracao() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The other two tables work the same way.
  static const QList<EntradaConfiguracao> entradas = {
      {"pMenuItemUsuario", "&Dados do Usuário", "pTabSheetUsuario", "Usuário"},
      {"pMenuItemErgometro", "&Ergômetros", "pTabSheetErgometros", "Ergômetro"},
      {"pMenuItemProtocolo", "&Protocolos", "pTabSheetProtocolos", "Protocolos"},
      {"pMenuItemAptidao", "&Aptidão Cardiorespiratória", "pTabSheetAptidao", "Aptidão cardiorespiratória"},
      {"pMenuItemAmbiente", "Am&biente", "pTabSheetAmbiente", "Ambiente"},
      {"pMenuItemAmbienteCont", "Ambiente &Cont.", "pTabSheetAmbienteCont", "Ambiente Cont."},
      {"pMenuItemNomesCanais", "&Nomes dos Canais", "pTabSheetNomesCanais", "Nomes dos Canais"},
      {"pMenuItemVO2000", "&VO 2000", "pTabSheetVO2000", "VO 2000"},
      {"pMenuItemConfigMarcadores", "&Marcadores", "pTabSheetMarcadores", "Marcadores"},
      {"pMenuItemImpressao", "&Impressão", "pTabSheetImpressao", "Impressão"},
      {"pMenuItemDICOM", "DICOM", "pTabSheetConfigDicom", "DICOM"},
      {"pMenuItemRede", "Rede", "pTabSheetRede", "Rede"},
  };
  return entradas;
}

namespace {
// The empty name means a separator cannot be looked up by object name; the "-" caption is what
// marks it.
ItemMenuConsole SeparadorMenu(bool desligado = false) { return {{}, "-", desligado}; }

QList<ItemMenuConsole> ItensConfiguracao() {
  QList<ItemMenuConsole> itens;
  // Copies only name and caption, so these items start enabled and visible. A row added to
  // EntradasConfiguracao shows up here without further change, ahead of the fixed items below.
  for (const EntradaConfiguracao& e : EntradasConfiguracao()) itens.push_back({e.Item, e.Legenda});
  // Enabled but hidden at the start. It has no row in EntradasConfiguracao, so that table gives no
  // dialog page for it.
  itens.push_back({"pMenuItemKelvanor300", "Kelvanor &300", false, true});
  itens.push_back(SeparadorMenu());
  // Also outside EntradasConfiguracao: it names no page of the settings dialog.
  itens.push_back({"pMenuItemConfigurarBase", "&Configurar a base de dados"});
  return itens;
}
}  // namespace

// The fields of a row are name, caption, disabled, hidden and children, so a menu with children
// must spell out both flags even when they are false. Object names are plain strings that the
// compiler cannot check: renaming one here means renaming it in BarraFerramentasConsole and
// wherever else it is looked up. The speed item is created with the caption for 25 mm/s; as the
// table is constant, a change of speed has to update the built menu item instead.
const QList<ItemMenuConsole>& MenuPrincipalConsole() {
  static const QList<ItemMenuConsole> menu = {
      {"pMenuItemPaciente",
       "&Paciente",
       false,
       false,
       {{"pMenuItemNovo", "&Novo"},
        {"pMenuItemAbrir", "&Abrir"},
        {"pMenuItemSalvar", "&Salvar"},
        {"pMenuItemFechar", "&Fechar"},
        SeparadorMenu(true),
        {"pMenuItemExportarExame", "&Exportar Exame"},
        {"pMenuItemImportarExame", "&Importar Exame"},
        SeparadorMenu(),
        {"pMenuItemConfigurarImpressao", "&Configurar Impressão"},
        {"pMenuItemImprimir", "Im&primir Exame", true},
        SeparadorMenu(),
        {"pMenuItemSair", "&Sair"}}},
      {"pMenuItemAcessoDicom",
       "&Dicom",
       true,
       false,
       {{"pMenuItemWorklist", "&Worklist"}, {"pMenuItemEnviarDicom", "&Enviar", true}}},
      {"pMenuItemAnamnese", "&Anamnese", false, false, {{"pMenuItemAnamneseIndicacao", "&Anamnese e Indicação"}}},
      {"pMenuItemResultados",
       "&Resultados",
       false,
       false,
       {{"pMenuItemTabelas", "&Tabelas"},
        {"pMenuItemCalculos", "&Resultados"},
        {"pMenuItemGraficos", "&Gráficos"},
        {"pMenuItemRegistros", "R&egistros"},
        {"pMenuItemRitmo", "Tr&açado de Ritmo"},
        {"pMenuItemInclinacaoVExVCO2", "Inclinação VE x VCO2"}}},
      {"pMenuItemLaudo", "&Laudo", false, false, {{"pMenuItemEmissaoLaudo", "&Laudo"}}},
      {"pMenuItemExibir",
       "E&xibir",
       false,
       false,
       {{"pMenuItemBarradeFerramentas", "&Barra de Ferramentas"},
        {"pMenuItemBarradeDetalhes", "B&arra de Detalhes"},
        {"pMenuItemTendencias", "&Tendências"},
        {"pMenuItemMedidas", "M&edidas"},
        {"pMenuItemMedias", "&Médias"},
        {"pMenuItemGraficosMet", "&Gráficos Metabólicos (Shift+F6)"},
        {"pMenuItemMarcadores", "Ma&rcadores (Ctrl+F1)"},
        {"pMenuItemVelocidade", LegendaVelocidade(false)}}},
      {"pMenuItemConfiguracao", "&Configuração", false, false, ItensConfiguracao()},
      {"pMenuItemAjuda", "Aj&uda", false, false, {{"pMenuItemSobre", "&Sobre"}}},
  };
  return menu;
}

// The fourth field must match a name in MenuPrincipalConsole exactly. It is empty for Tendências,
// Medidas and Médias, which therefore run their own handlers although the menu has items for the
// same screens. The two flags after it are disabled and separator after, so a button that only
// needs the separator still passes false first. Worklist and Enviar start disabled.
const QList<BotaoBarraConsole>& BarraFerramentasConsole() {
  static const QList<BotaoBarraConsole> barra = {
      {"pToolbarButtonNovo", "Novo", "Criar um novo paciente", "pMenuItemNovo"},
      {"pToolbarButtonAbrir", "Abrir", "Selecionar um paciente", "pMenuItemAbrir"},
      {"pToolbarButtonWorklist", "Worklist", "Buscar Worklist", "pMenuItemWorklist", true},
      {"pToolbarButtonEnviar", "Enviar", "Enviar exame DICOM", "pMenuItemEnviarDicom", true},
      {"pToolbarButtonSalvar", "Salvar", "Salvar o exame corrente", "pMenuItemSalvar"},
      {"pToolbarButtonFechar", "Fechar", "Fechar o exame corrente", "pMenuItemFechar"},
      {"pToolbarButtonImprimir", "Imprimir", "Imprimir o exame corrente", "pMenuItemImprimir", false, true},
      {"pToolbarButtonAnamnese", "Anamnese", "Preencher a anamnese", "pMenuItemAnamneseIndicacao"},
      {"pToolbarButtonLaudo", "Laudo", "Emitir laudo", "pMenuItemEmissaoLaudo"},
      {"pToolbarButtonTabelas", "Tabelas", "Exibir as tabelas com os dados dos registros", "pMenuItemTabelas"},
      {"pToolbarButtonCalculos", "Resultados", "Exibir os cálculos do exame", "pMenuItemCalculos"},
      {"pToolbarButtonGraficos", "Gráficos", "Exibir os gráficos de ST, PA e FC", "pMenuItemGraficos"},
      {"pToolbarButtonRegistros", "Registros", "Exibir os registros efetuados no traçado", "pMenuItemRegistros"},
      {"pToolbarButtonRitmo", "Ritmo", "Exibir o traçado de ritmo", "pMenuItemRitmo", false, true},
      {"pToolbarButtonTendencias", "Tendências", "Exibir a tela com os gráficos de tendências", QString()},
      {"pToolbarButtonMedidas", "Medidas", "Exibir a tela com as medidas automáticas", QString()},
      {"pToolbarButtonMedias", "Médias", "Exibir a tela com os complexos médios", QString(), false, true},
      {"pToolbarButtonGrafMetabolicos", "Gr. Met.", "Exibir a tela com os gráficos metabólicos",
       "pMenuItemGraficosMet"},
  };
  return barra;
}

// The caption offers the speed to switch to, not the one in use: true, meaning 50 mm/s now, reads
// "para 25 mm/s".
QString LegendaVelocidade(bool velocidade50) {
  return velocidade50 ? "&Ajustar Velocidade para 25 mm/s" : "&Ajustar Velocidade para 50 mm/s";
}

// Shows the speed in use, so for the same argument it names the opposite value to
// LegendaVelocidade. Both must be refreshed together when the speed changes.
QString RotuloVelocidade(bool velocidade50) { return velocidade50 ? "50 mm/s" : "25 mm/s"; }
