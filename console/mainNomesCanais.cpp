// The channel names of the main window: stored in the live exam, kept in the data
// module for captions, printing and review, and shown on the traces and captions.
#include "DataModuleTolvex.h"
#include "NomesCanais.h"
#include "TCanalECG.h"
#include "frmDialogoConfigGerais.h"
#include "main.h"

namespace {
// Writes the names to the live exam, picks the exam or the configuration as their source, arranges
// them as 13 entries for the current layout and hands them out. The order in AtualizaNomesCanais
// matters: the exam is written before it is read back, and traces are renamed before the captions
// that copy a trace's name. The suffixes here follow entries 0 to 11 and complete the caption
// names of the fullest layout.
const char* const MainNomesCanaisSufixos[12] = {"DI", "DII", "DIII", "AVR", "AVL", "AVF",
                                                "V1", "V2", "V3", "V4", "V5", "V6"};
}  // namespace

// The live exam keeps the configured names.
bool TpJanelaMonitorECG::GravaNomesCanaisNoExame() {
  // Field numbers start at 1, so index 0 goes to NOMECANAL1_13DER and index 12 to
  // NOMECANAL13_13DER.
  return GravaNoExame([this](TClientDataSet& erg) {
    for (int i = 0; i < 13; ++i)
      erg.FieldByName(QString("NOMECANAL%1_13DER").arg(i + 1)).SetAsString(config_.NomeCanal13Derivacoes[i]);
    for (int i = 0; i < 3; ++i)
      erg.FieldByName(QString("NOMECANAL%1_3DER").arg(i + 1)).SetAsString(config_.NomeCanal3Derivacoes[i]);
    erg.FieldByName("NOME1DERIVACAO").SetAsString(config_.Nome1Derivacao);
  });
}

void TpJanelaMonitorECG::AtualizaNomesCanais() {
  // A failed write leaves the data module, traces and captions with the names they had.
  if (modo_ == MODO_EXAME && !GravaNomesCanaisNoExame()) return;
  TNomesCanaisGuardados guardados;
  const TClientDataSet& erg = dm_.pTableErgometrias;
  // An exam on screen shows its own stored names, even if the configuration has changed since.
  const bool doExame = modo_ > MODO_OCIOSO && erg.Active() && !erg.IsEmpty();
  for (int i = 0; i < 13; ++i)
    guardados.Treze[static_cast<std::size_t>(i)] =
        doExame ? erg.FieldByName(QString("NOMECANAL%1_13DER").arg(i + 1)).AsString()
                : config_.NomeCanal13Derivacoes[i];
  for (int i = 0; i < 3; ++i)
    guardados.Tres[static_cast<std::size_t>(i)] =
        doExame ? erg.FieldByName(QString("NOMECANAL%1_3DER").arg(i + 1)).AsString() : config_.NomeCanal3Derivacoes[i];
  guardados.Uma = doExame ? erg.FieldByName("NOME1DERIVACAO").AsString() : config_.Nome1Derivacao;
  const int derivacoes = config_.NumeroDerivacoes;
  const std::array<QString, 13> nomes = NomesCanaisDoLayout(derivacoes, guardados, config_.NumeroCanalRitmo);
  dm_.NomesCanais = nomes;

  // A strip with no trace is skipped, so this may run for a layout that lacks it.
  const auto nomeia = [this, &nomes](int canal, int entrada) {
    if (TCanalECG* c = CanalDaFaixa(canal)) c->AlteraNome(nomes[static_cast<std::size_t>(entrada)]);
  };
  if (derivacoes == 1) {
    TextoControle("pBotaoConfiguraCanalGraficos0", nomes[0]);
    TextoControle("pStaticTextNomeCanalGraficos", nomes[0]);
  } else if (derivacoes == 3) {
    // Strips 0, 1 and 6 take entries 0, 1 and 2; the buttons count from 0 but the static texts
    // from 1.
    const int canais[3] = {0, 1, 6};
    for (int i = 0; i < 3; ++i) {
      nomeia(canais[i], i);
      TextoControle(QString("pBotaoConfiguraCanal%1").arg(i), nomes[static_cast<std::size_t>(i)]);
      TextoControle(QString("pStaticTextNomeCanal%1").arg(i + 1), nomes[static_cast<std::size_t>(i)]);
    }
  } else {
    for (int c : {0, 1, 6}) nomeia(c, c);
    for (int i = 0; i < 12; ++i) {
      const QString& nome = nomes[static_cast<std::size_t>(i)];
      TextoControle(QString("pBotaoConfiguraCanal%1").arg(i), nome);
      TextoControle(QString("pLabelMedida") + MainNomesCanaisSufixos[i], nome);
      TextoControle(QString("pStaticText") + MainNomesCanaisSufixos[i], nome);
    }
  }
  for (const char* nome : {"pBotaoConfiguraCanal12", "pLabelNomeCM5", "pStaticTextCM5"}) TextoControle(nome, nomes[12]);
  if (SemEletro) return;
  nomeia(12, 12);
  // Reads the name from the trace itself, so it has to run after the nomeia calls above.
  const auto nomeDoTraco = [this](int canal) {
    const TCanalECG* c = CanalDaFaixa(canal);
    return c ? c->PegaNome() : QString();
  };
  const QString fc = nomeDoTraco(config_.NumeroCanalFCMedia);
  for (const char* nome :
       {"pLabelCanalFCMediaBarraEsq", "pLabelNomeCanalFCMediaBarraSup", "pLabelNomeCanalFCMediaGraficos"})
    TextoControle(nome, fc);
  // With one lead the graph button and caption already hold entry 0; the loop below would
  // overwrite them.
  if (derivacoes == 1) return;
  for (int k = 0; k < 3; ++k)
    TextoControle(QString("pBotaoConfiguraCanalGraficos%1").arg(k), nomeDoTraco(config_.CanalGrafico[k]));
  TextoControle("pStaticTextNomeCanalGraficos", nomeDoTraco(config_.CanalGrafico[0]));
}
