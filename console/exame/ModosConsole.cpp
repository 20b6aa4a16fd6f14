/*
 * Holds the console's mode rules as functions that return decisions and leave the widgets to the
 * caller. The two enable functions build lists of control names and states from the mode and a
 * context snapshot. The others choose captions, recognise a stored resting exam, derive the
 * pressure and heart-rate values kept at the end of an exam, and turn the answer to the closing
 * question into steps.
 */
#include "ModosConsole.h"

#include <algorithm>

#include "Dialogs.h"
#include "TParserAnalisador.h"

namespace {
void PoeModo(QList<EstadoControle>& l, std::initializer_list<const char*> nomes, bool ligado) {
  // Appends without looking for an earlier entry of the same name, so each control should be
  // listed once per result.
  for (const char* n : nomes) l.push_back({n, ligado});
}
}  // namespace

QList<EstadoControle> HabilitacaoPorModo(int modo, const ContextoModo& c) {
  QList<EstadoControle> l;
  const bool m0 = modo == MODO_OCIOSO, m10 = modo == MODO_EXAME, m20 = modo == MODO_REVISAO,
             m30 = modo == MODO_FINALIZADO;
  // An exam is open in every mode but idle; gravado covers review and finished, not the running
  // exam.
  const bool aberto = !m0, gravado = m20 || m30;
  PoeModo(l, {"pToolbarButtonNovo", "pMenuItemNovo"}, m0);
  PoeModo(l, {"pToolbarButtonAbrir", "pMenuItemAbrir"}, m0 && c.PacientesExistem);
  PoeModo(l, {"pToolbarButtonWorklist", "pMenuItemWorklist"}, m0);
  PoeModo(l, {"pMenuItemExportarExame"}, gravado);
  PoeModo(l, {"pMenuItemImportarExame"}, m0);
  PoeModo(l, {"pMenuItemConfigurarImpressao"}, true);
  PoeModo(l, {"pToolbarButtonImprimir", "pMenuItemImprimir", "pToolbarButtonAnamnese", "pMenuItemAnamneseIndicacao",
              "pToolbarButtonLaudo", "pMenuItemEmissaoLaudo"},
          aberto);
  PoeModo(l, {"pToolbarButtonTabelas", "pMenuItemTabelas", "pToolbarButtonCalculos", "pMenuItemCalculos",
              "pMenuItemInclinacaoVExVCO2"},
          gravado);
  PoeModo(l, {"pToolbarButtonGraficos", "pMenuItemGraficos"}, gravado && !c.Repouso);
  // Records and send: the common step at the end of the change.
  const bool registros = aberto && c.Registros;
  PoeModo(l, {"pToolbarButtonRegistros", "pMenuItemRegistros"}, registros);
  PoeModo(l, {"pToolbarButtonEnviar", "pMenuItemEnviarDicom"}, registros && c.DicomEnviavel);
  // The strip's source depends on the mode: the stored table in review, the live recorder once
  // finished. During the exam these stay disabled.
  PoeModo(l, {"pToolbarButtonRitmo", "pMenuItemRitmo"}, (m20 && c.RitmoGravado) || (m30 && c.RitmoNoGravador));
  PoeModo(l, {"pMenuItemErgometro"}, m0);
  PoeModo(l, {"pMenuItemProtocolo", "pBotaoEscolheProtocolo"}, m0 || (m10 && !c.Repouso));
  // Mode 30 adds no entry, so the marker controls keep whatever state they had.
  if (!m30) PoeModo(l, {"pMenuItemMarcadores", "pSpeedButtonMarcadores"}, m20 && c.AmostrasGas);
  PoeModo(l, {"pToolbarButtonSalvar", "pMenuItemSalvar"}, m30);
  PoeModo(l, {"pToolbarButtonFechar", "pMenuItemFechar"}, aberto);
  PoeModo(l, {"pSpeedButtonMonitor", "pSpeedButtonCongelar", "pSpeedButtonBase"}, !m20 && c.Eletro);
  // In mode 30 this button is enabled even without a module, unlike the three above; in review it
  // is disabled.
  PoeModo(l, {"pBotaoControles"}, m30 || (!m20 && c.Eletro));
  PoeModo(l, {"pBotaoFase"}, m10 && !c.Repouso);
  // There is a previous step only when the index is above 0.
  PoeModo(l, {"pBotaoEstagioAnterior"}, m10 && c.Eletro && c.IndiceManobra > 0);
  PoeModo(l, {"pBotaoProximoEstagio"}, m10 && c.Eletro);
  PoeModo(l, {"pBotaoRegistroCurto", "pBotaoRegistroLongo"}, m10 && c.Eletro && !c.Repouso);
  PoeModo(l, {"pBotaoRegistroDeRepouso", "pBotaoNota", "pCheckBoxRegistroAutomatico"}, m10 && c.Eletro);
  PoeModo(l, {"pCheckBoxImpressaoOnLine"}, m10 && c.Eletro && c.Impressora);
  PoeModo(l, {"pBotaoRegistroPressao", "pEditPAS", "pEditPAD", "pBotaoPASAnterior", "pBotaoPASProxima",
              "pBotaoPADAnterior", "pBotaoPADProxima", "pBotaoBorgAnterior", "pBotaoBorgProxima"},
          m10);
  // Review adds no entries for these, so they stay as they were. In the other modes the ramp
  // buttons start disabled.
  if (!m20) {
    PoeModo(l, {"pBotaoFimExame"}, m10 && c.Eletro);
    PoeModo(l, {"pBotaoAjustaRampa", "pBotaoMudaRampa"}, false);
  }
  return l;
}

