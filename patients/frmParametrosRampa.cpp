/*
 * Runs the window that sets an individual ramp for treadmill or bicycle. Each showing reads the
 * settings and the exam, then either works out the time left of a running ramp or builds a new one
 * from the stage table and the predicted VO2. Editing a field goes through SaiEdit or SaiDuracao,
 * which change the values inherited from TCalculoRampa, have the rates recalculated and redraw the
 * fields through MostraValores. Speeds are held in km/h whatever unit is displayed, and the
 * bicycle reuses the speed fields for its load in watts.
 */
#include "frmParametrosRampa.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "TEntradaNumerica.h"
#include "TErgometria.h"
#include "frmDialogoConfigGerais.h"
#include "frmFormulaVO2.h"

QPointer<TpFrmProtocoloRampa> pFrmProtocoloRampa;

namespace {

// Factors from km/h to mph for display and from mph to km/h for storage. A held 10 km/h is shown
// as 6.2 mph, and a typed 6.2 mph is held as 9.98 km/h.
constexpr float MostraMilhas = 0.62137119f;
constexpr float GuardaMilhas = 1.609344f;

TpFrmDialogoConfigGerais& ConfigRampa() { return *pFrmDialogoConfigGerais; }

}  // namespace

TpFrmProtocoloRampa::TpFrmProtocoloRampa(QWidget* dono) : QDialog(dono) {
  pFrmProtocoloRampa = this;
  setWindowTitle("Parâmetros do Protocolo de Rampa");
  resize(470, 305);
  auto* principal = new QGridLayout(this);
  // The read-only edits are for derived figures (the two rates and the predicted VO2); the others
  // take input.
  const auto edit = [](const QString& texto, bool leitura) {
    auto* e = new QLineEdit(texto);
    e->setMaxLength(10);
    e->setReadOnly(leitura);
    return e;
  };
  pGroupBoxVelocidade = new QGroupBox("Velocidade");
  auto* velocidade = new QGridLayout(pGroupBoxVelocidade);
  pEditVelocidadeInicial = edit("0.0", false);
  pEditVelocidadeFinal = edit("0.0", false);
  pEditRazaoVelocidade = edit("0.00", true);
  pLabelUnidadeInicial = new QLabel("km/h");
  pLabelUnidadeFinal = new QLabel("km/h");
  pLabelUnidadeRazao = new QLabel("km/h/min");
  velocidade->addWidget(new QLabel("Inicial"), 0, 0);
  velocidade->addWidget(pEditVelocidadeInicial, 0, 1);
  velocidade->addWidget(pLabelUnidadeInicial, 0, 2);
  velocidade->addWidget(new QLabel("Final"), 1, 0);
  velocidade->addWidget(pEditVelocidadeFinal, 1, 1);
  velocidade->addWidget(pLabelUnidadeFinal, 1, 2);
  velocidade->addWidget(new QLabel("Razão"), 2, 0);
  velocidade->addWidget(pEditRazaoVelocidade, 2, 1);
  velocidade->addWidget(pLabelUnidadeRazao, 2, 2);
  principal->addWidget(pGroupBoxVelocidade, 0, 0);

  pGroupBoxInclinacao = new QGroupBox("Inclinação");
  auto* inclinacao = new QGridLayout(pGroupBoxInclinacao);
  pEditInclinacaoInicial = edit("0.0", false);
  pEditInclinacaoFinal = edit("0.0", false);
  pEditRazaoInclinacao = edit("0.00", true);
  inclinacao->addWidget(new QLabel("Inicial"), 0, 0);
  inclinacao->addWidget(pEditInclinacaoInicial, 0, 1);
  inclinacao->addWidget(new QLabel("%"), 0, 2);
  inclinacao->addWidget(new QLabel("Final"), 1, 0);
  inclinacao->addWidget(pEditInclinacaoFinal, 1, 1);
  inclinacao->addWidget(new QLabel("%"), 1, 2);
  inclinacao->addWidget(new QLabel("Razão"), 2, 0);
  inclinacao->addWidget(pEditRazaoInclinacao, 2, 1);
  inclinacao->addWidget(new QLabel("%/min"), 2, 2);
  principal->addWidget(pGroupBoxInclinacao, 0, 1);

  pRadioGroupTipoExercicio = new QGroupBox("Tipo de exercício");
  auto* tipo = new QVBoxLayout(pRadioGroupTipoExercicio);
  // The button ids are the values of TipoRampa: 0 for Caminhada, 1 for Corrida.
  pBotoesTipoExercicio = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(i == 0 ? "Caminhada" : "Corrida");
    pBotoesTipoExercicio->addButton(radio, i);
    tipo->addWidget(radio);
  }
  principal->addWidget(pRadioGroupTipoExercicio, 1, 0);

  auto* grupoVO2 = new QGroupBox("VO2 máx. (ml/kg.min)");
  auto* vo2 = new QGridLayout(grupoVO2);
  pEditVO2Alvo = edit("0.00", false);
  pEditVO2Previsto = edit("0.00", true);
  pBotaoFormula = new QPushButton("Fórmula de Cálculo");
  pBotaoFormula->setToolTip(
      "Permite selecionar a fórmula utilizada para cálculo dos valores de velocidade e inclinação finais de "
      "acordo com o VO2 a ser atingido.");
  vo2->addWidget(new QLabel("A ser atingido"), 0, 0);
  vo2->addWidget(pEditVO2Alvo, 0, 1);
  vo2->addWidget(new QLabel("Previsto"), 1, 0);
  vo2->addWidget(pEditVO2Previsto, 1, 1);
  vo2->addWidget(pBotaoFormula, 2, 0, 1, 2);
  principal->addWidget(grupoVO2, 1, 1);

  auto* duracao = new QHBoxLayout;
  pLabelDuracao = new QLabel("Duração do teste");
  pEditDuracao = new QLineEdit("00:00");
  pEditDuracao->setMaxLength(5);
  duracao->addWidget(pLabelDuracao);
  duracao->addWidget(pEditDuracao);
  duracao->addWidget(new QLabel("min"));
  principal->addLayout(duracao, 2, 0);
  pBotaoOk = new QPushButton("&OK");
  principal->addWidget(pBotaoOk, 2, 1);
  connect(pBotaoOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoFormula, &QPushButton::clicked, this,
          [this] { pDataModuleTolvex->Protege(this, [this] { EscolheFormula(); }); });
  // Changing the exercise type keeps the end speed and grade and recalculates the VO2 they give,
  // not the other way round. idClicked comes from a user's click only, so the setChecked calls in
  // showEvent do not run this.
  connect(pBotoesTipoExercicio, &QButtonGroup::idClicked, this, [this](int id) {
    TipoRampa = id;
    VO2Alvo = VO2Esteira(VelocidadeFinal, InclinacaoFinal);
    AtualizaTaxasDaRampa();
    MostraValores();
  });
  for (QLineEdit* e : {pEditVelocidadeInicial, pEditVelocidadeFinal, pEditInclinacaoInicial, pEditInclinacaoFinal,
                       pEditVO2Alvo})
    (new TEntradaNumerica(e))->AoSair = [this, e] { SaiEdit(e); };
  auto* duracaoEntrada = new TEntradaNumerica(pEditDuracao);
  // The key filter lets any character through because the time needs its colon; SaiDuracao checks
  // the whole text instead.
  duracaoEntrada->AceitaTecla = [](QChar) { return true; };
  duracaoEntrada->AoSair = [this] { SaiDuracao(); };
}

