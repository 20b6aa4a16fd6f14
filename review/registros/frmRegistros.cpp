/*
 * Shows an exam's stored records one at a time and edits their heart rate, note, print mark, type
 * and row colours. It browses with its own clone of the records table; before a report,
 * measurement or print the shared table is moved to the record on screen. On opening, FormShow
 * positions the clone, MontaLayout creates the traces for the lead count, and MostraRegistro loads
 * the samples into them; Pinta then just redraws what is loaded. Button and colour edits go
 * through Grava, which posts at once or cancels. Closing settles what is still being typed, closes
 * the clone and prints the records kept back.
 */
#include "frmRegistros.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "BlocosRegistro.h"
#include "ControlesRevisao.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "FrmMedidas.h"
#include "GeometriaRevisao.h"
#include "Numbers.h"
#include "ServicosRevisao.h"
#include "TCanalPanel.h"
#include "TDBEdit.h"
#include "TDataSource.h"
#include "TFiltroFaixa.h"
#include "TPanel.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"
#include "frmImpressaoRegistros.h"
#include "frmNota.h"

namespace {

const QString UnidadeRegistros = QStringLiteral("frmRegistros");

// A record's heart rate, empty when not measured.
std::optional<int> FCMedida(const TClientDataSet& registro) {
  // Null and 0 stay different values, so clearing the field counts as a change when the record is
  // posted.
  const TField& fc = registro.FieldByName("FC");
  return fc.IsNull() ? std::nullopt : std::optional<int>(fc.AsInteger());
}

// Our own paint-bucket cursor for the colouring mode.
QCursor CursorTintaRegistros() {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(Qt::black, 2));
  g.setBrush(Qt::white);
  g.drawPolygon(QPolygon({QPoint(8, 14), QPoint(18, 4), QPoint(28, 14), QPoint(18, 24)}));
  g.setBrush(Qt::blue);
  g.drawEllipse(QPoint(6, 24), 4, 5);
  g.end();
  // The hot spot is the bottom of the blue drop: its centre is at (6, 24) and its vertical radius
  // is 5, giving (6, 29).
  return QCursor(p, 6, 29);
}

}  // namespace

