// The rhythm window over a 30- or 120-minute 13-lead exam at 600 samples/s, read from
// the temporary rhythm file and from RITMO of an embedded database, at
// 1036 x 744 offscreen: time from show to the first page drawn, each scroll
// step (median and 99th percentile) and the peak memory above the level
// before the window opened, as a ratio to the rhythm's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "DataModuleTolvex.h"
#include "IniFile.h"
#include "PicoDeMemoria.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRitmo.h"

namespace {

// Strips of 4400 samples at 600/s: 246 in 30 minutes.
int FaixasDosMinutos(int minutos) { return minutos * 246 / 30; }

double MsDesde(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde).count();
}

// Median and 99th percentile of a step's times, ms.
std::pair<double, double> Percentis(std::vector<double> t) {
  if (t.empty()) return {0, 0};
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)]};
}

void GravaRitmoJanela(TRitmoOnLine& ritmo, int s, int faixas) {
  std::array<int16_t, CanaisRitmo> amostra{};
  std::array<const int16_t*, CanaisRitmo> canais{};
  for (int c = 0; c < CanaisRitmo; ++c) canais[c] = &amostra[c];
  for (int k = 0; k < faixas; ++k)
    for (int i = 0; i < s; ++i) {
      for (int c = 0; c < CanaisRitmo; ++c) amostra[c] = static_cast<int16_t>((k * 31 + c * 7 + i) % 400 - 200);
      if (!ritmo.AdicionaAmostra(canais.data(), 0)) continue;
      ritmo.FC = 60 + k % 120;
      ritmo.Minutos = k * 22 / 180;
      ritmo.Segundos = k * 22 / 3 % 60;
      ritmo.SegundosTotal = k * 22 / 3;
      ritmo.Fase = 30;
      ritmo.PublicaFaixa();
      if (!ritmo.GravaRegistro()) throw std::runtime_error("falha ao gravar o arquivo de ritmo");
    }
}

void MedeJanela(benchmark::State& state, bool daTabela) {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(600);
  const int s = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro();
  const QString arquivo = PastaDadosVoran() + "/DB/TOLVEXVORAN.FDB";
  QFile::remove(arquivo);
  CriaBaseVoran(arquivo, "SYSDBA", {});
  {
    TIniFile dbc(PastaDadosVoran() + "/DBC.INI");
    dbc.WriteString("DataBase", "Tipo", "Local");
    dbc.WriteString("DataBase", "Local", arquivo);
  }
  TpDataModuleTolvex dm;
  if (!dm.IniciaBaseDeDados()) return state.SkipWithError("sem base de dados");
  dm.pTablePacientes.Append();
  dm.pTablePacientes.FieldByName("NOME").SetAsString("Paciente Ritmo");
  dm.pTablePacientes.FieldByName("DATANASCIMENTO").SetValue(QDate(1970, 6, 15));
  dm.pTablePacientes.Post();
  dm.pTableExames.Append();
  dm.pTableExames.FieldByName("NUMEROEXAME").SetAsInteger(1);
  dm.pTableExames.FieldByName("TIPOEXAME").SetAsString("ERGOMETRIA");
  dm.pTableExames.Post();
  dm.pTableExames.ApplyUpdates(0);
  dm.AbreTabelasDoExame();
  dm.pTableErgometrias.Append();
  dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").SetAsInteger(13);
  dm.pTableErgometrias.Post();

  TRitmoOnLine ritmo(QDir::tempPath() + "/");
  ritmo.GravaCabecalho(1);
  ritmo.IniciaGravacao();
  const int faixas = FaixasDosMinutos(static_cast<int>(state.range(0)));
  GravaRitmoJanela(ritmo, s, faixas);
  const double tamanho = static_cast<double>(faixas) * ritmo.TamanhoRegistro();
  if (daTabela) {
    TRitmoOffLine leitor(ritmo.GetHandle(), ritmo.NumeroRegistros);
    leitor.SalvaRitmo();
    dm.pDatabaseTolvex->StartTransaction();
    dm.pTableRitmo.ApplyUpdates(0);
    dm.pDatabaseTolvex->Commit();
    dm.pTableRitmo.Close();
    pRitmoOnLine = nullptr;
  } else {
    pRitmoOnLine = &ritmo;
  }

  std::vector<double> abertura, desloca, proximo, paginas, paginasN, proximoN;
  double pico = 0;
  for (auto _ : state) {
    if (daTabela) dm.pTableRitmo.Close();
    const PicoDeMemoria medida;
    auto inicio = std::chrono::steady_clock::now();
    if (daTabela) dm.pTableRitmo.Open();
    TpFrmRitmo janela;
    janela.resize(1036, 744);
    janela.show();
    QApplication::processEvents();
    abertura.push_back(MsDesde(inicio));
    const auto passo = [](QToolButton* b, std::vector<double>& tempos) {
      const auto t = std::chrono::steady_clock::now();
      b->click();
      QApplication::processEvents();
      tempos.push_back(MsDesde(t));
    };
    for (int k = 0; k < 400; ++k) passo(janela.pToolbarButtonDireita1D, desloca);
    for (int k = 0; k < 60; ++k) passo(janela.pToolbarButtonProximo1D, proximo);
    for (int k = 0; k < 6; ++k) passo(janela.pToolbarButtonProxPagina1D, paginas);
    for (int k = 0; k < 6; ++k) passo(janela.pToolbarButtonPagAnterior1D, paginas);
    janela.pToolbarButton13Derivacoes->click();
    for (int k = 0; k < 60; ++k) passo(janela.pToolbarButtonProximo, proximoN);
    for (int k = 0; k < 20; ++k) passo(janela.pToolbarButtonProxPagina, paginasN);
    for (int k = 0; k < 20; ++k) passo(janela.pToolbarButtonPagAnterior, paginasN);
    pico = std::max(pico, medida.Bytes());
    janela.close();
  }
  pRitmoOnLine = nullptr;
  state.counters["ritmo_MB"] = tamanho / 1e6;
  state.counters["abertura_ms"] = Percentis(abertura).first;
  const std::pair<const char*, std::vector<double>*> passos[] = {
      {"desloca", &desloca}, {"proximo", &proximo}, {"paginas", &paginas}, {"proximo_N", &proximoN}, {"paginas_N", &paginasN}};
  for (const auto& [nome, tempos] : passos) {
    const auto [mediana, p99] = Percentis(*tempos);
    state.counters[std::string(nome) + "_med_ms"] = mediana;
    state.counters[std::string(nome) + "_p99_ms"] = p99;
  }
  state.counters["pico/ritmo"] = pico / tamanho;
}

void BM_JanelaRitmoArquivo(benchmark::State& state) { MedeJanela(state, false); }
void BM_JanelaRitmoTabela(benchmark::State& state) { MedeJanela(state, true); }
BENCHMARK(BM_JanelaRitmoArquivo)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(30)->Arg(120);
BENCHMARK(BM_JanelaRitmoTabela)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(30)->Arg(120);

}  // namespace
