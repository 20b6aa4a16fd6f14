#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "../../review/resultados/ResultadosNaoMedidos.h"
#include "BaseImpressao.h"
#include "BlocosRegistro.h"
#include "BlocosSecoes.h"
#include "Canvas.h"
#include "DBRichEditDVL.h"
#include "DadosRegistro.h"
#include "Dialogs.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "LayoutsRegistro.h"
#include "SimEcgSintetico.h"
#include "TDBEdit.h"
#include "TestEnv.h"
#include "TrabalhoSaida.h"
#include "frmEdicaoTabela.h"
#include "frmImpressao.h"
#include "frmLaudo20.h"
#include "frmRelatorio.h"
#include "frmResultados.h"

namespace {

constexpr int CentralS = 4400, CentralM = 480;  // 600/s

QString CentralPdfinfo(const QString& arquivo) {
  QProcess p;
  p.start("pdfinfo", {arquivo});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString CentralCampo(const QString& info, const QString& campo) {
  const QRegularExpression re("^" + campo + ":\\s*(.*)$", QRegularExpression::MultilineOption);
  return re.match(info).captured(1).trimmed();
}

// blocos lead blocks of a synthetic ECG, then as many averaged beats.
QByteArray CentralAmostras(int blocos, int n) {
  TParametrosEcg p;
  SimEcgSintetico ecg(p);
  std::vector<int16_t> a(static_cast<std::size_t>(blocos) * n);
  for (int i = 0; i < n; ++i) {
    const auto amostra = ecg.Proxima();
    for (int b = 0; b < blocos; ++b)
      a[static_cast<std::size_t>(b * n + i)] = static_cast<int16_t>(amostra[static_cast<std::size_t>(b % 9)]);
  }
  return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size() * 2));
}

class FrmCentralDeImpressaoTest : public BaseImpressao {
 protected:
  void SetUp() override {
    BaseImpressao::SetUp();
    config.TipoRegistroLongo = 0;
    config.ImpressaoMedias = true;
  }
  void TearDown() override {
    central.reset();
    BaseImpressao::TearDown();
  }
  void Exame(int derivacoes, const QVariantMap& extra = {}) {
    QVariantMap c = extra;
    c.insert("NUMERODERIVACOES", derivacoes);
    CriaExame(c);
  }
  // A record with synthetic samples; tipo 0 short, 1 long.
  void RegistroEcg(int numero, int tipo, int imprime, int blocos) {
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", numero}, {"TIPOREGISTRO", tipo},
                         {"IMPRIME", imprime}, {"VELOCIDADE", 25}, {"FC", 80}, {"CANALRITMO", 1},
                         {"COMPRIMENTOMEDIAS", CentralM}, {"AMOSTRAS", CentralAmostras(blocos, CentralS)},
                         {"MEDIAS", CentralAmostras(blocos, CentralM)}});
  }
  void Central() {
    central.reset();
    central = std::make_unique<TpFrmCentralDeImpressao>(dm);
    central->LimpaSelecao();
  }
  TpFrmRelatorio& Rel() { return central->Relatorio(); }

  std::unique_ptr<TpFrmCentralDeImpressao> central;
};

TEST_F(FrmCentralDeImpressaoTest, LoteDeUmaDerivacaoCincoPorPagina) {
  Exame(1);
  for (int i = 1; i <= 12; ++i) RegistroEcg(i, 0, 0, 1);
  Abre();
  Central();
  central->ModoImagem();
  central->SecoesDaImpressao.RegSelecionados1 = true;
  central->SelecaoRegistros.Recria(12);
  for (int i = 1; i <= 12; ++i) central->SelecaoRegistros.Define(i, 1);
  EXPECT_TRUE(central->Imprime("", false, true));
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 3);
  // A selection shorter than the records leaves the rest out.
  central->LimpaSelecao();
  central->ModoImagem();
  central->SecoesDaImpressao.RegSelecionados1 = true;
  central->SelecaoRegistros.Recria(6);
  for (int i = 1; i <= 6; ++i) central->SelecaoRegistros.Define(i, 1);
  EXPECT_TRUE(central->Imprime("", false, true));
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 2);
}

TEST_F(FrmCentralDeImpressaoTest, MeiasPaginasEmPares) {
  Exame(12);
  RegistroEcg(1, 0, 1, 13);
  RegistroEcg(2, 0, 1, 13);
  RegistroEcg(3, 0, 1, 13);
  RegistroEcg(4, 1, 1, 13);
  Abre();
  Central();
  central->SecoesDaImpressao.RegTodos = true;
  EXPECT_TRUE(central->Imprime("Registros", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  EXPECT_EQ(CentralCampo(CentralPdfinfo(pdf->Arquivos()[0]), "Pages"), "3");
  EXPECT_EQ(CentralCampo(CentralPdfinfo(pdf->Arquivos()[0]), "Title"), "Registros");
}

TEST_F(FrmCentralDeImpressaoTest, RegistroLongoPaisagemEmTrabalhoProprio) {
  Exame(12);
  RegistroEcg(1, 1, 0, 13);
  Abre();
  config.TipoRegistroLongo = 1;
  Central();
  central->SecoesDaImpressao.RegAtual = true;
  EXPECT_TRUE(central->Imprime("Registro", false, false));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString info = CentralPdfinfo(pdf->Arquivos()[0]);
  EXPECT_EQ(CentralCampo(info, "Title"), "Registro Longo Paisagem");
  EXPECT_EQ(CentralCampo(info, "Pages"), "1");
  const QStringList tamanho = CentralCampo(info, "Page size").split(' ');
  ASSERT_GE(tamanho.size(), 3) << info.toStdString();
  EXPECT_GT(tamanho[0].toDouble(), tamanho[2].toDouble()) << info.toStdString();
  EXPECT_EQ(Rel().AlturaFolhaMm, 210);
  EXPECT_TRUE(TImpressora::Instancia().Paisagem());
  // In image mode: one landscape page image.
  central->LimpaSelecao();
  central->ModoImagem();
  central->SecoesDaImpressao.RegAtual = true;
  EXPECT_TRUE(central->Imprime("", false, false));
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 1);
  EXPECT_EQ(Rel().PaginasImagem.Pagina(0).size(), QSize(3508, 2480));
}

TEST_F(FrmCentralDeImpressaoTest, RegTodosSemMarcaNaoAbreDocumento) {
  Exame(12);
  RegistroEcg(1, 0, 0, 13);
  RegistroEcg(2, 1, 0, 13);
  Abre();
  Central();
  central->SecoesDaImpressao.RegTodos = true;
  EXPECT_TRUE(central->Imprime("Registros", false, true));
  EXPECT_TRUE(pdf->Arquivos().isEmpty());
  // Image mode without an export prints every record whatever its mark.
  central->LimpaSelecao();
  central->ModoImagem();
  central->SecoesDaImpressao.RegTodos = true;
  EXPECT_TRUE(central->Imprime("", false, true));
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 2);
}

TEST_F(FrmCentralDeImpressaoTest, ClasseDoCondicionamentoEDadosBasicos) {
  struct Caso {
    double vo2;
    const char* texto;
  };
  for (const Caso& c : {Caso{16.9, "abaixo de 16,9 ml / kg / min"}, Caso{25.0, "de 16,9 a 25,0 ml / kg / min"},
                        Caso{25.1, "acima de 25,0 ml / kg / min"}}) {
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"VO2RELMAXAVAL", c.vo2}});
    Abre();
    Central();
    central->ModoImagem();
    central->SecoesDaImpressao.Anamnese = true;
    central->SecoesDaImpressao.ProgramaCondFisico = true;
    EXPECT_TRUE(central->Imprime("", false, true));
    auto* rotulo = dynamic_cast<TRotuloBloco*>(
        Rel().Bloco("pPanelCabecalhoCondFisico")->Controle("pLabelCapacidadeRespiratoria"));
    ASSERT_TRUE(rotulo);
    EXPECT_EQ(rotulo->Caption, QString::fromUtf8(c.texto));
    EXPECT_GE(Rel().NumeroDePaginasImagem, 1);
  }
  // Without "Dados" the later pages carry the short data line.
  central->LimpaSelecao();
  central->SecoesDaImpressao.Anamnese = true;
  central->ModoImagem();
  EXPECT_TRUE(central->Imprime("", false, true));
  EXPECT_EQ(Rel().Cabecalho2, Rel().Bloco("pPanelDadosBasicos"));
}

TEST_F(FrmCentralDeImpressaoTest, RotulosDosResultadosNoTrabalho) {
  Exame(12, {{"FCMAXAVAL", 170}, {"FCMAXPREV", 180}, {"VO2RELMAXAVAL", 35}, {"VO2MAXRELPREV", 40}, {"PESO", 70},
             {"DISTANCIAPERCORRIDA", 1.0}});
  Abre();
  config.UnidadeVelocidade = 0;
  config.MarcadorMaximo = 2;
  config.MarcadorLA = 2;
  config.NomeMarcador[2] = "N3";
  Central();
  central->ModoImagem();
  TSecoesDaImpressao& s = central->SecoesDaImpressao;
  s.ResumoResultados = s.ResPrevAval = s.ValoresMarcadores = s.Laudo = true;
  EXPECT_TRUE(central->Imprime("", false, true));
  const auto texto = [&](const char* bloco, const char* rotulo) {
    auto* r = dynamic_cast<TRotuloBloco*>(Rel().Bloco(bloco)->Controle(rotulo));
    return r ? r->Caption : QString("?");
  };
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPorcFCMax"), "94,4");
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPorcVO2Max"), "87,5");
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPulsoMaxAval"), "14,4");
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPulsoMaxPrev"), "15,6");
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPorcPulsoMax"), "92,6");
  EXPECT_EQ(texto("pPanelResumoResultados", "pLabelDistanciaPercorrida"), "0,62 Milhas");
  EXPECT_EQ(texto("pPanelValoresMarcadores", "pLabelValoresMarcador3"), "N3 (Máximo) (L.A.):");
  // The empty report text still prints its box and the signature on a page of its own.
  EXPECT_EQ(central->pProgressBar->value(), 100);
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 2);
}

// Every title bar, graph and rhythm pages' included, takes the title colours of the
// settings; the bar's text is painted in its own font, scaled with the block.
TEST_F(FrmCentralDeImpressaoTest, BarrasDeTituloComAsCoresDasConfiguracoes) {
  Exame(12);
  Abre();
  config.BarraTituloBloco = 0x0000FF;       // red
  config.FonteBarraTituloBloco = 0xFF0000;  // blue
  Central();
  central->ModoImagem();
  central->SecoesDaImpressao.Anamnese = true;
  EXPECT_TRUE(central->Imprime("", false, true));
  for (const QString& nome : BarrasDeTitulo()) {
    const auto* barra = dynamic_cast<const TBloco*>(Rel().Procura(nome));
    ASSERT_TRUE(barra) << nome.toStdString();
    EXPECT_EQ(barra->Color, 0x0000FFu) << nome.toStdString();
    EXPECT_EQ(barra->Font.Color, 0xFF0000u) << nome.toStdString();
  }
  // "Dados do Avaliado" in blue on red, as tall as a 10-pixel design font at 4.92.
  const QImage pagina = Rel().PaginasImagem.Pagina(0);
  int vermelhas = 0, primeira = -1, ultima = -1;
  for (int y = 0; y < 1200; ++y) {
    bool azul = false, vermelho = false;
    for (int x = 0; x < pagina.width(); x += 2) {
      const QRgb c = pagina.pixel(x, y);
      azul = azul || (qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60);
      vermelho = vermelho || (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60);
    }
    vermelhas += vermelho;
    if (azul && primeira < 0) primeira = y;
    if (azul && ultima < y && (ultima < 0 || y - ultima < 5)) ultima = y;
  }
  EXPECT_GE(vermelhas, 60);
  ASSERT_GE(primeira, 0);
  EXPECT_GE(ultima - primeira, 30);
  EXPECT_LE(ultima - primeira, 60);
}

