#include "frmZoomRitmo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CalculosMedidas.h"
#include "CentraJanela.h"
#include "ControlesRevisao.h"
#include "DataModuleTolvex.h"
#include "TCanalMedidasRitmo.h"
#include "TDBEdit.h"
#include "TDataSource.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "TRitmo.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "frmDialogoConfigGerais.h"
#include "frmRitmo.h"

namespace {

TDBEdit* EditZoom(QWidget* pai, TDataSource* fonte, const QString& campo) {
  auto* e = new TDBEdit(pai);
  e->setObjectName("pDBEdit" + campo);
  e->DefineCampo(fonte, campo);
  e->setReadOnly(true);
  return e;
}

}  // namespace

TpFrmZoomRitmo::TpFrmZoomRitmo(TpFrmRitmo* ritmo, QWidget* pai) : QDialog(pai), ritmo_(ritmo) {
  setObjectName("pFrmZoomRitmo");
  setWindowTitle("Zoom");
  fonte_ = new TDataSource(&pDataModuleTolvex->pTableErgometrias, this);
  auto* principal = new QVBoxLayout(this);
  auto* barra = new QToolBar(this);
  pToolbarButtonPagAnterior = BotaoDeBarra(barra, "pToolbarButtonPagAnterior", "Acima");
  pToolbarButtonAnterior = BotaoDeBarra(barra, "pToolbarButtonAnterior", "Anterior");
  pToolbarButtonEsquerda = BotaoDeBarra(barra, "pToolbarButtonEsquerda", "Desloca");
  pToolbarButtonDireita = BotaoDeBarra(barra, "pToolbarButtonDireita", "Desloca");
  pToolbarButtonProximo = BotaoDeBarra(barra, "pToolbarButtonProximo", "Próximo");
  pToolbarButtonProxPagina = BotaoDeBarra(barra, "pToolbarButtonProxPagina", "Abaixo");
  pToolbarButtonNota = BotaoDeBarra(barra, "pToolbarButtonNota", "Nota");
  pToolbarButtonRegistroRitmo = BotaoDeBarra(barra, "pToolbarButtonRegistroRitmo", "Reg. Ritmo");
  pToolbarButtonRegistro1D = BotaoDeBarra(barra, "pToolbarButtonRegistro1D", "Reg.");
  pToolbarButtonZoomMais = BotaoDeBarra(barra, "pToolbarButtonZoomMais", "Zoom +");
  pToolbarButtonZoomMais->setCheckable(true);
  pToolbarButtonZoomMenos = BotaoDeBarra(barra, "pToolbarButtonZoomMenos", "Zoom -");
  pToolbarButtonZoomMenos->setEnabled(false);
  pToolbarButtonCursor = BotaoDeBarra(barra, "pToolbarButtonCursor", "Cursor");
  pToolbarButtonSair = BotaoDeBarra(barra, "pToolbarButtonSair", "Sair");
  principal->addWidget(barra);
  pPanelCrono = new QLabel("00:00", this);
  pPanelCrono->setObjectName("pPanelCrono");
  principal->addWidget(pPanelCrono);
  pPanelTracado = new TPanel(this);
  pPanelTracado->setObjectName("pPanelTracado");
  pPanelTracado->Color = 0x800000;
  pPanelTracado->BevelOuter = bvNone;
  pPanelTracado->setMinimumSize(900, 300);
  auto* lp = new QVBoxLayout(pPanelTracado);
  lp->setContentsMargins(0, 0, 0, 0);
  pPaintBoxRitmo = new TPaintBox(pPanelTracado);
  pPaintBoxRitmo->setObjectName("pPaintBoxRitmo");
  pPaintBoxRitmo->Color = 0x800000;
  lp->addWidget(pPaintBoxRitmo);
  principal->addWidget(pPanelTracado, 1);

  auto* baixo = new QHBoxLayout;
  auto* medidas = new QGroupBox("Medidas", this);
  auto* lm = new QVBoxLayout(medidas);
  pLabelMedidaDeltaX = new QLabel("Delta X:", medidas);
  pLabelMedidaDeltaX->setObjectName("pLabelMedidaDeltaX");
  pLabelMedidaDeltaY = new QLabel("Delta Y:", medidas);
  pLabelMedidaDeltaY->setObjectName("pLabelMedidaDeltaY");
  lm->addWidget(pLabelMedidaDeltaX);
  lm->addWidget(pLabelMedidaDeltaY);
  baixo->addWidget(medidas);
  auto* vagal = new QGroupBox("Índice Vagal Cardíaco", this);
  auto* lv = new QHBoxLayout(vagal);
  pCheckBoxMedirRRB = new QCheckBox("Medida de RRB", vagal);
  pCheckBoxMedirRRB->setObjectName("pCheckBoxMedirRRB");
  pCheckBoxMedirRRC = new QCheckBox("Medida de RRC", vagal);
  pCheckBoxMedirRRC->setObjectName("pCheckBoxMedirRRC");
  pDBEditRRB = EditZoom(vagal, fonte_, "INTERVALORRB");
  pDBEditRRC = EditZoom(vagal, fonte_, "INTERVALORRC");
  pDBEditIVC = EditZoom(vagal, fonte_, "INDICEVAGALCARDIACO");
  lv->addWidget(pCheckBoxMedirRRB);
  lv->addWidget(pDBEditRRB);
  lv->addWidget(new QLabel("ms", vagal));
  lv->addWidget(pCheckBoxMedirRRC);
  lv->addWidget(pDBEditRRC);
  lv->addWidget(new QLabel("ms", vagal));
  lv->addWidget(new QLabel("I.V.C", vagal));
  lv->addWidget(pDBEditIVC);
  baixo->addWidget(vagal);
  principal->addLayout(baixo);
  auto* status = new QHBoxLayout;
  for (std::size_t i = 0; i < 5; ++i) {
    pStatusBarRitmo[i] = new QLabel(this);
    pStatusBarRitmo[i]->setObjectName(QString("pStatusBarRitmo%1").arg(i));
    status->addWidget(pStatusBarRitmo[i], 1);
  }
  principal->addLayout(status);

  // Navigation clicks the rhythm window's one-lead button unless its limit holds, then reloads.
  const auto navega = [this](QToolButton* daqui, QToolButton* dela, bool PaginadorRitmo::*limite) {
    connect(daqui, &QToolButton::clicked, this, [this, dela, limite] {
      if (!ritmo_->Paginador || (*ritmo_->Paginador).*limite) return;
      dela->click();
      CarregaTrecho();
    });
  };
  navega(pToolbarButtonPagAnterior, ritmo_->pToolbarButtonPagAnterior1D, &PaginadorRitmo::PaginaNoInicio);
  navega(pToolbarButtonAnterior, ritmo_->pToolbarButtonAnterior1D, &PaginadorRitmo::DestaqueNoInicio);
  navega(pToolbarButtonEsquerda, ritmo_->pToolbarButtonEsquerda1D, &PaginadorRitmo::DestaqueNoInicio);
  navega(pToolbarButtonDireita, ritmo_->pToolbarButtonDireita1D, &PaginadorRitmo::DestaqueNoFim);
  navega(pToolbarButtonProximo, ritmo_->pToolbarButtonProximo1D, &PaginadorRitmo::DestaqueNoFim);
  navega(pToolbarButtonProxPagina, ritmo_->pToolbarButtonProxPagina1D, &PaginadorRitmo::PaginaNoFim);
  connect(pToolbarButtonNota, &QToolButton::clicked, this, [this] { ritmo_->pToolbarButtonNotaClick(); });
  connect(pToolbarButtonRegistroRitmo, &QToolButton::clicked, this, [this] { ritmo_->pToolbarButtonRegistroRitmo->click(); });
  connect(pToolbarButtonRegistro1D, &QToolButton::clicked, this, [this] { ritmo_->pToolbarButtonRegistro1D->click(); });
  connect(pToolbarButtonSair, &QToolButton::clicked, this, [this] { done(1); });
  connect(pToolbarButtonZoomMais, &QToolButton::toggled, this, [this](bool baixo) {
    if (!Tracado) return;
    if (baixo) {
      Tracado->IniciaZoom();
      if (NivelZoom == 0) HabilitaNavegacao(false);
    } else {
      Tracado->TerminaZoom();
      if (NivelZoom == 0) CopiaCabecalho();
    }
  });
  connect(pToolbarButtonZoomMenos, &QToolButton::clicked, this, [this] {
    if (!Tracado || NivelZoom == 0) return;
    Tracado->DesfazZoom();
    --NivelZoom;
    if (NivelZoom == 0) {
      pToolbarButtonZoomMenos->setEnabled(false);
      CopiaCabecalho();
    }
    pToolbarButtonZoomMais->setEnabled(true);
  });
  connect(pToolbarButtonCursor, &QToolButton::clicked, this, [this] { ProximoCursor(); });
  connect(pCheckBoxMedirRRB, &QCheckBox::toggled, this, [this](bool m) {
    if (m) pCheckBoxMedirRRC->setChecked(false);
  });
  connect(pCheckBoxMedirRRC, &QCheckBox::toggled, this, [this](bool m) {
    if (m) pCheckBoxMedirRRB->setChecked(false);
  });
}

