#include "BlocosSecoes.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

#include "DataModuleTolvex.h"
#include "RegrasSecoesImpressas.h"
#include "TDataSource.h"
#include "frmRelatorio.h"

namespace {

constexpr int SecoesFonte = 8;       // font height of the block texts, design pixels
constexpr int SecoesLinha = 12;      // row pitch
constexpr int SecoesEsquerda = 27;   // left edge of the content (title bars are 450 wide)
constexpr int SecoesLargura = 450;   // content width of a 504-px portrait block

// One block of rows. An item of a row is a caption, "TABLE.COLUMN" (a data-aware
// text), a label name "pLabel..." filled by the driver, or "name|item" naming it.
struct BlocoSecao {
  const char* nome;
  const char* aba;
  const char* barra;   // title bar, none when empty
  const char* titulo;
  std::vector<QStringList> linhas;
  int largura = 504;
  bool colunas = false;  // a table: the k-th item of every row in the k-th column
};

// Design width of a caption in a font of that height, measured as the canvas
// measures text (the same face at a large pixel size, so hinting does not skew it).
int SecoesLarguraTexto(const QString& texto, int alturaFonte) {
  constexpr int ampliacao = 100;
  QFont fonte(TFont{}.Name);
  fonte.setPixelSize(alturaFonte * ampliacao);
  return static_cast<int>(std::ceil(QFontMetricsF(fonte).horizontalAdvance(texto) / ampliacao));
}

// The largest font, down to 5 pixels, in which a caption fits a width.
int SecoesFonteQueCabe(const QString& texto, int largura) {
  int altura = SecoesFonte;
  while (altura > 5 && SecoesLarguraTexto(texto, altura) + 2 > largura) --altura;
  return altura;
}

const QRegularExpression& SecoesCampo() {
  static const QRegularExpression campo("^[A-Z]+\\.[A-Z0-9_]+$");
  return campo;
}

TBloco* SecoesBarra(TBloco* bloco, const QString& nome, const QString& titulo, int top) {
  auto* barra = bloco->Adiciona<TBloco>(nome, SecoesEsquerda, top, SecoesLargura, 14);
  barra->Color = CorBarraDeTitulo;
  barra->Caption = titulo;
  barra->Font.Height = 10;
  barra->Font.Bold = true;
  barra->Font.Italic = true;
  return barra;
}

// One item of a row: a data-aware text, a label the driver fills, or a caption.
struct SecoesItem {
  enum Tipo { Campo, Preenchido, Legenda } tipo;
  QString nome, conteudo;
};

SecoesItem SecoesClassifica(const QString& item) {
  const bool nomeado = item.contains('|');
  const QString conteudo = nomeado ? item.section('|', 1) : item;
  const QString nome = nomeado ? item.section('|', 0, 0) : QString();
  if (SecoesCampo().match(conteudo).hasMatch()) return {SecoesItem::Campo, nome, conteudo};
  if (conteudo.startsWith("pLabel") && !nomeado) return {SecoesItem::Preenchido, conteudo, conteudo};
  return {SecoesItem::Legenda, nome, conteudo};
}

// Width of an item in a font of that height, and the gap after it; a field alone
// in its row takes the whole content width.
std::pair<int, int> SecoesLarguraItem(const SecoesItem& i, int alturaFonte, bool sozinho, int largura) {
  switch (i.tipo) {
    case SecoesItem::Campo:
      return {sozinho ? largura : 56 * alturaFonte / SecoesFonte, 4};
    case SecoesItem::Preenchido:
      return {48 * alturaFonte / SecoesFonte, 4};
    case SecoesItem::Legenda:
      break;
  }
  return {SecoesLarguraTexto(i.conteudo, alturaFonte) + 4, 2};
}

// The largest font, down to 5 pixels, in which the row fits the content width.
int SecoesFonteDaLinha(const std::vector<SecoesItem>& itens, int largura) {
  int altura = SecoesFonte;
  for (; altura > 5; --altura) {
    int x = 0, folga = 0;
    for (const SecoesItem& i : itens) {
      const auto [w, g] = SecoesLarguraItem(i, altura, itens.size() == 1, largura);
      x += w + g;
      folga = g;
    }
    if (x - folga <= largura) break;
  }
  return altura;
}

// Lays the rows out left to right, one row every SecoesLinha pixels from top; a
// row too wide for the block's content (its width less both margins) takes a
// smaller font. The room the row leaves goes to its data texts, so each reaches
// the next item or the margin; texts longer than that wrap (ajuste).
int SecoesLinhas(TBloco* bloco, const std::vector<QStringList>& linhas, int top, const TFontesSecoes& fontes,
                 TAjusteTexto ajuste) {
  const int largura = bloco->Width - 2 * SecoesEsquerda;
  int y = top;
  for (const QStringList& linha : linhas) {
    std::vector<SecoesItem> itens;
    for (const QString& item : linha) itens.push_back(SecoesClassifica(item));
    const int fonte = SecoesFonteDaLinha(itens, largura);
    // Data texts that take a share of the room: not those whose unit follows them,
    // which stays beside its value.
    const auto cresce = [&](std::size_t k) {
      if (itens[k].tipo == SecoesItem::Legenda) return false;
      if (k + 1 == itens.size() || itens[k + 1].tipo != SecoesItem::Legenda) return true;
      return itens[k + 1].conteudo.trimmed().endsWith(':');
    };
    std::vector<std::pair<int, int>> medidas;
    int ocupado = 0, dados = 0;
    for (std::size_t k = 0; k < itens.size(); ++k) {
      medidas.push_back(SecoesLarguraItem(itens[k], fonte, itens.size() == 1, largura));
      ocupado += medidas.back().first + medidas.back().second;
      if (cresce(k)) ++dados;
    }
    ocupado -= medidas.empty() ? 0 : medidas.back().second;
    int sobra = dados > 0 ? std::max(0, largura - ocupado) : 0;
    int x = SecoesEsquerda;
    for (std::size_t k = 0; k < itens.size(); ++k) {
      const SecoesItem& i = itens[k];
      auto [w, gap] = medidas[k];
      if (cresce(k)) {
        const int parte = sobra / dados--;
        w += parte;
        sobra -= parte;
      }
      if (i.tipo == SecoesItem::Campo) {
        const QString tabela = i.conteudo.section('.', 0, 0), campo = i.conteudo.section('.', 1);
        const QString nome = i.nome.isEmpty() ? "pDBText" + tabela + campo : i.nome;
        bloco->TextoBD(nome, x, y, w, SecoesLinha, fontes.DaTabela(tabela), campo, fonte)->Ajuste = ajuste;
      } else {
        const QString nome = i.nome.isEmpty() ? QString("pLabel%1_%2").arg(y).arg(x) : i.nome;
        auto* r = bloco->Rotulo(nome, x, y, w, SecoesLinha,
                                i.tipo == SecoesItem::Legenda ? i.conteudo : QString(), fonte);
        if (i.tipo == SecoesItem::Preenchido) r->Ajuste = ajuste;
      }
      x += w + gap;
    }
    y += SecoesLinha;
  }
  return y;
}

// Lays the rows out as a table of equal columns, each item over the one below it:
// the first column's items at its left, the others centred in theirs.
void SecoesColunas(TBloco* bloco, const std::vector<QStringList>& linhas, int top, const TFontesSecoes& fontes) {
  std::size_t n = 1;
  for (const QStringList& linha : linhas) n = std::max(n, static_cast<std::size_t>(linha.size()));
  const int largura = (bloco->Width - 2 * SecoesEsquerda) / static_cast<int>(n);
  int y = top;
  for (const QStringList& linha : linhas) {
    for (qsizetype k = 0; k < linha.size(); ++k) {
      const SecoesItem i = SecoesClassifica(linha[k]);
      const int x = SecoesEsquerda + static_cast<int>(k) * largura, w = largura - 4;
      const TAlinhamentoTexto alinhamento = k == 0 ? taEsquerda : taCentro;
      if (i.tipo == SecoesItem::Campo) {
        const QString tabela = i.conteudo.section('.', 0, 0), campo = i.conteudo.section('.', 1);
        const QString nome = i.nome.isEmpty() ? "pDBText" + tabela + campo : i.nome;
        bloco->TextoBD(nome, x, y, w, SecoesLinha, fontes.DaTabela(tabela), campo, SecoesFonte, alinhamento);
      } else {
        const QString nome = i.nome.isEmpty() ? QString("pLabel%1_%2").arg(y).arg(x) : i.nome;
        const QString caption = i.tipo == SecoesItem::Legenda ? i.conteudo : QString();
        bloco->Rotulo(nome, x, y, w, SecoesLinha, caption, SecoesFonteQueCabe(caption, w), alinhamento)->Ajuste =
            atEncolhe;
      }
    }
    y += SecoesLinha;
  }
}

TBloco* SecoesCria(TpFrmRelatorio& r, const BlocoSecao& b, const TFontesSecoes& fontes) {
  const int topo = *b.barra ? 20 : 2;
  const int altura = topo + static_cast<int>(b.linhas.size()) * SecoesLinha + 4;
  TBloco* bloco = r.NovoBloco(b.aba, b.nome, b.largura, altura);
  if (*b.barra) SecoesBarra(bloco, b.barra, b.titulo, 2);
  // A strip of one line (a page header) keeps its height: its data run on in a
  // smaller font instead of wrapping.
  bloco->Fluxo = b.linhas.size() == 1 && !*b.barra;
  if (b.colunas)
    SecoesColunas(bloco, b.linhas, topo, fontes);
  else
    SecoesLinhas(bloco, b.linhas, topo, fontes, bloco->Fluxo ? atEncolhe : atQuebra);
  return bloco;
}

// A table: header block with title and column heads, a row block, and a closing strip.
struct ColunaTabela {
  QString cabeca, unidade, conteudo;
};
void SecoesTabela(TpFrmRelatorio& r, const QString& cabecalho, const QString& barra, const QString& titulo,
                  const QString& linha, const QString& fecho, const std::vector<ColunaTabela>& colunas,
                  const TFontesSecoes& fontes) {
  TBloco* c = r.NovoBloco("Dados", cabecalho, 504, 46);
  SecoesBarra(c, barra, titulo, 2);
  TBloco* l = r.NovoBloco("Dados", linha, 504, SecoesLinha);
  const int w = SecoesLargura / static_cast<int>(colunas.size());
  int x = SecoesEsquerda;
  // "name|caption" names a head or unit whose caption the console sets.
  const auto nomeDe = [](const QString& item, const QString& padrao) {
    return item.contains('|') ? item.section('|', 0, 0) : padrao;
  };
  const auto textoDe = [](const QString& item) { return item.contains('|') ? item.section('|', 1) : item; };
  // Heads and units too wide for their column take a smaller font.
  for (const ColunaTabela& col : colunas) {
    const QString cabeca = textoDe(col.cabeca), unidade = textoDe(col.unidade);
    c->Rotulo(nomeDe(col.cabeca, QString("pLabelCabeca%1").arg(x)), x, 20, w, SecoesLinha, cabeca,
              SecoesFonteQueCabe(cabeca, w), taCentro);
    if (col.unidade.startsWith("pLabel"))
      c->Rotulo(col.unidade, x, 32, w, SecoesLinha, QString(), SecoesFonte, taCentro);
    else if (!col.unidade.isEmpty())
      c->Rotulo(nomeDe(col.unidade, QString("pLabelUnidade%1").arg(x)), x, 32, w, SecoesLinha, unidade,
                SecoesFonteQueCabe(unidade, w), taCentro);
    if (col.conteudo.startsWith("pLabel"))
      l->Rotulo(col.conteudo, x, 0, w, SecoesLinha, QString(), SecoesFonte, taCentro);
    else
      l->TextoBD("pDBText" + col.conteudo.section('.', 0, 0) + col.conteudo.section('.', 1), x, 0, w, SecoesLinha,
                 fontes.DaTabela(col.conteudo.section('.', 0, 0)), col.conteudo.section('.', 1), SecoesFonte,
                 taCentro);
    x += w;
  }
  if (!fecho.isEmpty()) {
    TBloco* f = r.NovoBloco("Dados", fecho, 504, 4);
    auto* traco = f->Adiciona<TFormaBloco>(fecho + "Linha", SecoesEsquerda, 1, SecoesLargura, 1);
    traco->Forma = stLinhaHorizontal;
  }
}

std::vector<ColunaTabela> SecoesColunas(const QString& tabela, const QList<QStringList>& colunas) {
  std::vector<ColunaTabela> r;
  for (const QStringList& c : colunas) {
    const QString conteudo = c.value(2).startsWith("pLabel") ? c.value(2) : tabela + "." + c.value(2);
    r.push_back({c.value(0), c.value(1), conteudo});
  }
  return r;
}

void SecoesLaudo(TpFrmRelatorio& r) {
  TBloco* cab = r.NovoBloco("Laudo", "pPanelLaudoCabecalho", 504, 18);
  SecoesBarra(cab, "pPanelTituloLaudo", "Laudo", 2);
  TBloco* laudo = r.NovoBloco("Laudo", "pPanelLaudo", 504, 100);
  auto* caixa = laudo->Adiciona<TFormaBloco>("pShapeLaudo", SecoesEsquerda, 0, SecoesLargura, 100);
  caixa->Brush.Style = bsClear;
  laudo->Rotulo("pPaintBoxLaudo", SecoesEsquerda + 5, 5, SecoesLargura - 10, 90, QString(), SecoesFonte);
  r.NovoBloco("Laudo", "pPanelLaudoAux", 504, 60);
  TBloco* fecho = r.NovoBloco("Laudo", "pPanelFechoLaudo", 504, 4);
  fecho->Color = clWhite;
  TBloco* ass = r.NovoBloco("Laudo", "pPanelAssinatura", 504, 80);
  ass->Tag = 22;
  ass->Adiciona<TFiguraBloco>("pImageAssinatura", 152, 4, 200, 40);
  auto* linha = ass->Adiciona<TFormaBloco>("pShapeLinhaAssinatura", 132, 46, 240, 1);
  linha->Forma = stLinhaHorizontal;
  ass->Rotulo("pLabelNomeResponsavel", 0, 50, 504, SecoesLinha, QString(), SecoesFonte, taCentro);
  ass->Rotulo("pLabelCRMResponsavel", 0, 62, 504, SecoesLinha, QString(), SecoesFonte, taCentro);
}

void SecoesCondicionamento(TpFrmRelatorio& r) {
  TBloco* cab = r.NovoBloco("Dados", "pPanelCabecalhoCondFisico", 504, 78);
  SecoesBarra(cab, "pPanelTituloProgramaTreinamento", "Programa de Condicionamento Físico", 2);
  cab->Rotulo("pLabelProgramaCaminhada", SecoesEsquerda, 20, SecoesLargura, SecoesLinha,
              "Programa de caminhada para pessoas com capacidade cardio-respiratória", SecoesFonte, taCentro);
  cab->Rotulo("pLabelCapacidadeRespiratoria", SecoesEsquerda, 32, SecoesLargura, SecoesLinha, QString(), SecoesFonte,
              taCentro);
  const QStringList cabecas = {"Etapa", "Distância", "Tempo", "Freqüência"};
  const QStringList unidades = {"(uma a duas semanas)", "[metros]", "[min]", "[vezes / sem]"};
  const int w = SecoesLargura / 4;
  for (int i = 0; i < 4; ++i) {
    cab->Rotulo(QString("pLabelCondCabeca%1").arg(i), SecoesEsquerda + i * w, 50, w, SecoesLinha, cabecas[i],
                SecoesFonte, taCentro);
    cab->Rotulo(QString("pLabelCondUnidade%1").arg(i), SecoesEsquerda + i * w, 62, w, SecoesLinha, unidades[i],
                SecoesFonte, taCentro);
  }
  for (int classe = 0; classe < 3; ++classe) {
    const TTabelaCondicionamento& t = TabelaCondicionamento(classe);
    TBloco* tabela = r.NovoBloco("Dados", t.Bloco, 504, t.Etapas * SecoesLinha + 2);
    for (int e = 0; e < t.Etapas; ++e) {
      const TEtapaCondicionamento& etapa = t.Linhas[static_cast<std::size_t>(e)];
      const QStringList textos = {QString::number(e + 1), QString::number(etapa.Distancia),
                                  QString::number(etapa.Tempo), QString::fromUtf8(etapa.Frequencia)};
      for (int i = 0; i < 4; ++i)
        tabela->Rotulo(QString("pLabelCond%1_%2").arg(e).arg(i), SecoesEsquerda + i * w, 1 + e * SecoesLinha, w,
                       SecoesLinha, textos[i], SecoesFonte, taCentro);
    }
  }
  TBloco* fecho = r.NovoBloco("Dados", "pPanelFechoCondFisico", 504, 56);
  int y = 4;
  for (const char* texto : {"Observações:", "1) Este programa só deverá ser utilizado mediante aprovação do médico.",
                            "2) O programa não se destina à preparação de atletas, mas, sim, à obtenção de um ",
                            "condicionamento mínimo ideal."}) {
    fecho->Rotulo(QString("pLabelObservacao%1").arg(y), SecoesEsquerda, y, SecoesLargura, SecoesLinha,
                  QString::fromUtf8(texto), SecoesFonte);
    y += SecoesLinha;
  }
}

}  // namespace