// The captions of the data and result blocks, scaled to the page, fit their labels as
// the canvas measures them, and every control stays inside its block.
TEST_F(FrmCentralDeImpressaoTest, LegendasDasSecoesCabemNosRotulos) {
  Exame(12);
  Abre();
  Central();
  QImage imagem(8, 8, QImage::Format_RGB32);
  TCanvas canvas(&imagem);
  for (const char* nome : {"pPanelDados", "pPanelDadosBasicos", "pPanelDadosBasicosPaisagem", "pPanelAnamnese",
                           "pPanelIndiceVagalCardiaco", "pPanelResumoResultados", "pPanelResPrevXAval",
                           "pPanelComportamentoPressao", "pPanelCalculos", "pPanelCalorimetria",
                           "pPanelValoresMarcadores", "pPanelCabecalhoTabelaRegistros",
                           "pPanelCabecalhoTabelaRegistrosPressao", "pPanelCabecalhoTabelaDadosMetabolicos",
                           "pPanelCabecalhoTabelaDadosMetabolicosCont", "pPanelCabecalhoCondFisico",
                           "pPanelFechoCondFisico"}) {
    TBloco* b = Rel().Bloco(nome);
    ASSERT_TRUE(b) << nome;
    Rel().AlturaPainel(b);
    for (const auto& c : b->Controles) {
      EXPECT_LE(c->Left + c->Width, b->Width) << nome << " " << c->Nome.toStdString();
      const auto* r = dynamic_cast<const TRotuloBloco*>(c.get());
      if (!r || r->Caption.isEmpty() || dynamic_cast<const TTextoBDBloco*>(r)) continue;
      canvas.Font = r->Font;
      EXPECT_LE(canvas.TextWidth(r->Caption), r->Width) << nome << " " << r->Caption.toStdString();
    }
  }
}

// A data row fits against its own block's width: the landscape strip (712 px) keeps a
// larger font than the portrait strip squeezed into 504 px, and still ends inside its
// right margin; the portrait blocks keep their fonts.
TEST_F(FrmCentralDeImpressaoTest, LinhaDeDadosCabeNaLarguraDoSeuBloco) {
  Exame(12);
  Abre();
  Central();
  struct Linha {
    int fonte = 0, fim = 0;
    bool umaFonte = true;
  };
  const auto linha = [&](const char* nome, int topo) {
    Linha l;
    TBloco* b = Rel().Bloco(nome);
    if (!b) return l;
    for (const auto& c : b->Controles) {
      const auto* r = dynamic_cast<const TRotuloBloco*>(c.get());
      if (!r || r->Top != topo) continue;
      l.umaFonte = l.umaFonte && (l.fonte == 0 || l.fonte == r->Font.Height);
      l.fonte = r->Font.Height;
      l.fim = std::max(l.fim, r->Left + r->Width);
    }
    return l;
  };
  const Linha paisagem = linha("pPanelDadosBasicosPaisagem", 2);
  const Linha retrato = linha("pPanelDadosBasicos", 2);
  EXPECT_TRUE(paisagem.umaFonte);
  EXPECT_GT(paisagem.fonte, 6);
  EXPECT_GT(paisagem.fim, 504);
  EXPECT_LE(paisagem.fim, 712 - 27);
  EXPECT_TRUE(retrato.umaFonte);
  EXPECT_EQ(retrato.fonte, 5);
  EXPECT_LE(retrato.fim, 504 - 27);
  // The widest row of the portrait data block (record, humidity, temperature, BMI).
  EXPECT_EQ(linha("pPanelDados", 68).fonte, 7);
  EXPECT_EQ(linha("pPanelDados", 20).fonte, 8);
}

// An exam on the printer: its pressure rows, gas samples, a one-lead record and the
// rhythm from RITMO. Read back at 300 dpi, the record's 1 mV, 200 ms pulse measures
// 10 x 5 mm (118 x 59 pixels).
TEST_F(FrmCentralDeImpressaoTest, ExameNaImpressoraComPressaoGasRegistroERitmo) {
  Exame(1);
  for (int i = 1; i <= 3; ++i) Pressao(i);
  for (int i = 1; i <= 4; ++i) Gas(i);
  for (int k = 1; k <= 3; ++k)
    Insere("RITMO", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", k}, {"FC", 80}, {"CANALRITMO", 0}});
  std::vector<std::int16_t> pulso(CentralS, 0);
  for (int i = CentralS - 1000; i < CentralS - 880; ++i) pulso[static_cast<std::size_t>(i)] = 384;
  std::array<std::uint32_t, 13> cores{};
  cores[0] = 0x0000FF;  // channel 0 in red
  Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"TIPOREGISTRO", 0}, {"IMPRIME", 1},
                       {"VELOCIDADE", 25}, {"FC", 80}, {"CANALRITMO", 0},
                       {"AMOSTRAS", QByteArray(reinterpret_cast<const char*>(pulso.data()), CentralS * 2)},
                       {"SENSIBILIDADE", QByteArray(13, 10)},
                       {"CORES", QByteArray(reinterpret_cast<const char*>(cores.data()), 52)}});
  Abre();
  config.ImpressaoMedias = false;
  config.RegistroColorido = true;
  // A 16-bit module: 384 units per millivolt, 32767 marks a sample without data.
  config.Amplitude1mV = 384.0f;
  config.ValorMaximoAmostra = 32767;
  config.ValorAmostraVazia = 32767;
  Central();
  TSecoesDaImpressao& s = central->SecoesDaImpressao;
  s.TabelaPressao = s.TabelaDadosMetabolicos = s.RegSelecionados1 = s.TodoRitmo = true;
  central->SelecaoRegistros.Recria(1);
  central->SelecaoRegistros.Define(1, 1);
  EXPECT_TRUE(central->Imprime("Exame", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  QProcess texto;
  texto.start("pdftotext", {"-layout", pdf->Arquivos()[0], "-"});
  ASSERT_TRUE(texto.waitForFinished(60000));
  const QString impresso = QString::fromUtf8(texto.readAllStandardOutput());
  for (const char* titulo : {"Tabela de Registros de Pressão", "Tabela de Dados Metabólicos",
                             "Tabela de Dados Metabólicos Cont.", "Traçado de Ritmo"})
    EXPECT_TRUE(impresso.contains(QString::fromUtf8(titulo))) << titulo;
  EXPECT_GE(impresso.count("120"), 3);

  QProcess p;
  p.start("pdftoppm", {"-r", "300", "-png", pdf->Arquivos()[0], pasta + "/job"});
  ASSERT_TRUE(p.waitForFinished(120000));
  const auto vermelho = [](const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100;
  };
  int paginasComTraco = 0;
  for (const QString& arquivo : QDir(pasta).entryList({"job*.png"}, QDir::Files, QDir::Name)) {
    const QImage pagina = QImage(pasta + "/" + arquivo).convertToFormat(QImage::Format_RGB32);
    QRect tinta;
    for (int y = 0; y < pagina.height(); ++y) {
      const QRgb* linha = reinterpret_cast<const QRgb*>(pagina.constScanLine(y));
      for (int x = 0; x < pagina.width(); ++x)
        if (qRed(linha[x]) > 200 && qGreen(linha[x]) < 100 && qBlue(linha[x]) < 100) tinta |= QRect(x, y, 1, 1);
    }
    if (tinta.isEmpty()) continue;
    ++paginasComTraco;
    int base = tinta.top();
    while (base < tinta.bottom() && !vermelho(pagina, tinta.left() + 5, base)) ++base;
    int esquerda = tinta.right(), direita = tinta.left();
    for (int x = tinta.left(); x <= tinta.right(); ++x)
      if (vermelho(pagina, x, tinta.top())) {
        esquerda = std::min(esquerda, x);
        direita = std::max(direita, x);
      }
    EXPECT_NEAR(base - tinta.top(), 118, 2);
    EXPECT_NEAR(direita - esquerda, 59, 2);
  }
  EXPECT_EQ(paginasComTraco, 1);
}

TEST_F(FrmCentralDeImpressaoTest, CancelarDuranteRegistrosGuardaAsPaginas) {
  Exame(1);
  for (int i = 1; i <= 12; ++i) RegistroEcg(i, 0, 0, 1);
  Abre();
  Central();
  central->ModoImagem();
  central->SecoesDaImpressao.RegSelecionados1 = true;
  central->SelecaoRegistros.Recria(12);
  for (int i = 1; i <= 12; ++i) central->SelecaoRegistros.Define(i, 1);
  // The click arrives while the second record is drawn.
  int terminados = 0;
  QObject::connect(central->pProgressBar, &QProgressBar::valueChanged, central.get(), [&](int v) {
    if (v == 100 && ++terminados == 1) QTimer::singleShot(0, central.get(), [&] { central->pBotaoCancelar->click(); });
  });
  EXPECT_TRUE(central->Imprime("", true, true));
  EXPECT_TRUE(central->Cancelado);
  EXPECT_EQ(Rel().NumeroDePaginasImagem, 1);
  EXPECT_TRUE(Rel().PaginasImagem.Ocupada(0));
  EXPECT_TRUE(central->isHidden());
}

TEST_F(FrmCentralDeImpressaoTest, DialogoImprimeOExameNaImpressora) {
  Exame(12, {{"LAUDO", QByteArray("{\\rtf1\\ansi Teste de esforço normal.\\par}")}});
  RegistroEcg(1, 1, 1, 13);
  Abre();
  Central();
  TpFrmImpressao dialogo(dm, *central);
  dialogo.ResultadosDisponiveis = true;
  QTimer::singleShot(0, [&] { dialogo.pBotaoImprimir->click(); });
  EXPECT_EQ(dialogo.ExecutaImprimir(), QDialog::Accepted);
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString info = CentralPdfinfo(pdf->Arquivos()[0]);
  EXPECT_EQ(CentralCampo(info, "Title"), "Prova Tolvex Voran - Paciente Teste");
  EXPECT_GE(CentralCampo(info, "Pages").toInt(), 2);
}

// A treadmill exam without a gas analyzer printed from the dialog (which computes the results
// first): what comes from the gas analyzer, the indices computed from it and both classes print
// empty, not 0 nor a class of 0; the predicted values print.
TEST_F(FrmCentralDeImpressaoTest, ExameSemAnalisadorDeGasesImprimeResultadosVazios) {
  Exame(12, {{"ERGOMETRO", "Esteira"}, {"IDADE", 45}, {"TABELA", "AHA"}, {"GRUPOALTERADO", 0}, {"PESO", 80.0},
             {"VO2RELMAXAVAL", 0.0}, {"VO2ABSMAXAVAL", 0.0}, {"FCMAXAVAL", 0}, {"POTMAXAVAL", 0.0},
             {"POTRELMAXAVAL", 0.0}, {"VEMAXAVAL", 0.0}, {"FCMARCADOR3", 0}, {"FCPREESF", 75},
             {"FCMAXPREV", 175}, {"VO2MAXRELPREV", 32.0}, {"MVV", 120.0}, {"PSMAX", 170}, {"PSPREESF", 120},
             {"APTIDAOCARDIORESPIRATORIA", "muito fraca"}, {"GRUPOFUNCIONAL", "IV"}});
  Abre();
  Central();
  TpFrmImpressao dialogo(dm, *central);
  dialogo.ResultadosDisponiveis = true;
  QTimer::singleShot(0, [&] {
    for (QCheckBox* caixa : {dialogo.pCheckBoxResumoResultados, dialogo.pCheckBoxResPrevistosXAvaliados,
                             dialogo.pCheckBoxCalculos, dialogo.pCheckBoxValoresMarcadores})
      caixa->setChecked(true);
    dialogo.pBotaoImprimir->click();
  });
  EXPECT_EQ(dialogo.ExecutaImprimir(), QDialog::Accepted);
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const auto texto = [&](const char* bloco, const QString& controle) {
    TBloco* b = Rel().Bloco(bloco);
    auto* r = b ? dynamic_cast<TRotuloBloco*>(b->Controle(controle)) : nullptr;
    return r ? r->Texto() : QString("?");
  };
  QStringList cheios;
  const QList<QPair<const char*, QStringList>> vazios = {
      {"pPanelResumoResultados",
       {"pDBTextERGOMETRIASFCMAXAVAL", "pDBTextERGOMETRIASVO2RELMAXAVAL", "pDBTextERGOMETRIASPOTMAXAVAL",
        "pDBTextERGOMETRIASPOTRELMAXAVAL", "pLabelAptidao", "pDBTextERGOMETRIASGRUPOFUNCIONAL"}},
      {"pPanelResPrevXAval",
       {"pDBTextERGOMETRIASFCMAXAVAL", "pDBTextERGOMETRIASVO2RELMAXAVAL", "pDBTextERGOMETRIASVEMAXAVAL",
        "pLabelPorcFCMax", "pLabelPorcVO2Max", "pLabelPulsoMaxAval", "pLabelPorcPulsoMax", "pLabelPorcVEMax"}},
      {"pPanelCalculos",
       {"pDBTextERGOMETRIASCT", "pDBTextERGOMETRIASRFC", "pDBTextERGOMETRIASRR", "pDBTextERGOMETRIASRLA",
        "pDBTextERGOMETRIASRESERVACRONO", "pDBTextERGOMETRIASRELACAOVO2POTENCIA"}},
      {"pPanelValoresMarcadores", {"pDBTextERGOMETRIASFCMARCADOR3", "pLabelPorcFCMarcador3"}},
  };
  for (const auto& [bloco, controles] : vazios)
    for (const QString& c : controles)
      if (!texto(bloco, c).isEmpty()) cheios << QString(bloco) + "/" + c + " \"" + texto(bloco, c) + "\"";
  EXPECT_TRUE(cheios.isEmpty()) << cheios.join(", ").toStdString();
  EXPECT_EQ(texto("pPanelResPrevXAval", "pDBTextERGOMETRIASFCMAXPREV"), "175");
  EXPECT_EQ(texto("pPanelResPrevXAval", "pLabelPulsoMaxPrev"), "14,6");
}

}  // namespace

