// Ten long 12-lead records with averaged beats at 600/s drawn as 300-dpi page
// images and written out, once as TIFF files and once as JPEG files; the peak
// memory of each path is measured from a reset high-water mark.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>

#include "ComposicaoRelatorio.h"
#include "GravadorTiff.h"
#include "SimEcgSintetico.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmRelatorio.h"

namespace {

// Returns the first status line that starts with chave, converted from the kernel's kB to MB, or 0
// when none matches. stod skips the padding and stops at the unit, so "VmRSS: 204800 kB" gives
// 200.
double ImpressaoRegistrosMemoria(const char* chave) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha))
    if (linha.rfind(chave, 0) == 0) return std::stod(linha.substr(std::strlen(chave))) / 1024.0;
  return 0;
}

// One long record: twelve strips of channels 0 to 11 and thirteen averaged beats.
RegistroImpressao ImpressaoRegistrosRegistro(int s, int m, std::uint32_t semente) {
  TParametrosEcg p;
  p.Bpm = 90 + semente;
  p.Unidades1mV = 384;
  p.Semente = semente;
  SimEcgSintetico ecg(p);
  // Both buffers are laid out channel after channel: sample i of channel c is at c * s + i, and
  // averaged beats use m in place of s.
  std::vector<std::int16_t> amostras(static_cast<std::size_t>(12 * s)),
      medias(static_cast<std::size_t>(13 * m));
  for (int i = 0; i < s; ++i) {
    const auto v = ecg.Proxima();
    for (int k = 0; k < SimEcgSintetico::NCanais; ++k) {
      // The generator's k-th output belongs to the channel that CanaisEletro names; channels from
      // 12 up have no strip here and are dropped.
      const int c = SimEcgSintetico::CanaisEletro[static_cast<std::size_t>(k)];
      if (c < 12)
        amostras[static_cast<std::size_t>(c * s + i)] =
            static_cast<std::int16_t>(v[static_cast<std::size_t>(k)]);
    }
  }
  // Channels 2 to 5 are computed from channels 0 and 1, which this loop leaves unchanged. With
  // samples 100 and 60, channel 2 gets 50 - 60 / 1 = -10 and channel 5 gets 50 - 60 / 4 = 35.
  for (int c = 0; c < 12; ++c)
    if (c >= 2 && c <= 5)
      for (int i = 0; i < s; ++i)
        amostras[static_cast<std::size_t>(c * s + i)] = static_cast<std::int16_t>(
            amostras[static_cast<std::size_t>(i)] / 2 - amostras[static_cast<std::size_t>(s + i)] / (c - 1));
  const long long r = ecg.AmostraDoPicoR(1);
  // Each beat is a window of m samples with r at index m / 2. The clamp repeats the record's edge
  // sample where the window passes it, and the thirteenth beat reuses channel 11, the last strip.
  for (int c = 0; c < 13; ++c)
    for (int i = 0; i < m; ++i)
      medias[static_cast<std::size_t>(c * m + i)] = amostras[static_cast<std::size_t>(
          std::min(c, 11) * s + std::clamp<long long>(r - m / 2 + i, 0, s - 1))];
  RegistroImpressao reg;
  reg.NumeroDerivacoes = 12;
  reg.Velocidade = 25;
  reg.CanalRitmo = 10;
  reg.Fase = 30;
  reg.FC = static_cast<int>(p.Bpm);
  reg.ComprimentoMedias = m;
  // Thirteen bytes, each with the numeric value 10, not text.
  reg.Sensibilidade = QByteArray(13, 10);
  // The byte array copies the samples, so it outlives the local vector; its size is in bytes, two
  // per sample.
  reg.Amostras =
      QByteArray(reinterpret_cast<const char*>(amostras.data()), static_cast<qsizetype>(amostras.size() * 2));
  reg.Medias =
      QByteArray(reinterpret_cast<const char*>(medias.data()), static_cast<qsizetype>(medias.size() * 2));
  const float valores[13] = {0.1f, 0.2f, -0.1f, 0.05f, 0.1f,  0.15f, -0.05f,
                             0.1f, 0.2f, 0.1f,  0.1f,  0.12f, 0.1f};
  // 52 bytes are the 13 floats of 4 bytes each.
  for (auto& blob : reg.Medidas) blob = QByteArray(reinterpret_cast<const char*>(valores), 52);
  return reg;
}

