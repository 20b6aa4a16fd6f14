#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <cstdint>
#include <map>
#include <memory>

#include "BlocoRelatorio.h"
#include "PaginasImagem.h"
#include "TGrade.h"

class QTextEdit;
class TClientDataSet;
class TDataSource;

// The report page form: its blocks (panels of labels, data-aware texts, shapes and
// pictures designed at 24 pixels per cm) and the composer that paints them on a
// printer page or a 300-dpi page image, with page cursor, headers and footer, the
// report text, tables, the ECG paper grid and ECG traces. Never shown.
class TpFrmRelatorio {
 public:
  TpFrmRelatorio();
  ~TpFrmRelatorio();
  TpFrmRelatorio(const TpFrmRelatorio&) = delete;
  TpFrmRelatorio& operator=(const TpFrmRelatorio&) = delete;

  // Blocks, by tab sheet ("Dados", "Laudo", "Registros", "Ritmo", "Graficos").
  TBloco* NovoBloco(const QString& aba, const QString& nome, int largura, int altura);
  TBloco* Bloco(const QString& nome) const;
  // A control of any block by name, nested panels included; none when missing.
  TControleBloco* Procura(const QString& nome) const;
  TRotuloBloco* Rotulo(const QString& nome) const { return dynamic_cast<TRotuloBloco*>(Procura(nome)); }
  QString AbaDoBloco(const QString& nome) const;

  // The clinic's row of the users' table (header and footer texts).
  std::unique_ptr<TDataSource> pDataSourceUsuarios;

  TBloco* pPanelCabecalho = nullptr;
  TBloco* pPanelCopyright = nullptr;
  TBloco* pPanelCopyrightPaisagem = nullptr;
  QImage pImageCarimboGrade;  // 80 x 80: a 20 x 20 mm tile at 4 pixels per mm
  QTextDocument pRichEditLocal;

  QByteArray FluxoRTF;
  bool TemImpressora = false;
  TPaginasImagem PaginasImagem;
  std::unique_ptr<TGrade> Grade;
  std::int32_t CursorY = 0, LimiteInferior = 0;
  std::int32_t MargemSuperior = 5, MargemInferior = 5;
  std::int32_t LarguraFolhaPx = 0, AlturaFolhaMm = 297, LarguraFolhaMm = 210;
  std::int32_t NumeroPagina = 0, NumeroDePaginasImagem = 0;
  std::int32_t DeslocamentoX = 0, DeslocamentoY = 0;
  float ResolucaoX = 0, ResolucaoY = 0, PixelsPorCmX = 0, PixelsPorCmY = 0;
  bool ModoImagemAtivo = false;
  // A page image was asked past the last slot; drawing goes nowhere until cleared.
  bool LimitePaginasExcedido = false;
  // Why the printer did not start, page or finish a document since it was cleared (the first
  // failure, as told to the user); empty while every document went through.
  QString FalhaImpressao;
  TBloco* Cabecalho1 = nullptr;
  TBloco* Cabecalho2 = nullptr;
  TBloco* Rodape = nullptr;
  TBloco* UltimoBloco = nullptr;

  // The surface being drawn on: the running print job's page or the page image;
  // none (nothing is drawn) without a printer job or past the last page slot.
  TCanvas* CanvasPagina() const;

  bool VerificaImpressoras();
  void IniciaImpressora();
  QImage* IniciaPaginaImagem();
  void IniciaDocumento(const QString& titulo);
  void FinalizaDocumento();
  void NovaPagina();
  void ForcaNovaPagina() { CursorY = LimiteInferior; }
  bool ImprimePainel(TBloco* bloco, bool semQuebra = false);
  void AjustaEscala(TBloco* bloco);
  std::int32_t AlturaPainel(TBloco* bloco);
  std::int32_t EspacoRestante() const { return LimiteInferior - CursorY; }
  void ImprimeFiguras(TBloco* bloco, int x, int y);
  int ImprimeRichText(QTextEdit* richEdit, int left, int top, int right, int bottom);
  std::int32_t AlturaRichText(QTextEdit* richEdit, int left, int right, int primeiro);
  int TamanhoTexto(const QTextDocument& documento) const;
  void ImprimeTabela(TBloco* cabecalho, TBloco* linha, TBloco* rodape, TClientDataSet& dados);
  void DesenhaGrade(int left, int top, int right, int bottom);
  void DesenhaTracado(int left, int top, int right, int bottom, int linhaBase, const std::int16_t* amostras, int n,
                      TColor cor, float velocidade, int ganho);
  // Baseline offset (device pixels below top) that centres a trace's range in a band.
  int CalculaLinhaDeBase(const std::int16_t* amostras, int n, int ganho, int left, int top, int right,
                         int bottom) const;
  // 1 JPEG, 2 BMP, 3 GIF; false when nothing was saved.
  bool SalvaPagina(const QString& arquivo, int formato);
  static TFont* FonteDoControle(TControleBloco* controle) { return controle ? controle->Fonte() : nullptr; }

  // Frees every page image and its file (the print driver's LimpaSelecao).
  void LiberaPaginasImagem();

  // The last page image, decoded (null outside image mode or without pages).
  QImage UltimaPaginaImagem() const;

 private:
  // Keeps the printer's failure when ok is false and none is kept yet.
  void AnotaFalha(bool ok);
  void CriaAbaDados();
  void CriaAbaGraficos();
  void CriaCarimboGrade();
  // A block taller than a page, from the top of a fresh one: as many rows as each page
  // holds, its title again above the rest.
  void ImprimePainelEmPaginas(TBloco* bloco);
  // Block-relative y to page y: below the block painted last.
  int TopoAbsoluto(int top) const;
  // The report text is laid out at the screen's resolution, as the report editor lays
  // it out, and drawn scaled to the device's.
  int DpiLayoutTexto() const;
  void CarregaTexto(QTextEdit* richEdit, QTextDocument& doc);
  void PreparaLayoutTexto(QTextDocument& doc, QImage& dispositivo, int larguraDispositivo);

  std::map<QString, std::unique_ptr<TBloco>> blocos_;
  std::map<QString, QString> abas_;
  QImage dispositivoTexto_;  // carries the resolution the report text is laid out at
  std::unique_ptr<TCanvas> canvasImagem_;
  int alturaUltimoBloco_ = 0;  // as painted: wrapped texts make a block taller
  int PosicaoTexto = -1;
  bool InicioTexto = true;
  // The next box of the text is a fresh page's: a position was returned, and the
  // caller goes on on a new page.
  bool caixaNova_ = false;
  int larguraTexto_ = -1;  // device width the report text is laid out at
};

extern TpFrmRelatorio* pFrmRelatorio;