namespace {

TEST_F(FrmCentralDeImpressaoTest, PaginaAlemDasVagasTerminaComoCancelamento) {
  Exame(1);
  const int registros = 5 * TPaginasImagem::MaximoPaginas + 1;
  dm.pDatabaseTolvex->ExecSQL(
      "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + QString::number(registros) +
      ") DO BEGIN INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, IMPRIME, VELOCIDADE) "
      "VALUES (1, :i, 0, 0, 25); i = i + 1; END END");
  Abre();
  Central();
  central->ModoImagem();
  central->SecoesDaImpressao.RegSelecionados1 = true;
  central->SelecaoRegistros.Recria(registros);
  for (int i = 1; i <= registros; ++i) central->SelecaoRegistros.Define(i, 1);
  respostas.Responde(IDOK);
  EXPECT_FALSE(central->Imprime("", false, true));
  EXPECT_GE(Rel().NumeroDePaginasImagem, TPaginasImagem::MaximoPaginas);
  EXPECT_TRUE(Rel().PaginasImagem.Ocupada(TPaginasImagem::MaximoPaginas - 1));
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
}

}  // namespace

namespace {

// Words of the given text, repeated, to exactly n characters (no trailing blank).
QString CentralTextoLongo(const QString& palavras, int n) {
  QString t;
  while (t.size() < n) t += palavras + ' ';
  t = t.left(n);
  if (t.endsWith(' ')) t[n - 1] = 'x';
  return t;
}

// The text of a PDF in one line; laid out, each printed row is one line of the text.
QString CentralTextoDoPdf(const QString& arquivo, bool emLinhas = false) {
  QProcess p;
  p.start("pdftotext", emLinhas ? QStringList{"-layout", arquivo, "-"} : QStringList{arquivo, "-"});
  p.waitForFinished(60000);
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  if (!emLinhas) return texto.simplified();
  QStringList linhas;
  for (const QString& linha : texto.split('\n')) linhas << linha.simplified();
  return linhas.join('\n');
}

// Prints the open exam from the print-selection dialog (which computes the results first) with the
// sections `secoes` gives ticked; the printed text, each printed row a line.
QString CentralImprimeDoDialogo(TpDataModuleTolvex& dm, TpFrmCentralDeImpressao& central,
                                const TBackendImpressaoPdf& pdf,
                                const std::function<QList<QCheckBox*>(TpFrmImpressao&)>& secoes) {
  TpFrmImpressao dialogo(dm, central);
  dialogo.ResultadosDisponiveis = true;
  QTimer::singleShot(0, [&] {
    for (QCheckBox* caixa : secoes(dialogo)) caixa->setChecked(true);
    dialogo.pBotaoImprimir->click();
  });
  const auto trabalhos = pdf.Arquivos().size();
  EXPECT_EQ(dialogo.ExecutaImprimir(), QDialog::Accepted);
  return pdf.Arquivos().size() == trabalhos + 1 ? CentralTextoDoPdf(pdf.Arquivos().back(), true) : QString();
}

}  // namespace

// Data texts at their column's full length print whole on paper: the ones beside a
// caption get the room to the next item or the margin and wrap below it; the page
// header's strip runs the name and the record's time on in a smaller font.
TEST_F(FrmCentralDeImpressaoTest, DadosLongosImpressosInteiros) {
  struct Campo {
    const char* tabela;
    const char* coluna;
    int tamanho;
  };
  const std::vector<Campo> campos = {{"PACIENTES", "NOME", 60},
                                     {"EXAMES", "SOLICITANTE", 256},
                                     {"EXAMES", "CONVENIO", 20},
                                     {"ERGOMETRIAS", "PROTOCOLO", 20},
                                     {"ERGOMETRIAS", "RESPOSTAPAS", 80},
                                     {"ERGOMETRIAS", "MEDICAMENTOS", 160},
                                     {"ERGOMETRIAS", "AVALIACAOINICIAL", 160}};
  Exame(12);
  RegistroEcg(1, 0, 1, 13);
  Executa("UPDATE REGISTROS SET DATAHORA = ? WHERE NUMEROREGISTRO = 1",
          {QDateTime(QDate(2026, 12, 15), QTime(23, 41, 7))});
  QMap<QString, QString> valores;
  for (const Campo& c : campos) {
    const QString valor = CentralTextoLongo(
        QString::fromUtf8("José da Conceição Wanderley Mendonça %1").arg(c.coluna), c.tamanho);
    ASSERT_EQ(valor.size(), c.tamanho);
    valores[c.coluna] = valor;
    Executa(QString("UPDATE %1 SET %2 = ?").arg(c.tabela, c.coluna), {valor});
  }
  Abre();
  Central();
  TSecoesDaImpressao& s = central->SecoesDaImpressao;
  s.Dados = s.Anamnese = s.ComportamentoPressao = s.RegAtual = true;
  EXPECT_TRUE(central->Imprime("Exame", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString impresso = CentralTextoDoPdf(pdf->Arquivos()[0]);
  for (const Campo& c : campos) EXPECT_TRUE(impresso.contains(valores[c.coluna])) << c.coluna;
  // The record's header strip: the whole name before "Pront.:", the whole time.
  EXPECT_TRUE(impresso.contains("Nome: " + valores["NOME"] + " Pront.:")) << impresso.toStdString();
  EXPECT_TRUE(impresso.contains("15/12/2026 23:41:07")) << impresso.toStdString();
}

// A long patient name prints whole and ends before the "Pront.:" caption beside it,
// in the portrait and the landscape data strip; a short one keeps the design places.
TEST_F(FrmCentralDeImpressaoTest, NomeLongoNaoInvadeOProntuario) {
  Exame(12);
  Abre();
  Central();
  const QString nomeLongo = QString("Maria Aparecida dos Santos Oliveira Cavalcanti de Albuquerque").left(60);
  ASSERT_EQ(nomeLongo.size(), 60);
  for (const char* nome : {"pPanelDadosBasicos", "pPanelDadosBasicosPaisagem"}) {
    TBloco* b = Rel().Bloco(nome);
    ASSERT_TRUE(b) << nome;
    Rel().AlturaPainel(b);
    const TRotuloBloco* prontuario = nullptr;
    for (const auto& c : b->Controles)
      if (const auto* r = dynamic_cast<const TRotuloBloco*>(c.get()); r && r->Caption == "Pront.:") prontuario = r;
    ASSERT_TRUE(prontuario) << nome;
    for (const QString& paciente : {nomeLongo, QString("Ana Lima")}) {
      dm.pTablePacientes.Edit();
      dm.pTablePacientes.FieldByName("NOME").SetAsString(paciente);
      TCanvasGravador canvas(QSize(b->Width, b->Height), true, 300);
      b->Pinta(canvas, 0, 0);
      dm.pTablePacientes.Cancel();
      const TChamadaCanvas* texto = nullptr;
      const TChamadaCanvas* pront = nullptr;
      for (const TChamadaCanvas& c : canvas.Chamadas) {
        if (c.Nome != "TextOut") continue;
        if (c.Texto == paciente) texto = &c;
        if (c.Texto == "Pront.:") pront = &c;
      }
      ASSERT_TRUE(texto && pront) << nome << " " << paciente.toStdString();
      canvas.Font = texto->Font;
      EXPECT_LT(texto->Args[0] + canvas.TextWidth(paciente), pront->Args[0]) << nome;
      if (paciente.size() < 10) {
        EXPECT_EQ(pront->Args[0], prontuario->Left) << nome;
      }
    }
  }
}

namespace {

// A report text: words, then an unbroken run of 'Z' (no 'Z' in the words).
QByteArray CentralLaudo(int palavras, int corrida) {
  const QByteArray frase = "Paciente em repouso com ritmo sinusal e resposta adequada ao esfor\\'e7o. ";
  QByteArray texto;
  while (texto.size() < palavras) texto += frase;
  return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 " + texto.left(palavras) + "\\par " +
         QByteArray(corrida, 'Z') + "\\par}";
}

}  // namespace

// A report text with a long unbroken run prints whole, a word longer than a line broken
// at the line's end; every job ends within a page bound, in both modes, and the next
// job prints its own exam's text from its start.
TEST_F(FrmCentralDeImpressaoTest, LaudoComCorridaSemEspacosTermina) {
  struct Caso {
    const char* nome;
    int palavras, corrida;
  };
  // About 6000 characters of 10-point text fill a page's report box.
  const Caso casos[] = {{"uma página de corrida", 6000, 6000},
                        {"página e meia", 6000, 9000},
                        {"três páginas", 6000, 18000},
                        {"corrida na quebra de página", 5600, 1200},
                        {"laudo vazio", 0, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    const QByteArray laudo = c.palavras + c.corrida > 0 ? CentralLaudo(c.palavras, c.corrida) : QByteArray();
    Exame(12, {{"LAUDO", laudo}});
    Abre();
    Central();
    const int limite = 3 + (c.palavras + c.corrida) / 2000;
    central->SecoesDaImpressao.Laudo = true;
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Laudo", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    EXPECT_LE(CentralCampo(CentralPdfinfo(pdf->Arquivos().back()), "Pages").toInt(), limite);
    const QString impresso = CentralTextoDoPdf(pdf->Arquivos().back());
    EXPECT_EQ(impresso.count('Z'), c.corrida);
    EXPECT_EQ(impresso.count(QString::fromUtf8("esforço")), laudo.count("esfor\\'e7o"));

    central->LimpaSelecao();
    central->ModoImagem();
    central->SecoesDaImpressao.Laudo = true;
    EXPECT_TRUE(central->Imprime("", false, true));
    EXPECT_LE(Rel().NumeroDePaginasImagem, limite);
    central->ModoImpressora();
  }
}

// A job cancelled in the middle of a report text leaves nothing behind: the next job,
// of another text, starts from its own first character.
TEST_F(FrmCentralDeImpressaoTest, TrabalhoSeguinteImprimeOSeuProprioLaudo) {
  for (const bool imagem : {false, true}) {
    SCOPED_TRACE(imagem ? "imagem" : "impressora");
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"LAUDO", CentralLaudo(30000, 0)}});
    Abre();
    Central();
    if (imagem) central->ModoImagem();
    central->SecoesDaImpressao.Laudo = true;
    // Cancelled once the first page of text is out (the text's progress runs past the
    // 10 its section starts at).
    QObject::connect(central->pProgressBar, &QProgressBar::valueChanged, central.get(), [&](int v) {
      if (v > 10 && v < 100) central->pBotaoCancelar->click();
    });
    EXPECT_TRUE(central->Imprime("Primeiro", false, true));
    EXPECT_TRUE(central->Cancelado);
    if (imagem) {
      EXPECT_EQ(Rel().NumeroDePaginasImagem, 2);
    }
    QObject::disconnect(central->pProgressBar, nullptr, central.get(), nullptr);

    dm.pTableErgometrias.Edit();
    dm.pTableErgometrias.FieldByName("LAUDO").SetAsBytes(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 Segundo laudo, curto.\\par}");
    dm.pTableErgometrias.Post();
    const qsizetype trabalhos = pdf->Arquivos().size();
    central->LimpaSelecao();
    if (imagem) central->ModoImagem();
    central->SecoesDaImpressao.Laudo = true;
    EXPECT_TRUE(central->Imprime("Segundo", false, true));
    EXPECT_FALSE(central->Cancelado);
    if (imagem) {
      EXPECT_EQ(Rel().NumeroDePaginasImagem, 1);
    } else {
      ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
      const QString impresso = CentralTextoDoPdf(pdf->Arquivos().back());
      EXPECT_TRUE(impresso.contains("Segundo laudo, curto.")) << impresso.toStdString();
      EXPECT_FALSE(impresso.contains("repouso")) << impresso.toStdString();
    }
    central->ModoImpressora();
  }
}