// Unit 0 in the settings is mph; any other value is treated as km/h.
bool TpFrmProtocoloRampa::Milhas() const { return ConfigRampa().UnidadeVelocidade == 0; }

// Takes copies of the settings and the patient's weight for the calculation. The window is kept
// between uses, so this has to run at each showing, before anything is calculated. Without an exam
// the weight is 0.
void TpFrmProtocoloRampa::LeContexto() {
  const TpFrmDialogoConfigGerais& c = ConfigRampa();
  Bicicleta = c.TipoErgometro != 0;
  VelocidadeMaxima = c.VelocidadeMaximaEsteira;
  InclinacaoMaxima = c.InclinacaoMaximaEsteira;
  T1 = c.FatorCorrecaoRampa1;
  T2 = c.FatorCorrecaoRampa2;
  PesoPaciente = pErgometria ? pErgometria->Anamnese->GetPeso() : 0;
}

// Writes the duration as mm:ss with leading zeros, so 605 seconds becomes "10:05". The same text
// is kept in TempoValido, which SaiDuracao puts back after an entry it cannot convert.
void TpFrmProtocoloRampa::EscreveDuracao() {
  TempoValido = QString("%1:%2").arg(DuracaoTeste / 60, 2, 10, QChar('0')).arg(DuracaoTeste % 60, 2, 10, QChar('0'));
  pEditDuracao->setText(TempoValido);
}