TpFrmRegistros::TpFrmRegistros(QWidget* pai) : QDialog(pai) {
  setObjectName("pFrmRegistros");
  setWindowTitle("Registros");
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  // Room for 13 leads whatever the exam has, because MostraRegistro reads up to 13 blocks into
  // these buffers.
  AmostrasRegistro.assign(static_cast<std::size_t>(13 * v->PegaAmostrasRegistro()), 0);
  AmostrasMedias.assign(static_cast<std::size_t>(13 * v->PegaAmostrasMedia()), 0);
  fonte_ = new TDataSource(&pCursorRegistros, this);
  fonteErgometrias_ = new TDataSource(&pDataModuleTolvex->pTableErgometrias, this);

  auto* principal = new QVBoxLayout(this);
  principal->setContentsMargins(0, 0, 0, 0);
  auto* barra = new QToolBar("Registros", this);
  pToolbarButtonAnterior = BotaoDeBarra(barra, "pToolbarButtonAnterior", "Anterior");
  pToolbarButtonProximo = BotaoDeBarra(barra, "pToolbarButtonProximo", "Próximo");
  pToolbarButtonNota = BotaoDeBarra(barra, "pToolbarButtonNota", "Nota");
  pToolbarButtonMedidas = BotaoDeBarra(barra, "pToolbarButtonMedidas", "Medidas");
  pToolbarButtonBalde = BotaoDeBarra(barra, "pToolbarButtonBalde", "Colorir");
  pToolbarButtonBalde->setCheckable(true);
  pPanelCor = new TPanel(barra);
  pPanelCor->setObjectName("pPanelCor");
  pPanelCor->Color = 0xFF0000;  // blue (0x00BBGGRR)
  pPanelCor->setFixedSize(24, 24);
  barra->addWidget(pPanelCor);
  pToolbarButtonSelecaoTipo = BotaoDeBarra(barra, "pToolbarButtonSelecaoTipo", "Longo");
  pToolbarButtonSelecaoTipo->setCheckable(true);
  pToolbarButtonSelecaoImpressao = BotaoDeBarra(barra, "pToolbarButtonSelecaoImpressao", "Sel.");
  pToolbarButtonSelecaoImpressao->setCheckable(true);
  pToolbarButtonImprimir = BotaoDeBarra(barra, "pToolbarButtonImprimir", "Imprimir");
  pToolbarButtonExportar = BotaoDeBarra(barra, "pToolbarButtonExportar", "Figura");
  pToolbarButtonLaudo = BotaoDeBarra(barra, "pToolbarButtonLaudo", "Laudo");
  pToolbarButtonSair = BotaoDeBarra(barra, "pToolbarButtonSair", "Sair");
  principal->addWidget(barra);

  pNotebookRegistros = new QTabWidget(this);
  pNotebookRegistros->setObjectName("pNotebookRegistros");
  // The page follows from the number of leads, so the user gets no tabs to switch it.
  pNotebookRegistros->tabBar()->hide();
  const char* paginas[] = {"13 Canais", "3 Canais", "1 Canal"};
  const char* nomes[] = {"pPaintBoxGrade13", "pPaintBoxGrade3", "pPaintBoxGrade1"};
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPanel;
    p->setObjectName(nomes[i]);
    p->Color = clWhite;
    p->BevelOuter = bvNone;
    // Without tracking, moves would arrive just while a button is down and the row under the
    // pointer would not be followed.
    p->setMouseTracking(true);
    p->installEventFilter(this);
    p->OnPaint = [this](TPanel* alvo) { Pinta(alvo); };
    pPaintBoxGrade[static_cast<std::size_t>(i)] = p;
    pNotebookRegistros->addTab(p, paginas[i]);
  }
  principal->addWidget(pNotebookRegistros, 1);

  auto* rodape = new QHBoxLayout;
  pPanelRegistro = new QLabel(this);
  pPanelRegistro->setObjectName("pPanelRegistro");
  rodape->addWidget(pPanelRegistro);
  auto* tipo = new QGroupBox("Tipo de Registro", this);
  auto* lt = new QHBoxLayout(tipo);
  pComboBoxTipoRegistro = new QComboBox(tipo);
  pComboBoxTipoRegistro->setObjectName("pComboBoxTipoRegistro");
  pComboBoxTipoRegistro->addItems({"Curto", "Longo", "Repouso"});
  lt->addWidget(pComboBoxTipoRegistro);
  rodape->addWidget(tipo);
  rodape->addWidget(new QLabel("FC ", this));
  pDBEditFC = new TDBEdit(this);
  pDBEditFC->setObjectName("pDBEditFC");
  pDBEditFC->DefineCampo(fonte_, "FC");
  new TFiltroFaixa(pDBEditFC, 0, 240);
  rodape->addWidget(pDBEditFC);
  rodape->addWidget(new QLabel("bpm", this));
  DBText1 = new QLabel(this);
  DBText1->setObjectName("DBText1");
  rodape->addWidget(DBText1);
  pDBEditEstagio = new TDBEdit(this);
  pDBEditEstagio->setObjectName("pDBEditEstagio");
  pDBEditEstagio->DefineCampo(fonte_, "ESTAGIONOME");
  rodape->addWidget(pDBEditEstagio);
  pDBEditProtocolo = new TDBEdit(this);
  pDBEditProtocolo->setObjectName("pDBEditProtocolo");
  pDBEditProtocolo->DefineCampo(fonteErgometrias_, "PROTOCOLO");
  pDBEditProtocolo->setReadOnly(true);
  rodape->addWidget(pDBEditProtocolo);
  principal->addLayout(rodape);
  auto* status = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(this);
    l->setObjectName(QString("pStatusBarRegistro%1").arg(i));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->installEventFilter(this);
    pStatusBarRegistro[static_cast<std::size_t>(i)] = l;
    status->addWidget(l, i == 2 ? 3 : 1);
  }
  principal->addLayout(status);

  // A changed heart rate is also passed on for the matching pressure entry, identified by exam,
  // phase and total seconds. Posts that leave the rate alone, such as a note or a colour, skip
  // this.
  pCursorRegistros.BeforePost = [this](TClientDataSet& ds) {
    const std::optional<int> fc = FCMedida(ds);
    if (fc != fcAnterior_)
      pDataModuleTolvex->AtualizaFCRegistroPressao(ds.FieldByName("NUMEROEXAME").AsInteger(),
                                                   ds.FieldByName("FASE").AsInteger(),
                                                   ds.FieldByName("SEGUNDOSTOTAL").AsInteger(), fc);
  };
  // The posted rate becomes the new reference; otherwise the next post of the same record would
  // pass it on again.
  pCursorRegistros.AfterPost = [this](TClientDataSet& ds) { fcAnterior_ = FCMedida(ds); };

  connect(pToolbarButtonAnterior, &QToolButton::clicked, this, [this] { Anterior(); });
  connect(pToolbarButtonProximo, &QToolButton::clicked, this, [this] { Proximo(); });
  connect(pToolbarButtonNota, &QToolButton::clicked, this, [this] { pToolbarButtonNotaClick(); });
  connect(pToolbarButtonSair, &QToolButton::clicked, this, [this] { done(1); });
  // The toggled signal also fires when code changes the button, which is why MostraRegistro blocks
  // signals around its setChecked.
  connect(pToolbarButtonSelecaoImpressao, &QToolButton::toggled, this, [this](bool d) { MarcaImpressao(d); });
  connect(pToolbarButtonSelecaoTipo, &QToolButton::toggled, this, [this](bool d) { MarcaTipo(d); });
  connect(pComboBoxTipoRegistro, &QComboBox::activated, this, [this](int i) { EscolheTipo(i); });
  // The cursor is set on the page, the colour swatch and the window. The repaint is needed because
  // Pinta shows the stored colours in this mode and black outside it.
  connect(pToolbarButtonBalde, &QToolButton::toggled, this, [this](bool d) {
    const QCursor cursor = d ? CursorTintaRegistros() : QCursor();
    for (QWidget* w : {static_cast<QWidget*>(PaintBoxAtivo()), static_cast<QWidget*>(pPanelCor),
                       static_cast<QWidget*>(this)})
      w->setCursor(cursor);
    PaintBoxAtivo()->Repinta();
  });
  pPanelCor->installEventFilter(this);
  connect(pToolbarButtonLaudo, &QToolButton::clicked, this, [this] {
    SegueRegistroMostrado();
    if (ServicosRevisao().Laudo) ServicosRevisao().Laudo(this);
  });
  connect(pToolbarButtonImprimir, &QToolButton::clicked, this, [this] { pToolbarButtonImprimirClick(); });
  connect(pToolbarButtonExportar, &QToolButton::clicked, this, [this] { pToolbarButtonExportarClick(); });
  connect(pDBEditFC, &QLineEdit::editingFinished, this, [this] {
    if (pDBEditFC->Pendente()) return;  // refused, and said so
    try {
      // editingFinished also comes when the focus merely leaves the field, so there is something
      // to post only if a change has put the cursor in edit state.
      if (pCursorRegistros.State() == TDataSetState::dsEdit) pCursorRegistros.Post();
    } catch (const std::exception& e) {
      pDataModuleTolvex->MostraErroBD(e, &pCursorRegistros, UnidadeRegistros, __LINE__);
    }
  });
  connect(pToolbarButtonMedidas, &QToolButton::clicked, this, [this] { AbreMedidas(); });
  // Without a print service there is no print dialog; its users test the pointer.
  if (TImpressaoRevisao* impressao = ServicosRevisao().Impressao)
    pFrmImpressaoRegistros = std::make_unique<TpFrmImpressaoRegistros>(*impressao);
  PosicionaJanelaRevisao(this);
  setWindowState(Qt::WindowMaximized);
}