// Most settings are open only when idle, while protocol editing is blocked only during an exam, so
// it remains possible in review and after finishing.
QList<EstadoControle> HabilitacaoConfiguracaoPorModo(int modo, const ContextoModo& c) {
  QList<EstadoControle> l;
  const bool m0 = modo == MODO_OCIOSO, m10 = modo == MODO_EXAME;
  PoeModo(l, {"pComboBoxIdioma", "pComboBoxTipoAnalisador", "pRadioGroupNroCanais"}, m0);
  PoeModo(l, {"pBotaoAdicionaProtocolo", "pBotaoApagaProtocolo", "pBotaoAdicionaEstagio", "pBotaoApagaEstagio",
              "pBotaoDefaultProtocolos", "pCheckBoxTreinamento", "pBotaoConfiguraRecuperacao", "pBotaoFCMax",
              "pBotaoFormulaPredicaoVO2"},
          !m10);
  PoeModo(l, {"pBotaoDefineProtocoloDefault"}, true);
  PoeModo(l, {"pDBGridNomesProtocolosBicicleta", "pDBGridNomesProtocolosEsteira", "pDBGridProtocoloBicicleta",
              "pDBGridProtocoloEsteira", "pDBGridProtocoloBicicletaRampa", "pDBGridProtocoloEsteiraRampa"},
          !m10);
  // During a non-resting exam the page can be viewed, though the editing controls above are
  // disabled.
  PoeModo(l, {"pTabSheetProtocolos"}, m0 || (m10 && !c.Repouso));
  PoeModo(l, {"pTabSheetErgometros"}, m0);
  PoeModo(l, {"pComboBoxPortaSerialAnalisador"}, m0 && AnalisadorNaPortaSerial(c.TipoAnalisador));
  PoeModo(l, {"pComboBoxIntervaloAnalisador"}, m0 && c.TipoAnalisador > 3);
  PoeModo(l, {"pComboBoxPortaSerialOximetro", "pComboBoxTipoOximetro"}, m0 && c.UtilizarOximetro);
  return l;
}

int ItemRadioDerivacoes(int numeroDerivacoes) {
  switch (numeroDerivacoes) {
    case 1:
      return 3;
    case 3:
      return 2;
    case 12:
      return 1;
    default:
      // Other lead counts, such as the default 13, select item 0.
      return 0;
  }
}

QString LegendaRegistroCurto(int numeroDerivacoes) {
  return numeroDerivacoes == 1 || numeroDerivacoes == 3 ? "Registro (F8)" : "Curto (F8)";
}

QString DicaRegistroCurto(int numeroDerivacoes) {
  const bool registroUnico = numeroDerivacoes == 1 || numeroDerivacoes == 3;
  return QString::fromUtf8(registroUnico ? "Efetuar um registro do traçado" : "Efetuar um registro curto do traçado");
}