// Prepares the window on two paths: adjusting a ramp during the exam keeps its rates and derives
// the time from them, while a new ramp takes its time from the stage and derives the end values
// and rates. LeContexto comes first because both paths depend on the ergometer type and limits it
// reads.
void TpFrmProtocoloRampa::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CentraNaJanelaPrincipal(this);
  pDataModuleTolvex->Protege(this, [this] {
    LeContexto();
    const QString unidade = Bicicleta ? "W" : Milhas() ? "mph" : "km/h";
    pGroupBoxVelocidade->setTitle(Bicicleta ? "Carga" : "Velocidade");
    pLabelUnidadeInicial->setText(unidade);
    pLabelUnidadeFinal->setText(unidade);
    pLabelUnidadeRazao->setText(unidade + "/min");
    for (QWidget* w : {static_cast<QWidget*>(pGroupBoxInclinacao), static_cast<QWidget*>(pRadioGroupTipoExercicio),
                       static_cast<QWidget*>(pBotaoFormula)})
      w->setVisible(!Bicicleta);
    const float previsto = pErgometria ? pErgometria->Previstos->GetVO2MaxRelPrev() : 0;
    // An exam without a predicted VO2max (beyond what its formula holds) shows none.
    pEditVO2Previsto->setText(previsto > 0 ? FormatFloat("#0.00", previsto) : QString());
    TpDataModuleTolvex& dm = *pDataModuleTolvex;
    if (AjusteDuranteExame) {
      pLabelDuracao->setText("Tempo restante");
      if (Bicicleta) {
        // The rate is per minute, hence the factor 60: from 50 W to 150 W at 10 W/min leaves 600
        // seconds. A zero rate would divide by zero, so it counts as no time left.
        DuracaoTeste = RazaoCarga > 0 ? static_cast<int>(std::trunc((CargaFinal - CargaInicial) * 60 / RazaoCarga)) : 0;
        // With less than a whole second left the ramp is over, and the end load is pulled to the
        // start load so that the two agree with a duration of 0.
        if (DuracaoTeste < 1) {
          DuracaoTeste = 0;
          CargaFinal = CargaInicial;
        }
        VO2Alvo = VO2Bicicleta(CargaFinal);
      } else {
        // On the treadmill the time left comes from the speed alone; when it runs out, both speed
        // and grade end at their start values.
        DuracaoTeste = RazaoVelocidade > 0
                           ? static_cast<int>(std::trunc((VelocidadeFinal - VelocidadeInicial) * 60 / RazaoVelocidade))
                           : 0;
        if (DuracaoTeste < 1) {
          DuracaoTeste = 0;
          VelocidadeFinal = VelocidadeInicial;
          InclinacaoFinal = InclinacaoInicial;
        }
        VO2Alvo = VO2Esteira(VelocidadeFinal, InclinacaoFinal);
        pBotoesTipoExercicio->button(TipoRampa)->setChecked(true);
      }
      EscreveDuracao();
      MostraValores();
      return;
    }
    pLabelDuracao->setText("Duração do teste");
    // The stage's time is read by position as mm:ss, so "10:30" gives 10 * 60 + 30 = 630 seconds.
    // With the table closed the text is empty and the duration becomes 0.
    const QString tempo = dm.pTableEstagios.Active() ? dm.pTableEstagios.FieldByName("TEMPORAMPAPROVA").AsString() : QString();
    DuracaoTeste = tempo.mid(0, 2).toInt() * 60 + tempo.mid(3, 2).toInt();
    EscreveDuracao();
    const auto estagio = [&](const char* campo) {
      return dm.pTableEstagios.Active() ? static_cast<float>(dm.pTableEstagios.FieldByName(campo).AsFloat()) : 0.0f;
    };
    if (Bicicleta) {
      // A negative start value means none has been set yet, so the stage supplies it; a value
      // already set is left alone. The treadmill's speed and grade below follow the same rule.
      if (CargaInicial < 0) CargaInicial = estagio("VELOCIDADE");
      PreparaBicicleta(previsto);
    } else {
      if (VelocidadeInicial < 0) {
        // A protocol kept in mph is converted here, since the held speed is in km/h: 3.0 mph
        // becomes about 4.83 km/h.
        const bool emMilhas = dm.pTableProtocolos.Active() &&
                              dm.pTableProtocolos.FieldByName("TIPO_VELOCIDADE").AsString() == "mph";
        VelocidadeInicial = estagio("VELOCIDADE") * (emMilhas ? GuardaMilhas : 1.0f);
      }
      if (InclinacaoInicial < 0) InclinacaoInicial = estagio("ELEVACAO");
      // A start speed of 6 km/h or more selects Corrida, a lower one Caminhada. This must be
      // settled before the calculation from the VO2 that follows.
      TipoRampa = VelocidadeInicial >= 6 ? 1 : 0;
      pBotoesTipoExercicio->button(TipoRampa)->setChecked(true);
      // A new treadmill ramp aims at the predicted VO2. The end values are calculated from that
      // target first, and the rates afterwards.
      VO2Alvo = previsto;
      CalculaRampaPeloVO2();
      AtualizaTaxasDaRampa();
    }
    MostraValores();
  });
}