void TpFrmRegistros::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  MantemMaximizada(this, e);
}

TpFrmRegistros::~TpFrmRegistros() = default;

TPanel* TpFrmRegistros::PaintBoxAtivo() const {
  // Clamped because the layout's page indexes an array of three.
  return pPaintBoxGrade[static_cast<std::size_t>(std::clamp(Layout.Pagina, 0, 2))];
}

void TpFrmRegistros::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can get further show events while open, for instance when restored; aberta_ makes the
  // loading run once until done clears it.
  if (!aberta_) FormShow();
}

void TpFrmRegistros::FormShow() {
  aberta_ = true;
  if (pFrmImpressaoRegistros) pFrmImpressaoRegistros->Lote.NumeroLote = 0;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  // The viewer opens on the shared table's record. RecNo counts from 1, so a lower value is raised
  // to the first record.
  const int posicao = std::max(1, dm.pTableRegistros.RecNo());
  pCursorRegistros.CloneCursor(dm.pTableRegistros);
  Derivacoes = dm.pTableErgometrias.FieldByName("NUMERODERIVACOES").AsInteger();
  // Layouts exist for 1, 3, 12 and 13 leads. For another count, or no records, the window closes
  // itself; the zero timer lets the show event finish first, since closing inside it would
  // interrupt the opening.
  if ((Derivacoes != 1 && Derivacoes != 3 && Derivacoes != 12 && Derivacoes != 13) || pCursorRegistros.IsEmpty()) {
    QTimer::singleShot(0, this, [this] { done(1); });
    return;
  }
  // Keeps the remembered position within the clone's records.
  pCursorRegistros.SetRecNo(std::min(posicao, pCursorRegistros.RecordCount()));
  HabilitaNavegacao();
  if (pFrmDialogoConfigGerais)
    ImagemGrade = GradeTela(pFrmDialogoConfigGerais->PegaPxPorCm_Largura(), pFrmDialogoConfigGerais->PegaPxPorCm_Altura());
  else
    ImagemGrade = GradeTela(40, 40);
  // Forces the pending layout now, because MontaLayout measures the notebook and would otherwise
  // read a size from before the window was laid out.
  layout()->activate();
  // MostraRegistro uses the traces without testing them, so they have to be created first.
  MontaLayout();
  MostraRegistro();
  PosicionaRotulos();
  pToolbarButtonImprimir->setEnabled(ExisteImpressoraRevisao());
  pToolbarButtonExportar->setEnabled(ServicosRevisao().Impressao != nullptr);
  pToolbarButtonLaudo->setEnabled(bool(ServicosRevisao().Laudo));
  CodigoDeNavegacao = 99;
}