bool ExameDeRepousoGravado(int numeroDerivacoes, const QList<int>& fasesRegistros) {
  if (numeroDerivacoes != 12) return false;
  // An empty list passes, since all_of is true when there is nothing to test; a single record of
  // another phase fails it.
  return std::all_of(fasesRegistros.begin(), fasesRegistros.end(), [](int f) { return f == 5; });
}

PreEsforcoEMaximos CalculaPreEsforcoEMaximos(const QList<PressaoRegistrada>& pressoes, int fasePrimeiroRegistro,
                                             int fcPrimeiroRegistro) {
  PreEsforcoEMaximos r;
  // Only the first pressure is considered: if it was taken in phase 20 or later, there is no
  // pre-effort pressure, even if a later row has a lower phase.
  if (!pressoes.isEmpty() && pressoes.first().Fase < 20) {
    r.TemPreEsforco = true;
    r.PSPreEsf = pressoes.first().PAS;
    r.PDPreEsf = pressoes.first().PAD;
  }
  // With no records the phase arrives as 0, so the flag is set and the heart rate is stored as 0.
  r.TemFCPreEsf = fasePrimeiroRegistro < 20;
  r.FCPreEsf = fcPrimeiroRegistro;
  for (const PressaoRegistrada& p : pressoes) {
    // Maxima count only phase 30 rows with a stage above 0, leaving out rest and recovery.
    if (p.Fase != 30 || p.Estagio <= 0) continue;
    // Systolic and diastolic maxima are taken separately: 150/85 and 170/80 give 170/85, a pair
    // that no single row holds.
    r.PSMax = std::max(r.PSMax, p.PAS);
    r.PDMax = std::max(r.PDMax, p.PAD);
  }
  // The maxima start at -1, so a recorded 0 still counts as a value and only the lack of
  // qualifying rows leaves this false.
  r.TemMaximos = r.PSMax >= 0 || r.PDMax >= 0;
  return r;
}

QString DuracaoDaProva(int segundos) {
  // 3725 s gives "01:02:05"; unlike TextoCronometro, the hours are shown.
  return QString("%1:%2:%3")
      .arg(segundos / 3600, 2, 10, QChar('0'))
      .arg(segundos / 60 % 60, 2, 10, QChar('0'))
      .arg(segundos % 60, 2, 10, QChar('0'));
}

QString PerguntaFechamento(int modo, bool salvarHabilitado) {
  // A running exam asks regardless of the save state; a finished one asks only while saving is
  // enabled.
  if (modo == MODO_EXAME || (modo == MODO_FINALIZADO && salvarHabilitado))
    return "O exame atual não foi salvo!\nDeseja salvá-lo?";
  if (modo == MODO_REVISAO && salvarHabilitado)
    return "As alterações feitas para o exame atual não foram salvas!\nDeseja salvá-las?";
  return {};
}

PassosFechamento DecideFechamento(int modo, bool salvarHabilitado, int resposta) {
  PassosFechamento p;
  // Without this exit, an idle console would fall into the no-question branch and be told to enter
  // idle again.
  if (modo == MODO_OCIOSO) return p;
  if (PerguntaFechamento(modo, salvarHabilitado).isEmpty()) {
    // What a reviewed exam holds pending then is only the defaults it was shown with.
    p.CancelaEdicao = modo == MODO_REVISAO;
    p.Ocioso = true;
    return p;
  }
  // Any other answer, such as cancel, returns with every step false, so the exam stays open.
  if (resposta != IDYES && resposta != IDNO) return p;
  p.Ocioso = true;
  // A running exam has to be finalized whether it is then saved or discarded: mode 10 with IDNO
  // sets Finaliza, Descarta and Ocioso.
  p.Finaliza = modo == MODO_EXAME;
  p.Salva = resposta == IDYES;
  p.Descarta = resposta == IDNO && modo != MODO_REVISAO;
  // Declining in review cancels only the edits, because the exam was already stored; Descarta
  // would delete it.
  p.CancelaEdicao = resposta == IDNO && modo == MODO_REVISAO;
  return p;
}