TFontesSecoes::TFontesSecoes(TpDataModuleTolvex& dm)
    : Pacientes(std::make_unique<TDataSource>(&dm.pTablePacientes)),
      Exames(std::make_unique<TDataSource>(&dm.pTableExames)),
      Ergometrias(std::make_unique<TDataSource>(&dm.pTableErgometrias)),
      Registros(std::make_unique<TDataSource>(&dm.pTableRegistros)),
      RegistrosPressao(std::make_unique<TDataSource>(&dm.pTableRegistrosPressao)),
      AmostrasGas(std::make_unique<TDataSource>(&dm.pTableAmostrasGas)) {}

TFontesSecoes::~TFontesSecoes() = default;

TDataSource* TFontesSecoes::DaTabela(const QString& tabela) const {
  if (tabela == "PACIENTES") return Pacientes.get();
  if (tabela == "EXAMES") return Exames.get();
  if (tabela == "REGISTROS") return Registros.get();
  if (tabela == "REGISTROSPRESSAO") return RegistrosPressao.get();
  if (tabela == "AMOSTRASGAS") return AmostrasGas.get();
  return Ergometrias.get();
}

int LarguraLinhaLaudoTwips() {
  const double mm = (SecoesLargura - 10) * 210.0 / 504.0;  // the paint box of "pPanelLaudo"
  return static_cast<int>(mm / 25.4 * 1440.0 / 120.0) * 120;
}