// The shown text is the value's text a non-number entry puts back.
void TpFrmProtocoloRampa::Mostra(QLineEdit* edit, const QString& texto) {
  edit->setText(texto);
  // Keeps the text as a property of the edit, where SaiEdit finds it even after the user has typed
  // over the field.
  edit->setProperty("valorMostrado", texto);
}

// Redraws the fields from the held values, which also undoes an entry SaiEdit refused. Conversion
// to mph happens only in the texts; the held values stay unrounded in km/h. The rates skip Mostra
// because their edits are read-only and have no entry to restore.
void TpFrmProtocoloRampa::MostraValores() {
  const float mostra = Milhas() ? MostraMilhas : 1.0f;
  Mostra(pEditVO2Alvo, FormatFloat("#0.00", VO2Alvo));
  if (Bicicleta) {
    Mostra(pEditVelocidadeInicial, FormatFloat("###0", CargaInicial));
    Mostra(pEditVelocidadeFinal, FormatFloat("###0", CargaFinal));
    pEditRazaoVelocidade->setText(FormatFloat("#0.00", RazaoCarga));
    return;
  }
  Mostra(pEditVelocidadeInicial, FormatFloat("#0.0", VelocidadeInicial * mostra));
  Mostra(pEditVelocidadeFinal, FormatFloat("#0.0", VelocidadeFinal * mostra));
  pEditRazaoVelocidade->setText(FormatFloat("#0.00", RazaoVelocidade * mostra));
  Mostra(pEditInclinacaoInicial, FormatFloat("#0.0", InclinacaoInicial));
  Mostra(pEditInclinacaoFinal, FormatFloat("#0.0", InclinacaoFinal));
  pEditRazaoInclinacao->setText(FormatFloat("#0.00", RazaoInclinacao));
}

void TpFrmProtocoloRampa::SaiEdit(QLineEdit* edit) {
  const bool velocidade = edit == pEditVelocidadeInicial || edit == pEditVelocidadeFinal;
  const float unidade = velocidade && !Bicicleta && Milhas() ? GuardaMilhas : 1.0f;
  // Has to be set before the conversion below, the step that can fail on the typed text.
  pDataModuleTolvex->TextoAnteriorEdit = edit->property("valorMostrado").toString();
  const float x = static_cast<float>(StrToFloat(edit->text()) * unidade);
  bool aceito = false;
  if (edit == pEditVO2Alvo) {
    if (Bicicleta) {
      // The load for the wanted VO2 is held between the start load and 1000 W. The target is then
      // recalculated from the load actually taken, so the field shows what the ramp will reach,
      // which may differ from what was typed.
      CargaFinal = std::max(std::min(CargaPeloVO2(x), 1000.0f), CargaInicial);
      VO2Alvo = VO2Bicicleta(CargaFinal);
      aceito = true;
    } else if (std::fabs(x - VO2Alvo) >= 0.0099f) {
      VO2Alvo = x;
      CalculaRampaPeloVO2();
      aceito = true;
    }
  } else if (Bicicleta && edit == pEditVelocidadeInicial) {
    // The start may not pass the end, and the end branch below mirrors this. A new start leaves
    // the target VO2 alone, because that is derived from the end values.
    aceito = x >= 0 && x <= 1000 && x <= CargaFinal && std::fabs(x - CargaInicial) >= 0.1f;
    if (aceito) CargaInicial = x;
  } else if (Bicicleta && edit == pEditVelocidadeFinal) {
    aceito = x >= 0 && x <= 1000 && x >= CargaInicial && std::fabs(x - CargaFinal) >= 0.1f;
    if (aceito) {
      CargaFinal = x;
      VO2Alvo = VO2Bicicleta(x);
    }
  } else if (edit == pEditVelocidadeInicial) {
    aceito = x >= 0 && x <= VelocidadeFinal && std::fabs(x - VelocidadeInicial) >= 0.099f;
    if (aceito) VelocidadeInicial = x;
  } else if (edit == pEditVelocidadeFinal) {
    // The end speed is limited by the treadmill maximum from the settings, already compared in
    // km/h. A new end speed or grade changes the VO2 the ramp reaches, so the target follows it.
    aceito = x >= VelocidadeInicial && x <= VelocidadeMaxima && std::fabs(x - VelocidadeFinal) >= 0.099f;
    if (aceito) {
      VelocidadeFinal = x;
      VO2Alvo = VO2Esteira(VelocidadeFinal, InclinacaoFinal);
    }
  } else if (edit == pEditInclinacaoInicial) {
    aceito = x >= 0 && x <= InclinacaoFinal && std::fabs(x - InclinacaoInicial) >= 0.1f;
    if (aceito) InclinacaoInicial = x;
  } else {
    aceito = x >= InclinacaoInicial && x <= InclinacaoMaxima && std::fabs(x - InclinacaoFinal) >= 0.1f;
    if (aceito) {
      InclinacaoFinal = x;
      VO2Alvo = VO2Esteira(VelocidadeFinal, InclinacaoFinal);
    }
  }
  if (aceito) AtualizaTaxasDaRampa();
  MostraValores();
}