// For several fonts and sizes each line of the report editor is a line of the printed
// page (read back from the PDF): the editor lays the text out as the printer does.
TEST_F(FrmCentralDeImpressaoTest, LinhasDoEditorSaoAsDaPagina) {
  const QStringList palavras = {"Paciente", "submetido",  "a",           "teste",      "ergométrico",
                                "em",       "esteira,",   "protocolo",   "de",         "Bruce,",
                                "atingiu",  "92%",        "da",          "frequência", "cardíaca",
                                "máxima",   "prevista,",  "sem",         "sintomas;",  "ECG",
                                "basal",    "com",        "ritmo",       "sinusal",    "e",
                                "resposta", "pressórica", "fisiológica", "ao",         "esforço."};
  QByteArray texto;
  for (int p = 0; p < 5; ++p) {
    QStringList paragrafo;
    for (int i = 0; i < 90 + 17 * p; ++i) paragrafo << palavras[(i * 7 + p * 3) % palavras.size()];
    for (const QChar c : paragrafo.join(' '))
      texto += c.unicode() < 0x80 ? QByteArray(1, static_cast<char>(c.unicode()))
                                  : "\\'" + QByteArray::number(c.unicode(), 16);
    texto += "\\par ";
  }
  struct Caso {
    const char* fonte;
    int meiosPontos;
  };
  for (const Caso& c : {Caso{"Arial", 20}, Caso{"Times New Roman", 24}, Caso{"Courier New", 18},
                        Caso{"Arial", 28}, Caso{"Verdana", 16}}) {
    SCOPED_TRACE(std::string(c.fonte) + " " + std::to_string(c.meiosPontos / 2));
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"LAUDO", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil " + QByteArray(c.fonte) + ";}}\\f0\\fs" +
                             QByteArray::number(c.meiosPontos) + " " + texto + "}"}});
    Abre();
    QStringList editor;
    {
      TpFrmLaudo laudo;
      const QTextDocument* d = laudo.pDBRichEditLaudo->document();
      d->documentLayout()->documentSize();
      for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
          const QTextLine l = b.layout()->lineAt(i);
          editor << b.text().mid(l.textStart(), l.textLength()).simplified();
        }
    }
    editor.removeAll(QString());
    ASSERT_GE(editor.size(), 40);
    Central();
    central->SecoesDaImpressao.Laudo = true;
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Laudo", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    QProcess p;
    p.start("pdftotext", {pdf->Arquivos().back(), "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList pagina;
    // Ligatures (fi, fl) read back as their letters.
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
      pagina << linha.normalized(QString::NormalizationForm_KC).simplified();
    qsizetype k = 0;
    for (const QString& linha : editor) {
      while (k < pagina.size() && pagina[k] != linha) ++k;
      ASSERT_LT(k, pagina.size()) << "not a printed line: " << linha.toStdString();
      ++k;
    }
  }
}

// A job with no section, or with the graph markers alone, sends no page to the printer.
TEST_F(FrmCentralDeImpressaoTest, TrabalhoSemSecaoNaoImprimePagina) {
  Exame(12);
  Abre();
  Central();
  for (const bool marcadores : {false, true}) {
    SCOPED_TRACE(marcadores ? "marcadores" : "nenhuma");
    central->LimpaSelecao();
    central->SecoesDaImpressao.MarcadoresNosGraficos = marcadores;
    EXPECT_TRUE(central->Imprime("Nada", false, true));
    EXPECT_TRUE(pdf->Arquivos().isEmpty());
  }
}

// An exam without a gas analyzer printed with every report section: nothing on paper is derived
// from a VO2max that was not measured (no conditioning class, sentence or table).
TEST_F(FrmCentralDeImpressaoTest, ExameSemAnalisadorDeGasesNaoImprimeCondicionamento) {
  for (const QVariant& vo2 : {QVariant(0.0), QVariant()}) {
    SCOPED_TRACE(vo2.isNull() ? "nulo" : "zero");
    for (const char* t : {"REGISTROSPRESSAO", "ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"ERGOMETRO", "Esteira"}, {"IDADE", 45}, {"PESO", 80.0}, {"VO2RELMAXAVAL", vo2}, {"FCMAXAVAL", 150},
               {"FCMAXPREV", 175}, {"VO2MAXRELPREV", 32.0}, {"PSMAX", 170}, {"PSPREESF", 120},
               {"LAUDO", QByteArray("{\\rtf1\\ansi Teste de esforço normal.\\par}")}});
    for (int i = 1; i <= 3; ++i) Pressao(i);
    Abre();
    Central();
    TSecoesDaImpressao& s = central->SecoesDaImpressao;
    s.Dados = s.Anamnese = s.ResumoResultados = s.ResPrevAval = s.ComportamentoPressao = s.Calculos =
        s.ValoresMarcadores = s.Calorimetria = s.Laudo = s.TabelaPressao = s.Graficos = s.ProgramaCondFisico = true;
    const auto trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Exame", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    const QString impresso = CentralTextoDoPdf(pdf->Arquivos().back());
    EXPECT_TRUE(impresso.contains("Tabela de Registros de Pressão"));
    for (const char* derivado : {"Programa de Condicionamento", "Programa de caminhada", "ml / kg / min", "Etapa"})
      EXPECT_FALSE(impresso.contains(QString::fromUtf8(derivado))) << derivado;
    // A job holding only the programme sends no page.
    central->LimpaSelecao();
    central->SecoesDaImpressao.ProgramaCondFisico = true;
    EXPECT_TRUE(central->Imprime("Nada", false, true));
    EXPECT_EQ(pdf->Arquivos().size(), trabalhos + 1);
  }
}

// An exam whose pressures were not all taken (0, as a new exam stores them, or never stored) printed from
// the dialog (which computes the results first): a pressure not taken and each variation that needs it
// print empty, the pressures taken and the variation of a pair taken print as numbers.
TEST_F(FrmCentralDeImpressaoTest, PressaoNaoMedidaImpressaVazia) {
  const QVariant nulo;
  const struct {
    QVariant psMax, psPre, pdMax, pdPre;
    QString pas, pad;
  } casos[] = {
      {170, 120, 85, 80, "PAS máx.: 170 mmHg PAS pré-esf.: 120 mmHg Variação da PAS: 5,0 mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: 80 mmHg Variação da PAD: 0,5 mmHg/MET"},
      {170, 0, 85, 0, "PAS máx.: 170 mmHg PAS pré-esf.: mmHg Variação da PAS: mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: mmHg Variação da PAD: mmHg/MET"},
      {170, 120, 85, 0, "PAS máx.: 170 mmHg PAS pré-esf.: 120 mmHg Variação da PAS: 5,0 mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: mmHg Variação da PAD: mmHg/MET"},
      {170, 120, 85, nulo, "PAS máx.: 170 mmHg PAS pré-esf.: 120 mmHg Variação da PAS: 5,0 mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: mmHg Variação da PAD: mmHg/MET"},
      {170, 120, 0, 80, "PAS máx.: 170 mmHg PAS pré-esf.: 120 mmHg Variação da PAS: 5,0 mmHg/MET",
       "PAD máx.: mmHg PAD pré-esf.: 80 mmHg Variação da PAD: mmHg/MET"},
      {170, 120, nulo, 80, "PAS máx.: 170 mmHg PAS pré-esf.: 120 mmHg Variação da PAS: 5,0 mmHg/MET",
       "PAD máx.: mmHg PAD pré-esf.: 80 mmHg Variação da PAD: mmHg/MET"},
      {170, 0, 85, 80, "PAS máx.: 170 mmHg PAS pré-esf.: mmHg Variação da PAS: mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: 80 mmHg Variação da PAD: 0,5 mmHg/MET"},
      {170, nulo, 85, 80, "PAS máx.: 170 mmHg PAS pré-esf.: mmHg Variação da PAS: mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: 80 mmHg Variação da PAD: 0,5 mmHg/MET"},
      {0, 120, 85, 80, "PAS máx.: mmHg PAS pré-esf.: 120 mmHg Variação da PAS: mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: 80 mmHg Variação da PAD: 0,5 mmHg/MET"},
      {nulo, 120, 85, 80, "PAS máx.: mmHg PAS pré-esf.: 120 mmHg Variação da PAS: mmHg/MET",
       "PAD máx.: 85 mmHg PAD pré-esf.: 80 mmHg Variação da PAD: 0,5 mmHg/MET"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE((c.pas + " / " + c.pad).toStdString());
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"ERGOMETRO", "Esteira"}, {"IDADE", 45}, {"PESO", 80.0}, {"VO2RELMAXAVAL", 35.0},
               {"PSMAX", c.psMax}, {"PDMAX", c.pdMax}, {"PSPREESF", c.psPre}, {"PDPREESF", c.pdPre}});
    Abre();
    Central();
    const QString impresso = CentralImprimeDoDialogo(dm, *central, *pdf, [](TpFrmImpressao& d) {
      return QList<QCheckBox*>{d.pCheckBoxComportamentoPressao};
    });
    EXPECT_TRUE(impresso.contains(c.pas)) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains(c.pad)) << impresso.toStdString();
  }
}