const QStringList& BarrasDeTitulo() {
  static const QStringList barras = {
      "pPanelTituloDadosDoAvaliado", "pPanelTituloAnamnese", "pPanelTituloResumoResultados",
      "pPanelTituloResultadosAvPrev", "pPanelTituloComportamentoPressao", "pPanelTituloCalculos",
      "pPanelTituloValoresMarcadores", "pPanelTituloTabelaDadosMetabolicos", "pPanelTituloTabelaDadosMetabolicosCont",
      "pPanelTituloCalorimetria", "pPanelTituloTabelaRegistros", "pPanelTituloTabelaPressao", "pPanelTituloLaudo",
      "pPanelTituloRitmo", "pPanelTituloGraficos", "pPanelTituloGraficosMetabolicos",
      "pPanelTituloGraficosMetabolicosCont", "pPanelTituloGraficoMetabolicoGrande", "pPanelTituloProgramaTreinamento",
      "pPanelTituloIndiceVagalCardiaco"};
  return barras;
}

void CriaBlocosSecoes(TpFrmRelatorio& r, const TFontesSecoes& f) {
  const std::vector<BlocoSecao> blocos = {
      {"pPanelDados", "Dados", "pPanelTituloDadosDoAvaliado", "Dados do Avaliado",
       {{"Exame:", "EXAMES.NUMEROEXAME", "Data:", "EXAMES.DATA", "Hora:", "EXAMES.HORA", "Idade:", "ERGOMETRIAS.IDADE",
         "anos"},
        {"Nome:", "PACIENTES.NOME"},
        {"RG:", "PACIENTES.RG", "CPF:", "PACIENTES.CPF"},
        {"Convênio:", "EXAMES.CONVENIO", "Sexo:", "PACIENTES.SEXO", "Peso:", "ERGOMETRIAS.PESO", "kg", "Estatura:",
         "ERGOMETRIAS.ESTATURA", "cm"},
        {"Prontuário:", "PACIENTES.REGISTROCLINICO", "Umidade Amb.:", "ERGOMETRIAS.UMIDADE", "%", "Temp. Amb.:",
         "ERGOMETRIAS.TEMPERATURA", "°C", "I.M.C.:", "ERGOMETRIAS.IMC", "kg/m²"},
        {"Indivíduo:", "ERGOMETRIAS.CONDICIONAMENTO", "Pressão bar.:", "ERGOMETRIAS.PRESSAO", "mmHg", "CV:",
         "ERGOMETRIAS.CV", "litros", "CI:", "ERGOMETRIAS.CI", "litros"},
        {"MVV:", "ERGOMETRIAS.MVV", "l/min", "FEV1:", "ERGOMETRIAS.FEV1", "l/min", "FC Máx. Prev.:",
         "ERGOMETRIAS.FCMAXPREV", "bpm"}}},
      {"pPanelDadosBasicos", "Dados", "", "",
       {{"Nome:", "PACIENTES.NOME", "Pront.:", "PACIENTES.REGISTROCLINICO", "Exame:", "EXAMES.NUMEROEXAME", "Nasc.:",
         "PACIENTES.DATANASCIMENTO", "RG:", "PACIENTES.RG", "CPF:", "PACIENTES.CPF", "Data:", "REGISTROS.DATAHORA"}}},
      {"pPanelDadosBasicosPaisagem", "Dados", "", "",
       {{"Exame:", "EXAMES.NUMEROEXAME", "Nome:", "PACIENTES.NOME", "Pront.:", "PACIENTES.REGISTROCLINICO", "RG:",
         "PACIENTES.RG", "CPF:", "PACIENTES.CPF", "Data:", "REGISTROS.DATAHORA"}},
       712},
      {"pPanelAnamnese", "Dados", "pPanelTituloAnamnese", "Anamnese",
       {{"Indicação Clínica:", "ERGOMETRIAS.INDICACAOCLINICA"},
        {"Solicitante:", "EXAMES.SOLICITANTE"},
        {"Antecedentes Cardíacos e Cardiovasculares:"},
        {"Assintomático:", "ERGOMETRIAS.ASSINTOMATICO", "Revasc. Miocárdio:", "ERGOMETRIAS.REVASCULARIZACAO",
         "Cinecoronariografia:", "ERGOMETRIAS.CINECORONARIOGRAFIA"},
        {"Precordialgia:", "ERGOMETRIAS.PRECORDIALGIA", "Valvopatia:", "ERGOMETRIAS.VALVOPATIA",
         "Infarto do Miocárdio:", "ERGOMETRIAS.INFARTO"},
        {"Avaliação Clínica Inicial:"},
        {"ERGOMETRIAS.AVALIACAOINICIAL"},
        {"Medicamentos:"},
        {"ERGOMETRIAS.MEDICAMENTOS"},
        {"Fatores de Risco Pessoais:"},
        {"Diabetes:", "ERGOMETRIAS.DIABETES", "Hipertensão: ", "ERGOMETRIAS.HIPERTENSAO", "Obesidade:",
         "ERGOMETRIAS.OBESIDADE"},
        {"Estresse:", "ERGOMETRIAS.ESTRESSE", "Tabagismo:", "ERGOMETRIAS.TABAGISMO", "Dislipidemia:",
         "ERGOMETRIAS.DISLIPDEMIA"},
        {"Fatores de Risco Familiar:"},
        {"ERGOMETRIAS.FATORESFAMILIARES"},
        {"Ergômetro:", "ERGOMETRIAS.ERGOMETRO", "Protocolo:", "ERGOMETRIAS.PROTOCOLO"}}},
      {"pPanelIndiceVagalCardiaco", "Dados", "pPanelTituloIndiceVagalCardiaco", "Índice Vagal Cardíaco",
       {{"Intervalo R-R B:", "ERGOMETRIAS.INTERVALORRB", "ms", "Intervalo RRC :", "ERGOMETRIAS.INTERVALORRC", "ms",
         "Índice Vagal Cardíaco :", "ERGOMETRIAS.INDICEVAGALCARDIACO"}}},
      {"pPanelResumoResultados", "Dados", "pPanelTituloResumoResultados", "Resumo dos Resultados",
       {{"Duração da Prova:", "ERGOMETRIAS.DURACAODAPROVA", "(hh:mm:ss)", "FC máx .: ", "ERGOMETRIAS.FCMAXAVAL", "bpm",
         "VO2 máx.:", "ERGOMETRIAS.VO2RELMAXAVAL", "ml/(kg.min)"},
        {"Distância Percorrida:", "pLabelDistanciaPercorrida", "Pot. máx .: ", "ERGOMETRIAS.POTMAXAVAL", "W",
         "Pot. máx. relativa:", "ERGOMETRIAS.POTRELMAXAVAL", "W/kg"},
        {"Aptidão Cardiorespiratória:", "pLabelAptidao", "Grupo Funcional:", "ERGOMETRIAS.GRUPOFUNCIONAL", "(NYHA)"}}},
      {"pPanelResPrevXAval", "Dados", "pPanelTituloResultadosAvPrev", "Resultados Avaliados X Previstos",
       {{"Medida", "Avaliado", "Previsto", "%", "Unidade"},
        {"FC máxima", "ERGOMETRIAS.FCMAXAVAL", "ERGOMETRIAS.FCMAXPREV", "pLabelPorcFCMax", "bpm"},
        {"VO2 máximo", "ERGOMETRIAS.VO2RELMAXAVAL", "ERGOMETRIAS.VO2MAXRELPREV", "pLabelPorcVO2Max", "ml/kg.min"},
        {"VO2/FC máximo", "pLabelPulsoMaxAval", "pLabelPulsoMaxPrev", "pLabelPorcPulsoMax", "ml/b"},
        {"pLabelVEMaximo|VE máximo (BTPS)", "ERGOMETRIAS.VEMAXAVAL", "ERGOMETRIAS.MVV", "pLabelPorcVEMax", "l/min"}},
       504,
       true},
      {"pPanelComportamentoPressao", "Dados", "pPanelTituloComportamentoPressao", "Comportamento da Pressão",
       {{"PAS máx.:", "ERGOMETRIAS.PSMAX", "mmHg", "PAS pré-esf.:", "ERGOMETRIAS.PSPREESF", "mmHg", "Variação da PAS:",
         "ERGOMETRIAS.VARIACAOPAS", "mmHg/MET"},
        {"PAD máx.:", "ERGOMETRIAS.PDMAX", "mmHg", "PAD pré-esf.:", "ERGOMETRIAS.PDPREESF", "mmHg", "Variação da PAD:",
         "ERGOMETRIAS.VARIACAOPAD", "mmHg/MET"},
        {"DP máx.:", "ERGOMETRIAS.DPMAXAVAL", "mmHg.bpm"},
        {"pLabelRespostaPAS|Resposta da Pressão Arterial Sistólica:  ", "pDBTextRespostaPAS|ERGOMETRIAS.RESPOSTAPAS"},
        {"pLabelRespostaPAD|Resposta da Pressão Arterial Diastólica:  ",
         "pDBTextRespostaPAD|ERGOMETRIAS.RESPOSTAPAD"}}},
      {"pPanelCalculos", "Dados", "pPanelTituloCalculos", "Cálculos",
       {{"Delta VO2 / Delta Potência:", "ERGOMETRIAS.RELACAOVO2POTENCIA", "ml/W.min", "Reserva Cronotrópica:",
         "ERGOMETRIAS.RESERVACRONO", "bpm"},
        {"Capacidade de Trabalho:", "ERGOMETRIAS.CT", "%", "Reserva de Freqüência Cardíaca:", "ERGOMETRIAS.RFC", "%"},
        {"Reserva Respiratória:", "ERGOMETRIAS.RR", "%", "VO2 LA Aval / VO2 Máx Prev:", "ERGOMETRIAS.RLA", "%"},
        {"pLabelInclinacaoVExVCO2|Inclinação VE x VCO2:", "ERGOMETRIAS.INCLINACAOVEXVCO2",
         "pLabelCorrelacaoVExVCO2|Correlação VE x VCO2:", "ERGOMETRIAS.CORRELACAOVEXVCO2"}}},
      {"pPanelCalorimetria", "Dados", "pPanelTituloCalorimetria", "Calorimetria",
       {{"Calorias Consumidas:"},
        {"Gordura:", "ERGOMETRIAS.CALORIASFAT", "kcal", "Carboidrato:", "ERGOMETRIAS.CALORIASCHO", "kcal", "Total:",
         "ERGOMETRIAS.CALORIASTOT", "kcal"},
        {"Gramas Consumidas:"},
        {"Gordura:", "ERGOMETRIAS.GRAMASFAT", "gr", "Carboidrato:", "ERGOMETRIAS.GRAMASCHO", "gr", "Total:",
         "ERGOMETRIAS.GRAMASTOT", "gr"}}},
  };
  for (const BlocoSecao& b : blocos) SecoesCria(r, b, f);

  std::vector<QStringList> marcadores;
  for (int n = 1; n <= 3; ++n) {
    const QString s = QString::number(n);
    marcadores.push_back({"pLabelValoresMarcador" + s});
    // The time's unit is laid out with room for hours; the print sets the unit of the time shown.
    marcadores.push_back({"Tempo:", "ERGOMETRIAS.TEMPOMARCADOR" + s,
                          "pLabelUnidadeTempoMarcador" + s + "|(h:mm:ss)",
                          "Estágio:", "ERGOMETRIAS.ESTAGIOMARCADOR" + s});
    marcadores.push_back({"FC:", "ERGOMETRIAS.FCMARCADOR" + s, "bpm", "Porc. FC Máx.:", "pLabelPorcFCMarcador" + s, "%"});
    marcadores.push_back({"Potência Absoluta:", "ERGOMETRIAS.POTENCIAMARCADOR" + s, "W", "Potência Relativa:",
                          "ERGOMETRIAS.POTENCIARELMARCADOR" + s, "W/kg"});
    marcadores.push_back({"VO2 Absoluto:", "ERGOMETRIAS.VO2ABSMARCADOR" + s, "l/min", "VO2 Relativo:",
                          "ERGOMETRIAS.VO2RELMARCADOR" + s, "ml/kg.min", "Porc. VO2 Máx.:",
                          "pLabelPorcVO2Marcador" + s, "%"});
  }
  SecoesCria(r, {"pPanelValoresMarcadores", "Dados", "pPanelTituloValoresMarcadores", "Valores dos Marcadores",
                 marcadores},
             f);
  // The marker titles are wide.
  if (TBloco* b = r.Bloco("pPanelValoresMarcadores"))
    for (int n = 1; n <= 3; ++n) {
      if (TControleBloco* c = b->Controle(QString("pLabelValoresMarcador%1").arg(n))) c->Width = 200;
      if (auto* u = dynamic_cast<TRotuloBloco*>(b->Controle(QString("pLabelUnidadeTempoMarcador%1").arg(n))))
        u->Caption = "(mm:ss)";
    }

  SecoesTabela(r, "pPanelCabecalhoTabelaRegistros", "pPanelTituloTabelaRegistros", "Tabela de Registros",
               "pPanelLinhaTabelaRegistros", "pPanelFechoTabelaRegistros",
               SecoesColunas("REGISTROS", {{"Estágio", "", "ESTAGIONOME"},
                                           {"Tempo", "[mm:ss]", "TEMPO"},
                                           {"FC", "[bpm]", "FC"},
                                           {"STJ", "pLabelTabRegistrosmV1", "pLabelTabelaRegistrosPTJ"},
                                           {"STY", "pLabelTabRegistrosmV2", "pLabelTabelaRegistrosSTY"},
                                           {"IncST", "[mV/s]", "INCLSTRITMO"},
                                           {"AmpR", "pLabelTabRegistrosmV3", "pLabelTabelaRegistrosAmpR"}}),
               f);
  SecoesTabela(r, "pPanelCabecalhoTabelaRegistrosPressao", "pPanelTituloTabelaPressao",
               "Tabela de Registros de Pressão", "pPanelLinhaTabelaRegistroPressao", "pPanelFechoTabelaRegistroPressao",
               SecoesColunas("REGISTROSPRESSAO", {{"Estágio", "", "ESTAGIONOME"},
                                                  {"Tempo", "[mm:ss]", "TEMPO"},
                                                  {"PAS", "[mmHg]", "PAS"},
                                                  {"PAD", "[mmHg]", "PAD"},
                                                  {"FC", "[bpm]", "FC"},
                                                  {"DP", "[bpm mmHg]", "DP"}}),
               f);
  SecoesTabela(r, "pPanelCabecalhoTabelaDadosMetabolicos", "pPanelTituloTabelaDadosMetabolicos",
               "Tabela de Dados Metabólicos", "pPanelLinhaTabelaDadosMetabolicos", QString(),
               SecoesColunas("AMOSTRASGAS", {{"Estágio", "", "ESTAGIO"},
                                             {"Tempo", "[mm:ss]", "TEMPOMINUTOS"},
                                             {"FC", "[bpm]", "FC"},
                                             {"pLabelTabelaVE|VE BTPS", "[l/min]", "VE"},
                                             {"VO2 STPD", "[l/min]", "VO2"},
                                             {"VCO2 STPD", "[l/min]", "VCO2"},
                                             {"VO2 Rel", "[ml/kg.min]", "VO2REL"},
                                             {"VCO2 Rel", "[ml/kg.min]", "VCO2REL"},
                                             {"SpO2", "[%]", "SPO2"},
                                             {"R", "", "QR"},
                                             {"VE/VO2", "", "VEVO2"},
                                             {"VE/VCO2", "", "VEVCO2"},
                                             {"VO2/FC", "[ml/b]", "VO2HR"},
                                             {"LabelTitFeO2|FeO2", "LabelUnidadeFeO2|%", "FEO2"},
                                             {"LabelTitFeCO2|FeCO2", "LabelUnidadeFeCO2|%", "FECO2"}}),
               f);
  SecoesTabela(r, "pPanelCabecalhoTabelaDadosMetabolicosCont", "pPanelTituloTabelaDadosMetabolicosCont",
               "Tabela de Dados Metabólicos Cont.", "pPanelLinhaTabelaDadosMetabolicosCont", QString(),
               SecoesColunas("AMOSTRASGAS", {{"Estágio", "", "ESTAGIO"},
                                             {"Tempo", "[mm:ss]", "TEMPOMINUTOS"},
                                             {"FC", "[bpm]", "FC"},
                                             {"Borg", "", "BORG"},
                                             {"Potência", "[W]", "POTENCIA"},
                                             {"Pot. Rel.", "[W/kg]", "POTENCIAREL"},
                                             {"Cal Carb", "[kcal]", "CALCHO"},
                                             {"Cal Gord", "[kcal]", "CALFAT"},
                                             {"Cal Tot", "[kcal]", "CALTOT"}}),
               f);
  SecoesLaudo(r);
  SecoesCondicionamento(r);
}