// Builds the traces and name labels for the exam's leads, sized to the notebook as it is now. It
// can run again on a later opening, so it first drops what the previous run created.
void TpFrmRegistros::MontaLayout() {
  TClientDataSet& ergo = pDataModuleTolvex->pTableErgometrias;
  const QSize tamanho = pNotebookRegistros->contentsRect().size();
  Layout = CalculaLayoutRegistros(Derivacoes, tamanho.width(), tamanho.height());
  pNotebookRegistros->setCurrentIndex(Layout.Pagina);
  // Hiding the combo box's parent takes the group's frame and title away with it.
  pComboBoxTipoRegistro->parentWidget()->setVisible(Layout.Disposicao == 13);
  pToolbarButtonSelecaoTipo->setVisible(Layout.Disposicao == 13);
  TPanel* painel = PaintBoxAtivo();
  const TEscalasTracado escalas = EscalasDaTela();
  for (std::size_t k = 0; k < 13; ++k) {
    // Both are cleared before the row test, so rows outside the layout hold null, which Pinta
    // checks.
    CanaisRegistro[k].reset();
    CanaisMedia[k].reset();
    if (k >= Layout.Linhas.size()) continue;
    const LinhaRegistro& l = Layout.Linhas[k];
    // The row gives the left and right limits and the baseline, but the height is the whole
    // panel's, so a tall wave is not confined to its own row.
    CanaisRegistro[k] = std::make_unique<TCanalPanel>(
        painel, TAreaTracado{l.Tracado.left(), 0, l.Tracado.right(), painel->height()}, l.LinhaDeBase, escalas);
    CanaisMedia[k] = std::make_unique<TCanalPanel>(
        painel, TAreaTracado{l.Media.left(), 0, l.Media.right(), painel->height()}, l.LinhaDeBase, escalas);
  }
  // The 13-lead names are loaded first and the 1- and 3-lead exams then overwrite the rows they
  // use. Columns count from 1: row 0 reads NOMECANAL1_13DER.
  for (int k = 0; k < 13; ++k)
    NomesDosCanais[static_cast<std::size_t>(k)] = ergo.FieldByName(QString("NOMECANAL%1_13DER").arg(k + 1)).AsString();
  if (Derivacoes == 1) NomesDosCanais[0] = ergo.FieldByName("NOME1DERIVACAO").AsString();
  if (Derivacoes == 3)
    for (int k = 0; k < 3; ++k)
      NomesDosCanais[static_cast<std::size_t>(k)] = ergo.FieldByName(QString("NOMECANAL%1_3DER").arg(k + 1)).AsString();
  for (std::size_t k = 0; k < 13; ++k) {
    // The labels are children of the page and would pile up at each opening if not deleted here;
    // deleting a null pointer on the first run does nothing.
    delete pPaineisRotulo[k];
    pPaineisRotulo[k] = nullptr;
    if (k >= Layout.Linhas.size()) continue;
    auto* p = new QFrame(painel);
    p->setObjectName(Derivacoes == 1 ? QString("pPanel1D")
                                      : Derivacoes == 3 ? QString("pPanel3_%1").arg(k + 1) : QString("pPanel%1").arg(k + 1));
    p->setFixedSize(23, 70);
    p->setStyleSheet("background: #FFFFE0");
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Four letter slots, so a longer lead name shows its first four characters.
    for (int c = 0; c < 4; ++c) {
      auto* letra = new QLabel(p);
      letra->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
      l->addWidget(letra);
    }
    l->addStretch();
    // A child added to a parent that is already visible stays hidden until shown.
    p->show();
    pPaineisRotulo[k] = p;
  }
}

// Places the labels and writes the lead names. It depends on CanalRitmo, so it has to run again
// after a new record is read.
void TpFrmRegistros::PosicionaRotulos() {
  TPanel* painel = PaintBoxAtivo();
  const std::vector<QPoint> topos = PosicoesRotulos(Layout.Disposicao, painel->width(), painel->height());
  for (std::size_t k = 0; k < topos.size() && k < 13; ++k) {
    QWidget* p = pPaineisRotulo[k];
    if (!p) continue;
    p->move(topos[k]);
    // In a 12-lead exam the thirteenth row is the rhythm strip and carries the name of the lead it
    // repeats: with CanalRitmo 1, the second name.
    const QString nome =
        (Derivacoes == 12 && k == 12) ? NomesDosCanais[static_cast<std::size_t>(CanalRitmo)] : NomesDosCanais[k];
    // One letter a line, the name low in the panel; each letter as tall as its font, none over another.
    const QList<QLabel*> letras = p->findChildren<QLabel*>();
    for (int c = 0; c < letras.size(); ++c) {
      letras[c]->setText(c < nome.size() ? QString(nome[c]) : QString());
      letras[c]->setVisible(c < nome.size());
      const int altura = letras[c]->fontMetrics().height();
      letras[c]->setFixedHeight(c == 0 ? std::max(altura, AlturaPrimeiroRotulo(nome)) : altura);
    }
  }
}