TpFrmZoomRitmo::~TpFrmZoomRitmo() = default;

void TpFrmZoomRitmo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (mostrada_) return;
  mostrada_ = true;
  CentraNaJanela(this, parentWidget());
  pToolbarButtonRegistro1D->setVisible(ritmo_->Derivacoes == 1);
  pLabelMedidaDeltaX->setText("Delta X:");
  pLabelMedidaDeltaY->setText("Delta Y:");
  const auto* v = TValoresProporcionaisAAmostragem::PegaInstancia();
  Amostras.assign(static_cast<std::size_t>(v->PegaAmostrasRegistro()), 0);
  layout()->activate();
  const TEscalasTracado escalas = EscalasDaTela();
  Tracado = std::make_unique<TCanalMedidasRitmo>(pPaintBoxRitmo, Amostras.data(), static_cast<int>(Amostras.size()),
                                                 pPanelTracado,
                                                 TAreaTracado{0, 0, pPanelTracado->width(), pPanelTracado->height()},
                                                 pPanelTracado->height() / 2, escalas);
  Tracado->OnZoom = [this](QObject*) { FimDoZoom(); };
  Tracado->OnMedida = [this](QObject*) { MostraMedidas(); };
  Tracado->OnFimMedida = [this](QObject*) { GravaIntervaloRR(); };
  Tracado->AlteraTipoMedida(pFrmDialogoConfigGerais ? static_cast<int>(pFrmDialogoConfigGerais->CursorMedidasRitmo) : 0);
  Tracado->CorTracado = clYellow;
  CarregaTrecho();
}