// Converts the typed time and replaces DuracaoTeste and TempoValido only when that succeeds.
// Otherwise the message is shown, the last valid text returns and the ramp stays as it was.
void TpFrmProtocoloRampa::SaiDuracao() {
  QString texto = pEditDuracao->text();
  int segundos = 0;
  if (!ConverteTempoMMSS(texto, segundos)) {
    MostraMensagem("Por favor, digite o tempo no formato mm:ss", "Atenção!", MB_OK);
    pEditDuracao->setText(TempoValido);
    return;
  }
  DuracaoTeste = segundos;
  TempoValido = texto;
  pEditDuracao->setText(texto);
  AtualizaTaxasDaRampa();
  MostraValores();
}

// Lets the user pick the VO2 formula or type its two terms, starting from those in use. The
// settings change only when the dialog ends with 1.
void TpFrmProtocoloRampa::EscolheFormula() {
  TpFrmDialogoConfigGerais& c = ConfigRampa();
  TpFrmConfigurarVO2Rampa formula(this);
  formula.pEditCorrecaoVO2Termo1->setText(FormatFloat("##0.000", T1));
  formula.pEditCorrecaoVO2Termo2->setText(FormatFloat("##0.000", T2));
  formula.TermoOutra1 = T1;
  formula.TermoOutra2 = T2;
  formula.FormulaAtual = -1;
  // A stored number outside 0 to 3 is brought into that range, so that it names an existing
  // button. Choice 3 is the one whose terms are the user's own, shown on the second page.
  const int escolhida = std::clamp(int(c.FormulaVO2Rampa), 0, 3);
  if (escolhida == 3) {
    formula.FormulaAtual = 3;  // the stored terms stay in the edits
    formula.pRadioGroupFormula->button(3)->setChecked(true);
    formula.pNotebook->setCurrentIndex(1);
  } else {
    formula.EscolheFormula(escolhida);
  }
  formula.FormulaAtual = escolhida;
  if (formula.exec() != 1) return;
  c.FormulaVO2Rampa = formula.pRadioGroupFormula->checkedId();
  c.FatorCorrecaoRampa1 = static_cast<float>(StrToFloat(formula.pEditCorrecaoVO2Termo1->text()));
  c.FatorCorrecaoRampa2 = static_cast<float>(StrToFloat(formula.pEditCorrecaoVO2Termo2->text()));
  c.AlteracoesPendentes = true;
  // LeContexto runs only when the window is shown, so the copies used by the calculation are
  // refreshed here. The target VO2 is kept and the end values are recalculated to reach it with
  // the new terms.
  T1 = c.FatorCorrecaoRampa1;
  T2 = c.FatorCorrecaoRampa2;
  CalculaRampaPeloVO2();
  AtualizaTaxasDaRampa();
  MostraValores();
}