// Each input of the derived results in turn not measured (0, or never stored), printed from the dialog:
// every result that uses it prints empty beside its label, the others print computed.
TEST_F(FrmCentralDeImpressaoTest, ResultadoVazioSemCadaEntradaImpresso) {
  for (const CasoNaoMedido& caso : CasosNaoMedidos()) {
    SCOPED_TRACE(caso.Descricao().toStdString());
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, caso.Colunas());
    Abre();
    Central();
    const QString impresso = CentralImprimeDoDialogo(dm, *central, *pdf, [](TpFrmImpressao& d) {
      return QList<QCheckBox*>{d.pCheckBoxResumoResultados, d.pCheckBoxComportamentoPressao,
                               d.pCheckBoxCalculos};
    });
    const QString lidos = ResultadosEmLinhas(
        [&](const ResultadoDerivado& r) {
          const QRegularExpressionMatch achado =
              QRegularExpression(QRegularExpression::escape(r.rotulo) + " (\\S*) ?" +
                                 QRegularExpression::escape(r.unidade))
                  .match(impresso);
          return achado.hasMatch() ? achado.captured(1) : QString("(not printed)");
        },
        true);
    EXPECT_EQ(
        lidos.toStdString(),
        ResultadosEmLinhas([&](const ResultadoDerivado& r) { return caso.Texto(r); }, true).toStdString())
        << impresso.toStdString();
  }
}

// The row editor's table: each input of a row emptied in turn (or, as the control, typed), the
// field left, OK and the exam saved. Every value computed from an emptied input shows empty, is stored
// empty and prints empty on the tables; from a typed one it is shown, stored and printed as computed
// by hand.
TEST_F(FrmCentralDeImpressaoTest, LinhaEditadaVaziaSemCadaEntradaImpressa) {
  // A column of a detail row and its text; NIVELPTJ stands for the record's stored ST value of its
  // rhythm lead (channel 1), as the record's print reads it.
  struct Celula {
    QString tabela, coluna, texto;
  };
  // The exam's rows (weight 60 kg) as they print, in the order of their tables' columns.
  const QList<QList<Celula>> tabelas = {
      {{"REGISTROS", "ESTAGIONOME", "Pico"}, {"REGISTROS", "TEMPO", "02:00"}, {"REGISTROS", "FC", "100"},
       {"REGISTROS", "NIVELPTJRITMO", "0,15"}},
      {{"REGISTROSPRESSAO", "ESTAGIONOME", "Pico"}, {"REGISTROSPRESSAO", "TEMPO", "02:00"},
       {"REGISTROSPRESSAO", "PAS", "120"}, {"REGISTROSPRESSAO", "PAD", "80"},
       {"REGISTROSPRESSAO", "FC", "100"}, {"REGISTROSPRESSAO", "DP", "12000"}},
      {{"AMOSTRASGAS", "ESTAGIO", "Pico"}, {"AMOSTRASGAS", "TEMPOMINUTOS", "02:00"}, {"AMOSTRASGAS", "FC", "100"},
       {"AMOSTRASGAS", "VE", "30,0"}, {"AMOSTRASGAS", "VO2", "1,50"}, {"AMOSTRASGAS", "VCO2", "1,20"},
       {"AMOSTRASGAS", "VO2REL", "25,00"}, {"AMOSTRASGAS", "VCO2REL", "20,00"}, {"AMOSTRASGAS", "SPO2", "97"},
       {"AMOSTRASGAS", "QR", "0,80"}, {"AMOSTRASGAS", "VEVO2", "20,0"}, {"AMOSTRASGAS", "VEVCO2", "25,0"},
       {"AMOSTRASGAS", "VO2HR", "15,0"}, {"AMOSTRASGAS", "FEO2", "15,60"}, {"AMOSTRASGAS", "FECO2", "4,03"}},
      {{"AMOSTRASGAS", "ESTAGIO", "Pico"}, {"AMOSTRASGAS", "TEMPOMINUTOS", "02:00"}, {"AMOSTRASGAS", "FC", "100"},
       {"AMOSTRASGAS", "BORG", "13"}, {"AMOSTRASGAS", "POTENCIA", "150,0"}, {"AMOSTRASGAS", "POTENCIAREL", "2,50"},
       {"AMOSTRASGAS", "CALCHO", "2,5"}, {"AMOSTRASGAS", "CALFAT", "1,5"}, {"AMOSTRASGAS", "CALTOT", "4,0"}},
  };
  // An input of the editor's page tipo, the text typed, how it prints, and what is computed from it
  // (with the text it prints typed).
  struct Caso {
    int tipo;
    QString coluna, digitado, impresso;
    QList<Celula> derivados;
  };
  const QList<Caso> casos = {
      {30, "VO2", "1,8", "1,80",
       {{"AMOSTRASGAS", "VO2HR", "18,0"}, {"AMOSTRASGAS", "VEVO2", "16,7"}, {"AMOSTRASGAS", "QR", "0,67"},
        {"AMOSTRASGAS", "FEO2", "14,60"}, {"AMOSTRASGAS", "VO2REL", "30,00"}}},
      {30, "VCO2", "1,5", "1,50",
       {{"AMOSTRASGAS", "QR", "1,00"}, {"AMOSTRASGAS", "VEVCO2", "20,0"}, {"AMOSTRASGAS", "FECO2", "5,03"},
        {"AMOSTRASGAS", "VCO2REL", "25,00"}}},
      {30, "VO2REL", "30", "30,00",
       {{"AMOSTRASGAS", "VO2", "1,80"}, {"AMOSTRASGAS", "VO2HR", "18,0"}, {"AMOSTRASGAS", "VEVO2", "16,7"},
        {"AMOSTRASGAS", "QR", "0,67"}, {"AMOSTRASGAS", "FEO2", "14,60"}}},
      {30, "VCO2REL", "25", "25,00",
       {{"AMOSTRASGAS", "VCO2", "1,50"}, {"AMOSTRASGAS", "QR", "1,00"}, {"AMOSTRASGAS", "VEVCO2", "20,0"},
        {"AMOSTRASGAS", "FECO2", "5,03"}}},
      {30, "VE", "40", "40,0",
       {{"AMOSTRASGAS", "VEVO2", "26,7"}, {"AMOSTRASGAS", "VEVCO2", "33,3"}, {"AMOSTRASGAS", "FEO2", "16,85"},
        {"AMOSTRASGAS", "FECO2", "3,03"}}},
      {30, "FC", "120", "120", {{"AMOSTRASGAS", "VO2HR", "12,5"}}},
      {40, "POTENCIA", "180", "180,0", {{"AMOSTRASGAS", "POTENCIAREL", "3,00"}}},
      {40, "POTENCIAREL", "3", "3,00", {{"AMOSTRASGAS", "POTENCIA", "180,0"}}},
      {40, "CALCHO", "3", "3,0", {{"AMOSTRASGAS", "CALTOT", "4,5"}}},
      {40, "CALFAT", "2", "2,0", {{"AMOSTRASGAS", "CALTOT", "4,5"}}},
      {20, "PAS", "150", "150", {{"REGISTROSPRESSAO", "DP", "15000"}}},
      {20, "FC", "110", "110", {{"REGISTROSPRESSAO", "DP", "13200"}}},
      {10, "NIVELPTJRITMO", "-0,2", "-0,20", {{"REGISTROS", "NIVELPTJ", "-0,20"}}},
      // The pressure entry of the record's moment takes its rate; its double product is kept unless the
      // rate it came from is gone.
      {10, "FC", "110", "110", {{"REGISTROSPRESSAO", "FC", "110"}, {"REGISTROSPRESSAO", "DP", "12000"}}},
  };
  const QHash<int, QString> tabelaDoTipo = {
      {10, "REGISTROS"}, {20, "REGISTROSPRESSAO"}, {30, "AMOSTRASGAS"}, {40, "AMOSTRASGAS"}};
  const QHash<QString, TClientDataSet*> dataSets = {{"REGISTROS", &dm.pTableRegistros},
                                                    {"REGISTROSPRESSAO", &dm.pTableRegistrosPressao},
                                                    {"AMOSTRASGAS", &dm.pTableAmostrasGas}};
  // The stored text of a column, "(null)" for NULL (NaN in the record's blob).
  const auto gravado = [&](const Celula& c) -> QString {
    TClientDataSet& ds = *dataSets[c.tabela];
    if (c.coluna == "NIVELPTJ") {
      const float valor = MontaMedida(2, ds.FieldByName("NIVELPTJ").AsBytes(), 0, 12, 0).Valores[1];
      return std::isnan(valor) ? "(null)" : FormataMedida(valor);
    }
    const TField& campo = ds.FieldByName(c.coluna);
    return campo.IsNull() ? "(null)" : campo.DisplayText();
  };
  for (const Caso& caso : casos)
    for (const bool esvaziado : {true, false}) {
      const QString tabela = tabelaDoTipo[caso.tipo];
      SCOPED_TRACE((tabela + "." + caso.coluna + (esvaziado ? " emptied" : " typed")).toStdString());
      for (const char* t : {"REGISTROS", "REGISTROSPRESSAO", "AMOSTRASGAS", "ERGOMETRIAS", "EXAMES", "PACIENTES"})
        Executa(QString("DELETE FROM ") + t);
      Exame(12, {{"PESO", 60.0}});
      QByteArray nivelPTJ(52, '\0');
      const float stj = 0.15f;
      std::memcpy(nivelPTJ.data() + 4, &stj, 4);
      Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"TIPOREGISTRO", 0}, {"FASE", 1},
                           {"SEGUNDOSTOTAL", 120}, {"ESTAGIONOME", "Pico"}, {"TEMPO", QTime(0, 2, 0)}, {"FC", 100},
                           {"CANALRITMO", 1}, {"NIVELPTJ", nivelPTJ}, {"NIVELPTJRITMO", 0.15}});
      Insere("REGISTROSPRESSAO", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"FASE", 1}, {"SEGUNDOSTOTAL", 120},
                                  {"ESTAGIONOME", "Pico"}, {"TEMPO", QTime(0, 2, 0)}, {"PAS", 120}, {"PAD", 80},
                                  {"FC", 100}, {"DP", 12000}});
      Insere("AMOSTRASGAS", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", 1}, {"ESTAGIO", "Pico"},
                             {"TEMPOMINUTOS", QTime(0, 2, 0)}, {"FC", 100}, {"VE", 30}, {"VO2", 1.5}, {"VCO2", 1.2},
                             {"VO2REL", 25}, {"VCO2REL", 20}, {"SPO2", 97}, {"QR", 0.8}, {"VEVO2", 20},
                             {"VEVCO2", 25}, {"VO2HR", 15}, {"FEO2", 15.6}, {"FECO2", 4.03}, {"BORG", 13},
                             {"POTENCIA", 150}, {"POTENCIAREL", 2.5}, {"CALCHO", 2.5}, {"CALFAT", 1.5},
                             {"CALTOT", 4.0}});
      Abre();
      {
        TpFrmEdicaoTabela editor(dm);
        editor.TipoEdicao = caso.tipo;
        editor.show();
        QApplication::setActiveWindow(&editor);
        const int pagina = caso.tipo / 10 - 1;
        TDBEdit* edit = editor.Edit(pagina, caso.coluna);
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!esvaziado) QTest::keyClicks(edit, caso.digitado);
        editor.Edit(pagina, caso.tipo >= 30 ? "ESTAGIO" : "ESTAGIONOME")->setFocus();
        // On screen: what the editor's page shows of it.
        for (const Celula& d : caso.derivados)
          if (const TDBEdit* mostrado = d.tabela == tabela ? editor.Edit(pagina, d.coluna) : nullptr) {
            EXPECT_EQ(mostrado->text().toStdString(), (esvaziado ? QString() : d.texto).toStdString())
                << d.coluna.toStdString();
          }
        editor.pBotaoOK->click();
      }
      for (TClientDataSet* ds : dataSets) ds->ApplyUpdates(0);
      Abre();

      // Stored.
      QStringList esperados, lidos;
      QHash<QString, QString> impressos;  // "TABELA.COLUNA" -> printed text, where it differs from the rows'
      impressos[tabela + "." + caso.coluna] = esvaziado ? QString() : caso.impresso;
      esperados << tabela + "." + caso.coluna + ": " + (esvaziado ? "(null)" : caso.impresso);
      lidos << tabela + "." + caso.coluna + ": " + gravado({tabela, caso.coluna, {}});
      for (const Celula& d : caso.derivados) {
        impressos[d.tabela + "." + d.coluna] = esvaziado ? QString() : d.texto;
        esperados << d.tabela + "." + d.coluna + ": " + (esvaziado ? "(null)" : d.texto);
        lidos << d.tabela + "." + d.coluna + ": " + gravado(d);
      }
      EXPECT_EQ(lidos.join('\n').toStdString(), esperados.join('\n').toStdString());

      // Printed: each table's row, an empty cell leaving nothing between its neighbours.
      Central();
      TSecoesDaImpressao& s = central->SecoesDaImpressao;
      s.TabelaRegistros = s.TabelaPressao = s.TabelaDadosMetabolicos = true;
      const auto trabalhos = pdf->Arquivos().size();
      ASSERT_TRUE(central->Imprime("Tabelas", false, true));
      ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
      const QStringList linhas = CentralTextoDoPdf(pdf->Arquivos().back(), true).split('\n');
      for (const QList<Celula>& colunas : tabelas) {
        QStringList celulas;
        for (const Celula& c : colunas) celulas << impressos.value(c.tabela + "." + c.coluna, c.texto);
        celulas.removeAll(QString());
        const QString linha = celulas.join(' ');
        EXPECT_TRUE(linhas.contains(linha)) << linha.toStdString() << "\n" << linhas.join('\n').toStdString();
      }
    }
}