void TpFrmZoomRitmo::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) QDialog::keyPressEvent(e);
}

void TpFrmZoomRitmo::CarregaTrecho() {
  if (!Tracado || !ritmo_->Paginador || !pRitmoOffLine) return;
  std::fill(Amostras.begin(), Amostras.end(), 0);
  const PaginadorRitmo& p = *ritmo_->Paginador;
  std::size_t usados = 0;
  int anterior = -1;
  bool lido = true;
  for (int i : p.SegmentoDestaque) {
    if (i == anterior) continue;
    anterior = i;
    const SegmentoRitmo& g = p.Segmentos[static_cast<std::size_t>(i)];
    if (!pRitmoOffLine->LeRegistro(g.IndiceRegistro, ParteCanalRitmo)) {
      lido = false;
      break;
    }
    const auto& canal = pRitmoOffLine->AmostrasCompletas[static_cast<std::size_t>(std::clamp(pRitmoOffLine->CanalRitmo, 0, 12))];
    const std::size_t inicio = static_cast<std::size_t>(std::max(0, g.InicioNoRegistro + g.InicioDestaque));
    std::size_t n = static_cast<std::size_t>(std::max(0, g.TamanhoDestaque));
    n = std::min({n, canal.size() > inicio ? canal.size() - inicio : 0, Amostras.size() - usados});
    std::copy_n(canal.begin() + static_cast<std::ptrdiff_t>(inicio), n, Amostras.begin() + static_cast<std::ptrdiff_t>(usados));
    usados += n;
  }
  if (lido) {
    Tracado->FrequenciaCardiaca = pRitmoOffLine->FC;
    Tracado->CanalRitmo = std::clamp(pRitmoOffLine->CanalRitmo, 0, 12);
    for (std::size_t k = 0; k < 13; ++k) Tracado->Sensibilidades[k] = pRitmoOffLine->Sensibilidades[k];
  }
  Tracado->AlteraAmostras(Amostras.data(), static_cast<int>(Amostras.size()));
  NivelZoom = 0;
  pToolbarButtonZoomMenos->setEnabled(false);
  pToolbarButtonZoomMais->setEnabled(true);
  pPaintBoxRitmo->Repinta();
  CopiaCabecalho();
}