void ImpressaoRegistrosCaminho(benchmark::State& state, bool tiff) {
  if (!TValoresProporcionaisAAmostragem::Existe()) TValoresProporcionaisAAmostragem::CriaInstancia(600);
  // The rate is set even when the instance already existed, since it may hold another one; s and m
  // are read only afterwards.
  TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(600);
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  const int s = v->PegaAmostrasRegistro(), m = v->PegaAmostrasMedia();
  std::vector<RegistroImpressao> registros;
  // The records are built before the measured loop, with seeds 1 to 10 and so rates of 91 to 100
  // bpm.
  for (std::uint32_t k = 0; k < 10; ++k) registros.push_back(ImpressaoRegistrosRegistro(s, m, k + 1));
  QTemporaryDir saida;
  double pico = 0, segundos = 0, desenho = 0;
  for (auto _ : state) {
    // Free heap goes back to the system first, so that memory left by earlier work weighs less in
    // the base.
    malloc_trim(0);
    // Writing 5 resets VmHWM to the current resident size. The temporary stream closes at the end
    // of the statement, so the reset is done before the base is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double base = ImpressaoRegistrosMemoria("VmRSS:");
    const auto inicio = std::chrono::steady_clock::now();
    TpFrmRelatorio relatorio;
    CriaBlocosRegistros(relatorio, nullptr);
    // The record loops' page header: the short data line.
    relatorio.Cabecalho1 = relatorio.Bloco("pPanelDadosBasicos");
    relatorio.IniciaPaginaImagem();
    relatorio.IniciaDocumento("Registros");
    ComposicaoRelatorio composicao(relatorio);
    for (QString& nome : composicao.Nomes) nome = "CM5 ";
    for (const RegistroImpressao& r : registros)
      ImprimeRegistro(LayoutRegistro::Longo, r, OpcoesRegistro{}, s, m, composicao);
    relatorio.FinalizaDocumento();
    relatorio.PaginasImagem.Guarda();
    // Drawing time ends here, with the pages stored but no file written. segundos counts from the
    // same start, so the difference is the reading back and writing.
    desenho = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    QImage pagina;
    for (int p = 0; p < relatorio.NumeroDePaginasImagem; ++p) {
      // Pages are read back one at a time into the same image, so this loop does not hold all of
      // them at once.
      relatorio.PaginasImagem.LePagina(p, pagina);
      const QString arquivo = saida.filePath(QString("pagina%1.%2").arg(p).arg(tiff ? "tif" : "jpg"));
      if (tiff) {
        GravaTIFF(pagina, arquivo, 300);
      } else {
        QImageWriter w(arquivo, "jpeg");  // the export's JPEG pages: quality 90, baseline
        w.setQuality(90);
        w.write(pagina);
      }
    }
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    // Only the growth over the base counts, which keeps the records built beforehand out of the
    // figure.
    pico = std::max(pico, ImpressaoRegistrosMemoria("VmHWM:") - base);
    state.counters["paginas"] = relatorio.NumeroDePaginasImagem;
  }
  state.counters["segundos"] = segundos;
  state.counters["desenho_s"] = desenho;
  state.counters["pico_MB"] = pico;
  // A ratio above 1 passes the limit of 400 MB or, below, 3 s: a 300 MB peak gives 0.75.
  state.counters["pico/limite"] = pico / 400.0;
  state.counters["tempo/limite"] = segundos / 3.0;
}

void BM_RegistrosTIFF(benchmark::State& state) { ImpressaoRegistrosCaminho(state, true); }
void BM_RegistrosJPEG(benchmark::State& state) { ImpressaoRegistrosCaminho(state, false); }
BENCHMARK(BM_RegistrosTIFF)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RegistrosJPEG)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