// The maximum's marker holds no double product (no pressure was taken at its row): a value of that
// marker typed in the results window copies the marker into the maximum, and "DP máx." shows, stores
// and prints empty, not 0.
TEST_F(FrmCentralDeImpressaoTest, DuploProdutoNaoMedidoNoMaximoFicaVazio) {
  config.MarcadorMaximo = 2;
  config.MarcadorLA = 0;
  Exame(12, {{"PESO", 70.0},
             {"POSICAOMARCADOR3", 5},
             {"FCMARCADOR3", 160},
             {"VO2RELMARCADOR3", 30.0},
             {"FCMAXAVAL", 160},
             {"VO2RELMAXAVAL", 30.0}});
  Abre();
  {
    TpFrmCalculos janela(dm);
    janela.show();
    QApplication::setActiveWindow(&janela);
    TDBEdit* fc = janela.Edit("FCMARCADOR3");
    for (int i = 0; i < janela.pPageControl->count(); ++i)
      if (janela.pPageControl->widget(i)->isAncestorOf(fc)) janela.pPageControl->setCurrentIndex(i);
    fc->setFocus();
    fc->selectAll();
    QTest::keyClicks(fc, "170");
    janela.pBotaoOK->setFocus();
    EXPECT_EQ(dm.pTableErgometrias.FieldByName("FCMAXAVAL").AsInteger(), 170);
    EXPECT_EQ(janela.Edit("DPMAXAVAL")->text(), "");
    janela.pBotaoOK->click();
  }
  dm.pTableErgometrias.ApplyUpdates(0);
  Abre();
  EXPECT_TRUE(dm.pTableErgometrias.FieldByName("DPMAXAVAL").IsNull());
  Central();
  const QString impresso = CentralImprimeDoDialogo(dm, *central, *pdf, [](TpFrmImpressao& d) {
    return QList<QCheckBox*>{d.pCheckBoxComportamentoPressao};
  });
  EXPECT_TRUE(impresso.contains("DP máx.: mmHg.bpm")) << impresso.toStdString();
}