// Puts the shared table on the record shown here, for the code that reads that table instead of
// the clone. While the table is inserting a row it is left where it is.
void TpFrmRegistros::SegueRegistroMostrado() {
  TClientDataSet& registros = pDataModuleTolvex->pTableRegistros;
  if (registros.State() != TDataSetState::dsInsert) registros.SetRecNo(Posicao());
}

// The number stored in the record, as distinct from Posicao, its place in the list. The print
// service is given this one.
int TpFrmRegistros::NumeroMostrado() const {
  return pCursorRegistros.FieldByName("NUMEROREGISTRO").AsInteger();
}

// Positions count from 1: on 1 of 8 just Next is enabled, on 8 of 8 just Previous, and with a
// single record neither.
void TpFrmRegistros::HabilitaNavegacao() {
  pToolbarButtonAnterior->setEnabled(Posicao() > 1);
  pToolbarButtonProximo->setEnabled(Posicao() < pCursorRegistros.RecordCount());
}

// A record whose blobs were cut short (present, but holding fewer lead blocks than its lead count
// stores) is said, as the rhythm reader says it, by the first lead cut short; the missing samples show
// as a flat line. A record without samples says so.
void TpFrmRegistros::AvisaRegistroIncompleto(int bytesAmostras, int bytesMedias, int s, int m) {
  // Returns after this message so that a record with no samples is not also reported as cut short.
  if (bytesAmostras <= 0) {
    MostraMensagem(TextoRegistroSemAmostras(), "Voran");
    return;
  }
  const int canal = CanalIncompleto(BlocosDoRegistro(Derivacoes, CanalRitmo), bytesAmostras, bytesMedias, s, m);
  // A negative lead means that no block was found short.
  if (canal >= 0) MostraMensagem(TextoRegistroIncompleto(canal), "Voran");
}

// Loads the clone's current record into the controls, buffers and traces, then asks for a repaint.
// It writes nothing to the record, and the controls it sets must not trigger their own saving.
void TpFrmRegistros::MostraRegistro() {
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  TClientDataSet& r = pCursorRegistros;
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  const int s = v->PegaAmostrasRegistro(), m = v->PegaAmostrasMedia();
  pPanelRegistro->setText(QString::number(Posicao()) + "/" + QString::number(r.RecordCount()));
  const int velocidade = VelocidadeDoRegistro(r.FieldByName("VELOCIDADE").AsInteger());
  pStatusBarRegistro[0]->setText("Vel: " +
                                 TextoVelocidadeDoRegistro(r.FieldByName("VELOCIDADE").AsInteger()));
  // 52 bytes are 13 colours of 4 bytes. Zero is black, so a record without stored colours does not
  // inherit those of the previous one.
  CoresCanais.fill(0);
  dm.LeBlob(reinterpret_cast<char*>(CoresCanais.data()), 52, r.FieldByName("CORES"));
  QString filtros = "Filtros:";
  if (r.FieldByName("FILTRO60HZ").AsInteger() != 0) filtros += " 60Hz";
  if (r.FieldByName("FILTROMUSCULAR").AsInteger() != 0) filtros += " Musc";
  pStatusBarRegistro[1]->setText(filtros);
  pStatusBarRegistro[2]->setText(r.FieldByName("NOTA").AsString());
  DBText1->setText(r.FieldByName("TEMPO").IsNull() ? QString() : FormatDateTime("nn:ss", r.FieldByName("TEMPO").AsDateTime()));
  // A short blob never shows another record's samples.
  std::fill(AmostrasRegistro.begin(), AmostrasRegistro.end(), 0);
  std::fill(AmostrasMedias.begin(), AmostrasMedias.end(), 0);
  // 26 * s is 13 leads of s samples at 2 bytes: 26000 bytes when s is 1000. The return value is
  // what AvisaRegistroIncompleto compares with the expected blocks.
  const int lidas =
      dm.LeBlob(reinterpret_cast<char*>(AmostrasRegistro.data()), 26 * s, r.FieldByName("AMOSTRAS"));
  const int lidasMedias =
      dm.LeBlob(reinterpret_cast<char*>(AmostrasMedias.data()), 26 * m, r.FieldByName("MEDIAS"));
  // Reference for BeforePost; without it the first post on this record would be compared with the
  // previous record's rate.
  fcAnterior_ = FCMedida(r);
  // Limited to the 12 standard rows because it picks a sample block and a name. It must be read
  // before the completeness check and the labels, which both use it.
  CanalRitmo = std::clamp(r.FieldByName("CANALRITMO").AsInteger(), 0, 11);
  AvisaRegistroIncompleto(lidas, lidasMedias, s, m);
  const float e = pFrmDialogoConfigGerais ? pFrmDialogoConfigGerais->PegaEscalaDeDescarte()
                                          : EscalasDaTela().EscalaDeDescarte(25);
  const int cm = ComprimentoMediaExibido(r.FieldByName("COMPRIMENTOMEDIAS").AsInteger(), velocidade, m);
  TPanel* painel = PaintBoxAtivo();
  // A record without samples shows no trace, not even its beats.
  const bool semAmostras = lidas <= 0;
  for (std::size_t k = 0; k < Layout.Linhas.size(); ++k) {
    const LinhaRegistro& l = Layout.Linhas[k];
    // The width decides how many samples are shown. Outside the 13-row layout it is the full
    // panel. Inside it, the first twelve rows use the first row's width, so they cover the same
    // stretch of time, and the rhythm row keeps its own.
    int largura = l.Tracado.right() - l.Tracado.left();
    if (Layout.Disposicao != 13) largura = painel->width();
    else if (k < 12) largura = Layout.Linhas[0].Tracado.right() - Layout.Linhas[0].Tracado.left();
    const int c = semAmostras ? 0 : AmostrasDoTracado(e, largura, velocidade, s);
    int bloco = static_cast<int>(k);
    // The rhythm row of a 12-lead exam has no lead of its own and draws the chosen lead's block a
    // second time.
    if (Derivacoes == 12 && k == 12) bloco = CanalRitmo;
    TCanalPanel& t = *CanaisRegistro[k];
    TCanalPanel& b = *CanaisMedia[k];
    t.AlteraVelocidade(velocidade);
    b.AlteraVelocidade(velocidade);
    // Shows the last c samples of the lead's block: for block 2 with s 1000 and c 600 it starts at
    // sample 2400 and ends at 2999. This needs c to be no larger than s, or it would start in the
    // previous lead.
    t.Desenha(AmostrasRegistro.data() + static_cast<std::size_t>(bloco) * s + (s - c), c, !Layout.Centralizado, false, 0,
              0, false);
    // The averaged beat is read from the start of its block, not from the end.
    b.Desenha(AmostrasMedias.data() + static_cast<std::size_t>(bloco) * m, semAmostras ? 0 : cm, false, false, 0,
              0, false);
  }
  // Setting the index from code does not emit activated, so nothing is saved. The clamp keeps an
  // unexpected stored type within the three entries.
  if (Layout.Disposicao == 13) pComboBoxTipoRegistro->setCurrentIndex(std::clamp(r.FieldByName("TIPOREGISTRO").AsInteger(), 0, 2));
  const bool selecionado = r.FieldByName("IMPRIME").AsInteger() != 0;
  // Unblocked, this would fire toggled and MarcaImpressao would edit and post the record just
  // because it was displayed. The text is set by hand below for the same reason.
  pToolbarButtonSelecaoImpressao->blockSignals(true);
  pToolbarButtonSelecaoImpressao->setChecked(selecionado);
  pToolbarButtonSelecaoImpressao->blockSignals(false);
  pToolbarButtonSelecaoImpressao->setText(selecionado ? "Selec." : "Não sel.");
  PosicionaRotulos();
  painel->Repinta();
}