void TpFrmZoomRitmo::HabilitaNavegacao(bool habilitada) {
  const std::pair<QToolButton*, QToolButton*> pares[] = {
      {pToolbarButtonPagAnterior, ritmo_->pToolbarButtonPagAnterior1D},
      {pToolbarButtonAnterior, ritmo_->pToolbarButtonAnterior1D},
      {pToolbarButtonEsquerda, ritmo_->pToolbarButtonEsquerda1D},
      {pToolbarButtonDireita, ritmo_->pToolbarButtonDireita1D},
      {pToolbarButtonProximo, ritmo_->pToolbarButtonProximo1D},
      {pToolbarButtonProxPagina, ritmo_->pToolbarButtonProxPagina1D}};
  for (const auto& [daqui, dela] : pares) daqui->setEnabled(habilitada && dela->isEnabled());
}

void TpFrmZoomRitmo::CopiaCabecalho() {
  HabilitaNavegacao(true);
  pPanelCrono->setText(ritmo_->pPanelCrono1D->text());
  for (std::size_t i : {0u, 1u, 3u, 4u}) pStatusBarRitmo[i]->setText(ritmo_->pStatusBarRitmo1DPaineis[i]->text());
  const int canal = Tracado ? std::clamp(Tracado->CanalRitmo, 0, 12) : 0;
  pStatusBarRitmo[2]->setText("Vel: 25 mm/s Sens: " +
                              QString::number(Tracado ? Tracado->Sensibilidades[static_cast<std::size_t>(canal)] : 0) +
                              " mm/mV");
}

void TpFrmZoomRitmo::FimDoZoom() {
  Tracado->TerminaZoom();
  pToolbarButtonZoomMais->blockSignals(true);
  pToolbarButtonZoomMais->setChecked(false);
  pToolbarButtonZoomMais->blockSignals(false);
  ++NivelZoom;
  if (NivelZoom > 9) pToolbarButtonZoomMais->setEnabled(false);
  pToolbarButtonZoomMenos->setEnabled(true);
}

void TpFrmZoomRitmo::MostraMedidas() {
  const int taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  const double umMV = pFrmDialogoConfigGerais ? static_cast<double>(pFrmDialogoConfigGerais->Amplitude1mV) : 384.0;
  const bool mm = pFrmDialogoConfigGerais && pFrmDialogoConfigGerais->UnidadeAmplitude == 1;
  pLabelMedidaDeltaX->setText(TextoDeltaX(Tracado->PrimeiraAmostra, Tracado->SegundaAmostra, taxa));
  pLabelMedidaDeltaY->setText(TextoDeltaY(Tracado->PrimeiroValor, Tracado->SegundoValor, umMV, mm));
}

void TpFrmZoomRitmo::GravaIntervaloRR() {
  QCheckBox* caixa = pCheckBoxMedirRRB->isChecked()   ? pCheckBoxMedirRRB
                     : pCheckBoxMedirRRC->isChecked() ? pCheckBoxMedirRRC
                                                      : nullptr;
  if (!caixa) return;
  caixa->setChecked(false);
  const int taxa = TValoresProporcionaisAAmostragem::PegaInstancia()->PegaTaxaDeAmostragem();
  TClientDataSet& ergo = pDataModuleTolvex->pTableErgometrias;
  try {
    if (ergo.State() == TDataSetState::dsBrowse) ergo.Edit();
    ergo.FieldByName(caixa == pCheckBoxMedirRRB ? "INTERVALORRB" : "INTERVALORRC")
        .SetAsFloat(DeltaTempoMs(Tracado->PrimeiraAmostra, Tracado->SegundaAmostra, taxa));
    ergo.Post();
  } catch (const std::exception& e) {
    if (ergo.State() != TDataSetState::dsBrowse) ergo.Cancel();
    pDataModuleTolvex->MostraErroBD(e, &ergo, "frmZoomRitmo", __LINE__);
  }
}

void TpFrmZoomRitmo::ProximoCursor() {
  if (!Tracado) return;
  const int pedido = Tracado->PegaTipoMedida() + 1;
  int tipo = Tracado->AlteraTipoMedida(pedido);
  if (tipo != pedido) tipo = Tracado->AlteraTipoMedida(0);
  if (pFrmDialogoConfigGerais) {
    pFrmDialogoConfigGerais->CursorMedidasRitmo = tipo;
    pFrmDialogoConfigGerais->AlteracoesPendentes = true;
  }
}