// A marker's time prints with the unit that fits it: its hours first past an hour.
TEST_F(FrmCentralDeImpressaoTest, UnidadeDoTempoDoMarcadorImpressa) {
  Exame(12, {{"POSICAOMARCADOR1", 3}, {"POSICAOMARCADOR2", 4}, {"POSICAOMARCADOR3", 5},
             {"TEMPOMARCADOR1", QTime(0, 59, 59)}, {"TEMPOMARCADOR2", QTime(1, 5, 30)},
             {"TEMPOMARCADOR3", QTime(10, 0, 0)}});
  Abre();
  Central();
  central->SecoesDaImpressao.ValoresMarcadores = true;
  EXPECT_TRUE(central->Imprime("Marcadores", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString impresso = CentralTextoDoPdf(pdf->Arquivos()[0], true);
  for (const char* linha : {"Tempo: 59:59 (mm:ss)", "Tempo: 1:05:30 (h:mm:ss)", "Tempo: 10:00:00 (h:mm:ss)"})
    EXPECT_TRUE(impresso.contains(linha)) << linha << "\n" << impresso.toStdString();
}

// Each line typed in a memo of the anamnesis prints as a line of its own, whatever
// ends it (CR LF, LF, CR), on paper and as painted on a page image.
TEST_F(FrmCentralDeImpressaoTest, LinhasDigitadasNasMemoriasImpressasComoLinhas) {
  struct Memo {
    const char* coluna;
    const char* fim;
    QStringList linhas;
  };
  const std::vector<Memo> memos = {
      {"MEDICAMENTOS", "\r\n", {"Atenolol 50 mg", "Losartana 50 mg", "AAS 100 mg"}},
      {"AVALIACAOINICIAL", "\n", {"Dor precordial aos esforcos", "Dispneia classe II"}},
      {"FATORESFAMILIARES", "\r", {"Pai infartado aos 50", "Mae diabetica"}}};
  Exame(12);
  for (const Memo& m : memos)
    Executa(QString("UPDATE ERGOMETRIAS SET %1 = ?").arg(m.coluna), {m.linhas.join(m.fim) + m.fim});
  Abre();
  Central();
  central->SecoesDaImpressao.Anamnese = true;
  EXPECT_TRUE(central->Imprime("Anamnese", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  QProcess p;
  p.start("pdftotext", {pdf->Arquivos()[0], "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  QStringList pagina;
  for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) pagina << linha.simplified();
  for (const Memo& m : memos)
    for (const QString& linha : m.linhas) EXPECT_TRUE(pagina.contains(linha)) << linha.toStdString();

  TBloco* b = Rel().Bloco("pPanelAnamnese");
  ASSERT_TRUE(b);
  TCanvasGravador canvas(QSize(b->Width, 3 * b->Height), true, 300);
  b->Pinta(canvas, 0, 0);
  for (const Memo& m : memos) {
    std::vector<int> alturas;
    for (const QString& linha : m.linhas)
      for (const TChamadaCanvas& c : canvas.Chamadas)
        if (c.Nome == "TextOut" && c.Texto == linha) alturas.push_back(c.Args[1]);
    ASSERT_EQ(alturas.size(), m.linhas.size()) << m.coluna;
    for (std::size_t i = 1; i < alturas.size(); ++i) EXPECT_GT(alturas[i], alturas[i - 1]) << m.coluna;
  }
}

namespace {

// Bands of rows holding dark ink on a page: first and last row of each.
std::vector<std::pair<int, int>> CentralFaixasDeTinta(const QImage& imagem) {
  const QImage pagina = imagem.convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::pair<int, int>> faixas;
  for (int y = 0; y < pagina.height(); ++y) {
    const uchar* linha = pagina.constScanLine(y);
    if (std::none_of(linha, linha + pagina.width(), [](uchar g) { return g < 128; })) continue;
    if (!faixas.empty() && faixas.back().second == y - 1)
      faixas.back().second = y;
    else
      faixas.emplace_back(y, y);
  }
  return faixas;
}

}  // namespace

// Memos typed as lists of short lines print every line, in order, however many there
// are: a block taller than a page goes on over the next pages under its title, nothing
// is painted below the page body, and the page images carry the paper's lines.
TEST_F(FrmCentralDeImpressaoTest, MemoriasEmListaImpressasInteiras) {
  const struct {
    const char* coluna;
    char letra;
  } memos[] = {{"AVALIACAOINICIAL", 'A'}, {"MEDICAMENTOS", 'M'}, {"FATORESFAMILIARES", 'F'}};
  for (const int n : {10, 13, 14, 40}) {
    SCOPED_TRACE(n);
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12);
    // n lines filling the memo's 160 characters: a letter, the line's number, letters.
    const int largura = (160 - (n - 1)) / n;
    QStringList esperadas;
    for (const auto& m : memos) {
      QStringList linhas;
      for (int i = 1; i <= n; ++i)
        linhas << (QString("%1%2 abcdefghijklmn").arg(m.letra).arg(i, 2, 10, QChar('0'))).left(largura);
      Executa(QString("UPDATE ERGOMETRIAS SET %1 = ?").arg(m.coluna), {linhas.join('\n')});
      esperadas << linhas;
    }
    Abre();
    Central();
    central->SecoesDaImpressao.Dados = central->SecoesDaImpressao.Anamnese = true;
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Anamnese", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    const QString arquivo = pdf->Arquivos().back();
    const int limite = Rel().LimiteInferior;

    QProcess p;
    p.start("pdftotext", {arquivo, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    QStringList impressas;  // the memo lines, in the order printed
    for (const QString& pagina : paginas) {
      bool titulo = false;
      for (const QString& texto : pagina.split('\n')) {
        const QString linha = texto.simplified();
        titulo = titulo || linha == "Anamnese";
        if (!esperadas.contains(linha)) continue;
        impressas << linha;
        EXPECT_TRUE(titulo) << "below no title: " << linha.toStdString();
      }
    }
    EXPECT_EQ(impressas.join(" | ").toStdString(), esperadas.join(" | ").toStdString());

    p.start("pdftoppm", {"-r", "300", "-gray", arquivo, pasta + QString("/memo%1").arg(n)});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList figuras =
        QDir(pasta).entryList({QString("memo%1-*.pgm").arg(n)}, QDir::Files, QDir::Name);
    ASSERT_EQ(figuras.size(), CentralCampo(CentralPdfinfo(arquivo), "Pages").toInt());

    central->LimpaSelecao();
    central->ModoImagem();
    central->SecoesDaImpressao.Dados = central->SecoesDaImpressao.Anamnese = true;
    EXPECT_TRUE(central->Imprime("", false, true));
    ASSERT_EQ(Rel().NumeroDePaginasImagem, figuras.size());
    for (int i = 0; i < figuras.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<std::pair<int, int>> papel = CentralFaixasDeTinta(QImage(pasta + "/" + figuras[i]));
      const std::vector<std::pair<int, int>> imagem = CentralFaixasDeTinta(Rel().PaginasImagem.Pagina(i));
      ASSERT_FALSE(papel.empty());
      EXPECT_LT(papel.back().second, limite);
      EXPECT_LT(imagem.back().second, limite);
      ASSERT_EQ(imagem.size(), papel.size());
      for (std::size_t k = 0; k < papel.size(); ++k) {
        EXPECT_NEAR(imagem[k].first, papel[k].first, 3);
        EXPECT_NEAR(imagem[k].second, papel[k].second, 3);
      }
    }
    central->ModoImpressora();
  }
}

// A report line taller than a page (pasted in a huge font, a letter a line) prints
// scaled to the box, a page each: every letter of it and every word before and after
// it reach the paper, in both modes, with no empty box between.
TEST_F(FrmCentralDeImpressaoTest, LinhaMaiorQueAPaginaImpressaInteira) {
  for (const int meiosPontos : {1200, 3276}) {
    SCOPED_TRACE(meiosPontos);
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"LAUDO", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 Primeira linha do laudo.\\par "
                         "\\fs" + QByteArray::number(meiosPontos) + " Enorme\\par \\fs20 Depois da linha enorme.\\par "
                         "Conclusao final do exame.\\par}"}});
    Abre();
    Central();
    central->SecoesDaImpressao.Laudo = true;
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Laudo", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    const QString impresso = CentralTextoDoPdf(pdf->Arquivos().back());
    for (const char* palavras : {"Primeira linha do laudo.", "Depois da linha enorme.", "Conclusao final do exame."})
      EXPECT_TRUE(impresso.contains(palavras)) << palavras << "\n" << impresso.toStdString();
    QString letras;  // the big word's lines, one a page among the page headers
    int linhas = 0;
    for (const QString& palavra : impresso.split(' '))
      if (QString("Enorme").contains(palavra)) letras += palavra, ++linhas;
    EXPECT_EQ(letras, "Enorme") << impresso.toStdString();
    // The first page, one page a line of the big word, and the page after it.
    const int paginas = CentralCampo(CentralPdfinfo(pdf->Arquivos().back()), "Pages").toInt();
    EXPECT_EQ(paginas, 2 + linhas);

    central->LimpaSelecao();
    central->ModoImagem();
    central->SecoesDaImpressao.Laudo = true;
    EXPECT_TRUE(central->Imprime("", false, true));
    EXPECT_EQ(Rel().NumeroDePaginasImagem, paginas);
    central->ModoImpressora();
  }
}

// "Resultados Avaliados X Previstos" prints as a table: each column head sits over the
// values of its column, on paper as on the page images.
TEST_F(FrmCentralDeImpressaoTest, CabecasSobreAsColunasDosPrevistos) {
  Exame(12, {{"FCMAXAVAL", 170}, {"FCMAXPREV", 180}, {"VO2RELMAXAVAL", 35}, {"VO2MAXRELPREV", 40}, {"PESO", 70},
             {"VEMAXAVAL", 95.5}, {"MVV", 120}});
  Abre();
  Central();
  central->SecoesDaImpressao.ResPrevAval = true;
  EXPECT_TRUE(central->Imprime("Resultados", false, true));
  TBloco* b = Rel().Bloco("pPanelResPrevXAval");
  ASSERT_TRUE(b);
  TCanvasGravador canvas(QSize(b->Width, 2 * b->Height), true, 300);
  b->Pinta(canvas, 0, 0);
  const auto centro = [&](const QString& texto) {
    for (const TChamadaCanvas& c : canvas.Chamadas)
      if (c.Nome == "TextOut" && c.Texto == texto) {
        canvas.Font = c.Font;
        return c.Args[0] + canvas.TextWidth(texto) / 2;
      }
    ADD_FAILURE() << "not painted: " << texto.toStdString();
    return -1;
  };
  const int coluna = b->Width / 6;
  const struct {
    const char* cabeca;
    QStringList valores;
  } colunas[] = {{"Avaliado", {"170", "35,00", "14,4", "95,50"}},
                 {"Previsto", {"180", "40,00", "15,6", "120,0"}},
                 {"%", {"94,4", "87,5", "92,6", "79,6"}},
                 {"Unidade", {"bpm", "ml/kg.min", "ml/b", "l/min"}}};
  for (const auto& c : colunas)
    for (const QString& valor : c.valores)
      EXPECT_NEAR(centro(c.cabeca), centro(valor), coluna / 4) << c.cabeca << " / " << valor.toStdString();
}

// A marker never placed has no time, and a distance never stored no value: both print
// empty, while a placed marker prints its time.
TEST_F(FrmCentralDeImpressaoTest, MarcadorAusenteEDistanciaNaoGravadaImpressosVazios) {
  config.UnidadeVelocidade = 0;
  Exame(12, {{"DISTANCIAPERCORRIDA", 0.0}, {"POSICAOMARCADOR1", -1}, {"TEMPOMARCADOR1", QTime(0, 0)},
             {"POSICAOMARCADOR2", 7}, {"TEMPOMARCADOR2", QTime(0, 3, 20)}, {"POSICAOMARCADOR3", -1},
             {"TEMPOMARCADOR3", QTime(0, 0)}});
  Abre();
  EXPECT_EQ(dm.pTableErgometrias.FieldByName("TEMPOMARCADOR1").Text(), "");
  Central();
  TSecoesDaImpressao& s = central->SecoesDaImpressao;
  s.ResumoResultados = s.ValoresMarcadores = true;
  EXPECT_TRUE(central->Imprime("Resultados", false, true));
  ASSERT_EQ(pdf->Arquivos().size(), 1);
  const QString impresso = CentralTextoDoPdf(pdf->Arquivos()[0]);
  EXPECT_FALSE(impresso.contains("Milhas")) << impresso.toStdString();
  EXPECT_FALSE(impresso.contains("00:00")) << impresso.toStdString();
  EXPECT_TRUE(impresso.contains("03:20")) << impresso.toStdString();
}

// A cancel clicked while a long report text prints is seen between its pages: the job
// stops after the page under way, in both modes.
TEST_F(FrmCentralDeImpressaoTest, CancelarNoLaudoVistoEntreAsPaginas) {
  for (const bool imagem : {false, true}) {
    SCOPED_TRACE(imagem ? "imagem" : "impressora");
    for (const char* t : {"ERGOMETRIAS", "EXAMES", "PACIENTES"}) Executa(QString("DELETE FROM ") + t);
    Exame(12, {{"LAUDO", CentralLaudo(60000, 0)}});
    Abre();
    Central();
    if (imagem) central->ModoImagem();
    central->SecoesDaImpressao.Laudo = true;
    // The click comes through the event loop, as a person's does.
    bool pedido = false;
    QObject::connect(central->pProgressBar, &QProgressBar::valueChanged, central.get(), [&](int v) {
      if (v <= 10 || pedido) return;
      pedido = true;
      QTimer::singleShot(0, central->pBotaoCancelar, &QPushButton::click);
    });
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Laudo", false, true));
    EXPECT_TRUE(central->Cancelado);
    const int paginas = imagem ? Rel().NumeroDePaginasImagem
                               : CentralCampo(CentralPdfinfo(pdf->Arquivos().value(trabalhos)), "Pages").toInt();
    // Of about ten pages of text: the page the click came on, the next one begun, and no more.
    EXPECT_GE(paginas, 2);
    EXPECT_LE(paginas, 4);
    central->ModoImpressora();
  }
}

// Records whose samples blob is empty, short and long, with beats and values stored:
// on paper and on the page images each says "Registro sem amostras" over no trace
// (every trace would be red) and prints no value.
TEST_F(FrmCentralDeImpressaoTest, RegistroSemAmostrasImpressoSemTracadoNemValores) {
  Exame(13);
  std::array<std::uint32_t, 13> cores{};
  cores.fill(0x0000FF);
  std::array<float, 13> valores{};
  valores.fill(0.0f);
  const QByteArray medidas(reinterpret_cast<const char*>(valores.data()), 52);
  for (const int tipo : {0, 1})
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", tipo + 1}, {"TIPOREGISTRO", tipo}, {"IMPRIME", 1},
                         {"VELOCIDADE", 25}, {"FC", 80}, {"COMPRIMENTOMEDIAS", CentralM},
                         {"AMOSTRAS", QByteArray()}, {"MEDIAS", CentralAmostras(13, CentralM)},
                         {"SENSIBILIDADE", QByteArray(13, 10)},
                         {"CORES", QByteArray(reinterpret_cast<const char*>(cores.data()), 52)},
                         {"AMPLR", medidas}, {"NIVELST", medidas}});
  Abre();
  config.RegistroColorido = true;
  const auto vermelhos = [](const QImage& pagina) {
    int n = 0;
    for (int y = 0; y < pagina.height(); ++y) {
      const QRgb* linha = reinterpret_cast<const QRgb*>(pagina.constScanLine(y));
      for (int x = 0; x < pagina.width(); ++x)
        n += qRed(linha[x]) > 200 && qGreen(linha[x]) < 100 && qBlue(linha[x]) < 100;
    }
    return n;
  };
  for (const bool imagem : {false, true}) {
    SCOPED_TRACE(imagem ? "imagem" : "impressora");
    Central();
    if (imagem) central->ModoImagem();
    central->SecoesDaImpressao.RegTodos = true;
    const qsizetype trabalhos = pdf->Arquivos().size();
    ASSERT_TRUE(central->Imprime("Registros", false, true));
    std::vector<QImage> paginas;
    if (imagem) {
      for (int i = 0; i < Rel().NumeroDePaginasImagem; ++i)
        paginas.push_back(Rel().PaginasImagem.Pagina(i).convertToFormat(QImage::Format_RGB32));
      // The page images carry no text to read back: the labels painted last are the long record's.
      const DefinicaoLayout& longo = DefinicaoDoLayout(LayoutRegistro::Longo);
      EXPECT_EQ(Rel().Rotulo(longo.AvisoSemAmostras)->Caption, "Registro sem amostras");
      for (const RotuloLayout& r : longo.Rotulos)
        EXPECT_FALSE(Rel().Rotulo(r.Nome)->Caption.contains("0,00")) << r.Nome.toStdString();
    } else {
      ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
      const QString arquivo = pdf->Arquivos().back();
      const QString impresso = CentralTextoDoPdf(arquivo);
      EXPECT_EQ(impresso.count("Registro sem amostras"), 2) << impresso.toStdString();
      EXPECT_FALSE(impresso.contains("0,00")) << impresso.toStdString();
      QProcess p;
      p.start("pdftoppm", {"-r", "300", "-png", arquivo, pasta + "/vazio"});
      ASSERT_TRUE(p.waitForFinished(120000));
      for (const QString& png : QDir(pasta).entryList({"vazio*.png"}, QDir::Files, QDir::Name))
        paginas.push_back(QImage(pasta + "/" + png).convertToFormat(QImage::Format_RGB32));
    }
    ASSERT_FALSE(paginas.empty());
    for (const QImage& pagina : paginas) EXPECT_EQ(vermelhos(pagina), 0);
  }
}

// Values never measured (NULL) print as empty fields, never "0,00" nor "0 mm/s", on the records table
// and on the record pages of 12, 3 and 1 leads, and a speed never stored names the 25 mm/s its
// traces are drawn at; a record whose samples were cut short is said on its page in the words of
// the screen.
TEST_F(FrmCentralDeImpressaoTest, ValoresNaoMedidosImpressosVaziosERegistroIncompletoDito) {
  enum class Onde { Tabela, Pagina12, Pagina3, Pagina1 };
  const struct Caso {
    Onde onde;
    int derivacoes, blocos;  // blocks of samples stored: fewer than the leads need is a cut
    const char* nome;
    QString aviso;
  } casos[] = {
      {Onde::Tabela, 12, 12, "table, NULL values", {}},
      {Onde::Tabela, 12, 5, "table, samples cut short", {}},
      {Onde::Pagina12, 12, 12, "12-lead page, NULL values", {}},
      {Onde::Pagina12, 12, 5, "12-lead page, samples cut short", TextoRegistroIncompleto(5)},
      {Onde::Pagina3, 3, 3, "3-lead page, NULL values", {}},
      {Onde::Pagina3, 3, 2, "3-lead page, samples cut short", TextoRegistroIncompleto(6)},
      {Onde::Pagina1, 1, 1, "1-lead page, NULL values", {}},
      {Onde::Pagina1, 1, 0, "1-lead page, samples cut short", TextoRegistroIncompleto(0)},
  };
  ASSERT_EQ(TextoRegistroIncompleto(5), "Registro incompleto no canal 6");
  bool primeiro = true;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (!primeiro) {
      Executa("DELETE FROM REGISTROS");
      Executa("DELETE FROM ERGOMETRIAS");
      Executa("DELETE FROM EXAMES");
      Executa("DELETE FROM PACIENTES");
    }
    primeiro = false;
    Exame(c.derivacoes);
    // Samples of the leads stored (a cut keeps half a block more), no speed, heart rate nor measurement.
    QByteArray amostras = CentralAmostras(std::max(c.blocos, 1), CentralS);
    if (c.blocos < (c.derivacoes == 12 ? 12 : c.derivacoes)) amostras.truncate((c.blocos * CentralS + CentralS / 2) * 2);
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"TIPOREGISTRO", 0}, {"IMPRIME", 1},
                         {"CANALRITMO", 1}, {"AMOSTRAS", amostras}});
    Abre();
    Central();
    TSecoesDaImpressao& s = central->SecoesDaImpressao;
    if (c.onde == Onde::Tabela) {
      s.TabelaRegistros = true;
    } else if (c.onde == Onde::Pagina1) {
      s.RegSelecionados1 = true;
      central->SelecaoRegistros.Recria(1);
      central->SelecaoRegistros.Define(1, 1);
    } else {
      s.RegTodos = true;
    }
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Registros", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    const QString impresso = CentralTextoDoPdf(pdf->Arquivos().back());
    EXPECT_FALSE(impresso.contains("0,00")) << impresso.toStdString();
    EXPECT_FALSE(impresso.contains("0 mm/s")) << impresso.toStdString();
    if (c.onde != Onde::Tabela) {
      EXPECT_TRUE(impresso.contains("25 mm/s")) << impresso.toStdString();
    }
    if (!c.aviso.isEmpty()) {
      EXPECT_TRUE(impresso.contains(c.aviso)) << impresso.toStdString();
    } else {
      EXPECT_FALSE(impresso.contains("Registro incompleto")) << impresso.toStdString();
    }
  }
}