void TpFrmRegistros::Pinta(TPanel* painel) {
  // The traces belong to the active page; the other two have nothing to draw.
  if (painel != PaintBoxAtivo()) return;
  TCanvas* c = painel->Canvas();
  // The test also guards the loops: a null image has width 0 and a step of 0 would never end.
  if (!ImagemGrade.isNull()) {
    const int a = ImagemGrade.width();
    for (int y = 0; y < painel->height(); y += a)
      for (int x = 0; x < painel->width(); x += a) c->Draw(x, y, ImagemGrade);
  }
  const bool colorir = pToolbarButtonBalde->isChecked();
  for (std::size_t k = 0; k < Layout.Linhas.size(); ++k) {
    if (!CanaisRegistro[k]) continue;
    // The stored colours appear in colouring mode alone; otherwise the traces are black and the
    // record's colours stay unchanged.
    const TColor cor = colorir ? CoresCanais[k] : 0;
    CanaisRegistro[k]->AlteraCor(cor);
    CanaisMedia[k]->AlteraCor(cor);
    CanaisRegistro[k]->Redesenha(false, 0, 0);
    CanaisMedia[k]->Redesenha(false, 0, 0);
  }
}

// The buttons are refreshed after the move because they depend on the new position.
void TpFrmRegistros::Anterior() {
  pCursorRegistros.Prior();
  MostraRegistro();
  HabilitaNavegacao();
}

void TpFrmRegistros::Proximo() {
  pCursorRegistros.Next();
  MostraRegistro();
  HabilitaNavegacao();
}

void TpFrmRegistros::AbreMedidas() {
  SegueRegistroMostrado();
  {
    // The inner block destroys the measurement dialog before this window looks at its record
    // again.
    TpFrmMedidas medidas(this);
    medidas.PosicaoInicial = Posicao();
    medidas.exec();
  }
  if (pCursorRegistros.FieldByName("NUMEROREGISTRO").AsInteger() != Posicao()) {
    MostraRegistro();
    HabilitaNavegacao();
  }
}

void TpFrmRegistros::pToolbarButtonImprimirClick() {
  if (!ExisteImpressoraRevisao() || !pFrmImpressaoRegistros) {
    MostraMensagem("Não há impressora instalada.", "Atenção!", MB_OK, IconeDialogo::Aviso, 0, this);
    return;
  }
  // The batch has to know the record and its type before exec, since the dialog's Ok handler reads
  // them.
  LoteImpressaoRegistros& lote = pFrmImpressaoRegistros->Lote;
  // The type applies to the 13-row layout; for 1 and 3 leads the combo box is hidden and 0 is
  // passed.
  lote.TipoRegistroCorrente = Layout.Disposicao == 13 ? pComboBoxTipoRegistro->currentIndex() : 0;
  lote.RegistroCorrente = Posicao();
  SegueRegistroMostrado();
  // The batch works with the position in the list, while the print service is told the record's
  // stored number.
  if (TImpressaoRevisao* impressao = ServicosRevisao().Impressao)
    impressao->DefineRegistroAtual(NumeroMostrado());
  pFrmImpressaoRegistros->exec();
}

// Saves the current record as a picture by running the print service in image mode. The selection
// is cleared first so that the picture holds the current-record section and nothing left from an
// earlier print.
void TpFrmRegistros::pToolbarButtonExportarClick() {
  TImpressaoRevisao* impressao = ServicosRevisao().Impressao;
  if (!impressao) return;
  TpDataModuleTolvex& dm = *pDataModuleTolvex;
  bool proposto = false;
  const QString nome = NomeImagemProposto(pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->NomeImagem) : 0,
                                          dm.pTablePacientes.FieldByName("NOME").AsString(),
                                          dm.pTableExames.FieldByName("NUMEROPACIENTE").AsInteger(), Posicao(), proposto);
  // Without a proposed name, the file chosen last time is offered again.
  if (proposto) NomeFigura = nome;
  const QString arquivo = EscolheArquivoParaSalvar("Salvar o registro corrente como imagem",
                                                   "JPEG (*.JPG)|*.jpg|Bitmaps (*.bmp)|*.bmp|GIF (*.GIF)|*.gif",
                                                   NomeFigura, this, "jpg");
  // Cancelling returns before the print service is touched, so there is no mode to put back.
  if (arquivo.isEmpty()) return;
  NomeFigura = arquivo;
  impressao->LimpaSelecao();
  impressao->ModoImagem();
  impressao->MarcaSecao(TImpressaoRevisao::Secao::RegAtual, true);
  impressao->DefineRegistroAtual(NumeroMostrado());
  SegueRegistroMostrado();
  impressao->Imprime({}, false, false);
  impressao->Imprime({}, false, false);
  const bool gravada = impressao->SalvaImagem(arquivo, FormatoDaFigura(arquivo));
  // The service is shared, so the orientation and printer mode are put back whether or not the
  // file was saved; the error message waits until after that.
  impressao->AjustaOrientacao(false);
  impressao->ModoImpressora();
  PaintBoxAtivo()->Repinta();
  if (!gravada)
    MostraMensagem("Não foi possível gravar o arquivo " + arquivo + ".", "Atenção!", MB_OK,
                   IconeDialogo::Erro, 0, this);
}

// Runs one change as edit, alter and post. On failure it cancels the edit, shows the error with
// linha as its place, and throws again so that the caller can leave or restore the display. The
// user has been told by then, so callers catch it silently.
void TpFrmRegistros::Grava(int linha, const std::function<void()>& altera) {
  try {
    // If a field is already being edited, its change joins this one and the same Post saves both,
    // or the same Cancel drops both.
    if (pCursorRegistros.State() == TDataSetState::dsBrowse) pCursorRegistros.Edit();
    altera();
    pCursorRegistros.Post();
  } catch (const std::exception& e) {
    if (pCursorRegistros.State() != TDataSetState::dsBrowse) pCursorRegistros.Cancel();
    pDataModuleTolvex->MostraErroBD(e, &pCursorRegistros, UnidadeRegistros, linha);
    throw;
  }
}

void TpFrmRegistros::pToolbarButtonNotaClick() {
  TpFrmNota nota(this);
  nota.pEditNota->setText(pCursorRegistros.FieldByName("NOTA").AsString());
  if (nota.exec() != QDialog::Accepted) return;
  const QString texto = nota.pEditNota->text();
  try {
    Grava(476, [&] { pCursorRegistros.FieldByName("NOTA").SetAsString(texto); });
  } catch (const std::exception&) {
    return;
  }
  // Reached after a successful post, so the status bar shows the saved note and not a refused one.
  pStatusBarRegistro[2]->setText(texto);
}

void TpFrmRegistros::MoveMouse(int x, int y) {
  TPanel* p = PaintBoxAtivo();
  // Limited to the rows that exist: with 3 rows, an answer of 5 becomes 2. A negative answer
  // passes through, and ColoreLinha takes it as no row.
  LinhaSelecionada = std::min(LinhaSobOMouse(Layout.Disposicao, p->width(), p->height(), x, y),
                              static_cast<int>(Layout.Linhas.size()) - 1);
}