// The pressure taken at a record's moment prints on its page with a side not measured left empty,
// never as 0.
TEST_F(FrmCentralDeImpressaoTest, PressaoNaoMedidaNoRegistroImpressaVazia) {
  const QVariant nulo(QMetaType::fromType<int>());
  const struct Caso {
    QVariant pas, pad;
    QString impresso;
  } casos[] = {{120, 80, "120/80"}, {nulo, 80, "/80"}, {120, nulo, "120/"}};
  config.ImprimePressaoNoECG = true;
  bool primeiro = true;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.impresso.toStdString());
    if (!primeiro)
      for (const char* t : {"REGISTROS", "REGISTROSPRESSAO", "ERGOMETRIAS", "EXAMES", "PACIENTES"})
        Executa(QString("DELETE FROM ") + t);
    primeiro = false;
    Exame(1);
    Insere("REGISTROS", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"TIPOREGISTRO", 0}, {"IMPRIME", 1},
                         {"FASE", 30}, {"ESTAGIO", 2}, {"TEMPO", QTime(0, 5, 0)}, {"CANALRITMO", 1},
                         {"AMOSTRAS", CentralAmostras(1, CentralS)}});
    Insere("REGISTROSPRESSAO", {{"NUMEROEXAME", 1}, {"NUMEROREGISTRO", 1}, {"FASE", 30}, {"ESTAGIO", 2},
                                {"TEMPO", QTime(0, 5, 0)}, {"PAS", c.pas}, {"PAD", c.pad}});
    Abre();
    Central();
    central->SecoesDaImpressao.RegSelecionados1 = true;
    central->SelecaoRegistros.Recria(1);
    central->SelecaoRegistros.Define(1, 1);
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Registros", false, true));
    ASSERT_EQ(pdf->Arquivos().size(), trabalhos + 1);
    const QStringList palavras = CentralTextoDoPdf(pdf->Arquivos().back()).split(QRegularExpression("\\s+"));
    EXPECT_TRUE(palavras.contains(c.impresso)) << palavras.join(' ').toStdString();
    EXPECT_TRUE(palavras.contains("mmHg")) << palavras.join(' ').toStdString();
  }
}

// A job the program's end stops before its first page outputs nothing: a report (its document begun at
// once) stopped at its first poll, the on-line record pair and the current record (begun by the record
// loop) at their first event pass. Stopped after its first page, the pages drawn come out.
TEST_F(FrmCentralDeImpressaoTest, TrabalhoParadoAntesDaPrimeiraPaginaNaoSai) {
  Exame(12);
  RegistroEcg(1, 0, 1, 13);
  RegistroEcg(2, 0, 1, 13);
  Abre();
  const struct {
    const char* caso;
    void (*secoes)(TpFrmCentralDeImpressao&);
    int parada;   // the event pass the end comes at, 0: before the job's first poll
    int paginas;  // pages out, 0: no job file
  } casos[] = {
      {"report", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.Dados = true; }, 0, 0},
      {"on-line record pair", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.RegOnLinePar = true; }, 1, 0},
      {"current record", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.RegAtual = true; }, 1, 0},
      {"on-line record pair, stopped in its traces",
       [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.RegOnLinePar = true; }, 6, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Central();
    dm.pTableRegistros.First();
    c.secoes(*central);
    const qsizetype antes = pdf->Arquivos().size();
    int passagens = 0;
    if (c.parada == 0) TTrabalhoSaida::Interrompe();
    TTrabalhoSaida::AoDeixarEventos = [&] {
      if (++passagens == c.parada) TTrabalhoSaida::Interrompe();
    };
    central->Imprime("Parado", false, true);
    TTrabalhoSaida::AoDeixarEventos = {};
    // The program's end stops the job and the dialogs opened inside it: both taken back, as the end
    // does when it does not happen.
    TTrabalhoSaida::Retoma();
    RetomaDialogos();
    EXPECT_GE(passagens, c.parada);
    ASSERT_EQ(pdf->Arquivos().size(), antes + 1) << "the job did not start";
    const QString arquivo = pdf->Arquivos().last();
    if (c.paginas == 0) {
      EXPECT_FALSE(QFileInfo::exists(arquivo)) << "a page came out";
    } else {
      EXPECT_EQ(CentralCampo(CentralPdfinfo(arquivo), "Pages").toInt(), c.paginas);
    }
  }
}

// Each job asks the print server for the printers' list, the default, whether the printer takes jobs
// and the printer's information once, whatever its orientation set-ups and documents: a report, the current record (the document
// begun by the record loop), the whole rhythm; a long record in landscape reads the landscape set-up
// once more.
TEST_F(FrmCentralDeImpressaoTest, UmTrabalhoLeAImpressoraUmaVez) {
  Exame(12);
  RegistroEcg(1, 1, 1, 13);
  RegistroEcg(2, 0, 1, 13);
  for (int k = 1; k <= 3; ++k)
    Insere("RITMO", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", k}, {"FC", 80}, {"CANALRITMO", 0}});
  Abre();
  const struct {
    const char* caso;
    void (*secoes)(TpFrmCentralDeImpressao&);
    int tipoLongo;
    int leituras;
  } casos[] = {
      {"report", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.Dados = true; }, 0, 1},
      {"current record", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.RegAtual = true; }, 0, 1},
      {"all records", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.RegTodos = true; }, 0, 1},
      {"whole rhythm", [](TpFrmCentralDeImpressao& c) { c.SecoesDaImpressao.TodoRitmo = true; }, 0, 1},
      {"long record in landscape",
       [](TpFrmCentralDeImpressao& c) {
         c.SecoesDaImpressao.RegAtual = true;
         c.SecoesDaImpressao.Dados = true;
       },
       1, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    config.TipoRegistroLongo = c.tipoLongo;
    Central();
    dm.pTableRegistros.First();
    c.secoes(*central);
    const TPedidosImpressora antes = pdf->Pedidos();
    const qsizetype trabalhos = pdf->Arquivos().size();
    EXPECT_TRUE(central->Imprime("Trabalho", false, true));
    const TPedidosImpressora depois = pdf->Pedidos();
    EXPECT_GT(pdf->Arquivos().size(), trabalhos);
    EXPECT_EQ(depois.Lista - antes.Lista, 1);
    EXPECT_EQ(depois.Padrao - antes.Padrao, 1);
    EXPECT_EQ(depois.Aceita - antes.Aceita, 1);
    EXPECT_EQ(depois.Info - antes.Info, c.leituras);
    EXPECT_EQ(depois.Inicia - antes.Inicia, pdf->Arquivos().size() - trabalhos);
  }
}

// The whole rhythm with its progress shown: the bar moves, and events go through, at a person's pace
// of the print centre's clock, not at every line. Held still, the clock lets the bar show only the
// starts and ends; going 20 ms a line, about one line in five.
TEST_F(FrmCentralDeImpressaoTest, ProgressoDoRitmoNoPassoDeUmaPessoa) {
  Exame(12);
  for (int k = 1; k <= 200; ++k)
    Insere("RITMO", {{"NUMEROEXAME", 1}, {"NUMEROAMOSTRA", k}, {"FC", 80}, {"CANALRITMO", 0}});
  Abre();
  for (const qint64 passo : {0, 20}) {
    SCOPED_TRACE(passo);
    Central();
    qint64 agora = 0;
    int leituras = 0;
    central->CadenciaProgresso.Relogio = [&] {
      ++leituras;
      return agora += passo;
    };
    int valores = 0;
    QObject::connect(central->pProgressBar, &QProgressBar::valueChanged, [&] { ++valores; });
    central->SecoesDaImpressao.TodoRitmo = true;
    EXPECT_TRUE(central->Imprime("Ritmo", true, true));
    const int linhas = leituras;
    ASSERT_GE(linhas, 50);
    if (passo == 0)
      EXPECT_LE(valores, 4);
    else
      EXPECT_NEAR(valores, linhas / 5, linhas / 10 + 3);
  }
}