void TpFrmRegistros::ColoreLinha() {
  if (!pToolbarButtonBalde->isChecked() || LinhaSelecionada < 0) return;
  const auto k = static_cast<std::size_t>(LinhaSelecionada);
  const TColor anterior = CoresCanais[k];
  // The array is changed before saving because the blob is written straight from it; a failed save
  // puts the old colour back so that screen and record agree.
  CoresCanais[k] = pPanelCor->Color;
  try {
    Grava(650, [&] {
      // The blob holds the 13 colours together, so the other rows are written back with the values
      // read by MostraRegistro.
      pDataModuleTolvex->GravaBlob(pCursorRegistros.FieldByName("CORES"), 52,
                                   reinterpret_cast<const char*>(CoresCanais.data()));
    });
  } catch (const std::exception&) {
    CoresCanais[k] = anterior;
    return;
  }
  PaintBoxAtivo()->Repinta();
}

// Called by the user's click, not by browsing. When saving fails, the text is left as it was.
void TpFrmRegistros::MarcaImpressao(bool selecionado) {
  try {
    Grava(1111, [&] { pCursorRegistros.FieldByName("IMPRIME").SetAsInteger(selecionado ? 1 : 0); });
  } catch (const std::exception&) {
    return;
  }
  pToolbarButtonSelecaoImpressao->setText(selecionado ? "Selec." : "Não sel.");
}

// The toggle knows two types: pressed saves 0, short, and released saves 1, long. Rest, 2, can be
// chosen in the combo box.
void TpFrmRegistros::MarcaTipo(bool curto) {
  try {
    Grava(1137, [&] { pCursorRegistros.FieldByName("TIPOREGISTRO").SetAsInteger(curto ? 0 : 1); });
  } catch (const std::exception&) {
    return;
  }
  pToolbarButtonSelecaoTipo->setText(curto ? "Curto" : "Longo");
}

void TpFrmRegistros::EscolheTipo(int indice) {
  // Choosing the type already stored also emits activated; returning here avoids a pointless post.
  if (indice == pCursorRegistros.FieldByName("TIPOREGISTRO").AsInteger()) return;
  try {
    Grava(1190, [&] { pCursorRegistros.FieldByName("TIPOREGISTRO").SetAsInteger(indice); });
  } catch (const std::exception&) {
  }
}

// Handles the mouse on the record page, the colour swatch and the status bar. The events go on to
// the base class afterwards, so the widgets still get them.
bool TpFrmRegistros::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == PaintBoxAtivo()) {
    if (e->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
      MoveMouse(p.x(), p.y());
    } else if (e->type() == QEvent::MouseButtonPress) {
      const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
      // The row is worked out again at the press, so the click colours the row under it even if no
      // move came before.
      MoveMouse(p.x(), p.y());
      ColoreLinha();
    }
  } else if (alvo == pPanelCor && e->type() == QEvent::MouseButtonPress) {
    TColor cor = pPanelCor->Color;
    if (EscolheCor(cor, this)) {
      pPanelCor->Color = cor;
      pPanelCor->Repinta();
    }
  } else if (alvo == pStatusBarRegistro[0] || alvo == pStatusBarRegistro[1] || alvo == pStatusBarRegistro[2]) {
    // A double click on any of the three status fields opens the note, not just on the one that
    // shows it.
    if (e->type() == QEvent::MouseButtonDblClick) pToolbarButtonNotaClick();
  }
  return QDialog::eventFilter(alvo, e);
}

// Each closing path made here ends in this method, including the one FormShow posts when there is
// nothing to show. The order matters: settle the edits, hand over the position, close the clone,
// then print what was kept back.
void TpFrmRegistros::done(int r) {
  if (aberta_ && pCursorRegistros.Active()) {
    // A heart rate already refused, and said so, is dropped; one refused now keeps the window on it.
    if (!TDBEdit::GravaDigitados(this, true)) return;
    try {
      // Settles an edit still open. An error here is shown, but the window goes on closing.
      pCursorRegistros.CheckBrowseMode();
    } catch (const std::exception& e) {
      pDataModuleTolvex->MostraErroBD(e, &pCursorRegistros, UnidadeRegistros, __LINE__);
    }
    // Must come before Close, because the position is read from the clone. An empty clone has no
    // position to hand over.
    if (!pCursorRegistros.IsEmpty()) SegueRegistroMostrado();
    pCursorRegistros.Close();
    if (pFrmImpressaoRegistros) pFrmImpressaoRegistros->ImprimePendentes();
    // The record named to the prints is this window's; the next one names its own.
    if (TImpressaoRevisao* impressao = ServicosRevisao().Impressao) impressao->DefineRegistroAtual(0);
  }
  // Lets the next show run FormShow again on this same object.
  aberta_ = false;
  QDialog::done(r);
}
