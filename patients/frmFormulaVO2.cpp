/*
 * Keeps the formula choices, a page and two term edits in step, and ends the dialog with 1 or 2. A
 * click on a choice runs EscolheFormula, which fills the terms from the table below or from the
 * last typed ones. Typing in a term runs TermoDigitado, which moves the choice to the free formula
 * and remembers the terms. FormulaAtual links the two paths, and Ok checks the texts only for the
 * free formula.
 */
#include "frmFormulaVO2.h"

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

#include "CentraJanela.h"
#include "Dialogs.h"
#include "Numbers.h"

QPointer<TpFrmConfigurarVO2Rampa> pFrmConfigurarVO2Rampa;

namespace {

// A row's position in the table is also its radio button's id, and pagina is the index of its page
// in pNotebook.
struct FormulaRampa {
  const char* nome;
  float t1, t2;
  int pagina;
};
// With the first Foster row an ACSM value of 30 becomes 0.694 × 30 + 3.33 = 24.15. EscolheFormula
// does not read the terms of the first and last rows: it writes 1 and 0 itself, or takes
// TermoOutra1 and TermoOutra2.
const FormulaRampa FormulasRampa[] = {
    {"ACSM", 1, 0, 0},
    {"Foster (com suporte das mãos)", 0.694f, 3.33f, 1},
    {"Foster (sem suporte das mãos) ", 0.869f, -0.07f, 1},
    {"Outra", 0, 0, 1},
};
// Must stay equal to the position of the "Outra" row.
constexpr int IndiceOutra = 3;

void ErroTermos(const char* texto) { MostraMensagem(texto, "Dados incorretos!", MB_OK); }

}  // namespace

TpFrmConfigurarVO2Rampa::TpFrmConfigurarVO2Rampa(QWidget* dono) : QDialog(dono) {
  pFrmConfigurarVO2Rampa = this;
  setWindowTitle("Fórmula de predição de VO2 a ser atingido");
  resize(526, 237);
  auto* principal = new QVBoxLayout(this);
  auto* grupo = new QGroupBox("Fórmula utilizada");
  auto* radios = new QGridLayout(grupo);
  pRadioGroupFormula = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(FormulasRampa[i].nome);
    pRadioGroupFormula->addButton(radio, i);
    radios->addWidget(radio, i % 2, i / 2);
  }
  principal->addWidget(grupo);

  pNotebook = new QStackedWidget;
  auto* acsm = new QWidget;
  auto* equacoes = new QVBoxLayout(acsm);
  for (const char* linha :
       {"VO2 = 0,2 × vel + 0,9 × vel × incl + 3,5   -> corrida", "VO2 = 0,1 × vel + 1,8 × vel × incl + 3,5   -> caminhada",
        "VO2 -> ml/kg.min", "vel -> m/min", "incl -> grau fracional (%/100)"})
    equacoes->addWidget(new QLabel(linha));
  pNotebook->addWidget(acsm);
  auto* outra = new QWidget;
  auto* termos = new QHBoxLayout(outra);
  pEditCorrecaoVO2Termo1 = new QLineEdit("1");
  pEditCorrecaoVO2Termo2 = new QLineEdit("0");
  termos->addWidget(new QLabel("VO2 = "));
  termos->addWidget(pEditCorrecaoVO2Termo1);
  termos->addWidget(new QLabel(" * VO2(ACSM) + "));
  termos->addWidget(pEditCorrecaoVO2Termo2);
  termos->addWidget(new QLabel("VO2 em ml/kg.min"));
  pNotebook->addWidget(outra);
  principal->addWidget(pNotebook);

  pBotaoOk = new QPushButton("&Ok");
  pBotaoCancelar = new QPushButton("&Cancelar");
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  principal->addLayout(botoes);
  connect(pBotaoOk, &QPushButton::clicked, this, &TpFrmConfigurarVO2Rampa::Ok);
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(pRadioGroupFormula, &QButtonGroup::idClicked, this, &TpFrmConfigurarVO2Rampa::EscolheFormula);
  // textEdited fires for typing but not for setText, so the terms written by EscolheFormula do not
  // switch the choice to "Outra".
  connect(pEditCorrecaoVO2Termo1, &QLineEdit::textEdited, this, &TpFrmConfigurarVO2Rampa::TermoDigitado);
  connect(pEditCorrecaoVO2Termo2, &QLineEdit::textEdited, this, &TpFrmConfigurarVO2Rampa::TermoDigitado);
  // setChecked does not emit idClicked; the page, the terms and FormulaAtual already start at
  // ACSM.
  pRadioGroupFormula->button(0)->setChecked(true);
}

void TpFrmConfigurarVO2Rampa::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CentraNaJanelaPrincipal(this);
}

void TpFrmConfigurarVO2Rampa::EscolheFormula(int indice) {
  pRadioGroupFormula->button(indice)->setChecked(true);
  // Choosing the current formula again leaves the typed texts as they are.
  if (indice == FormulaAtual) return;
  const FormulaRampa& f = FormulasRampa[indice];
  pNotebook->setCurrentIndex(f.pagina);
  if (indice == 0) {
    pEditCorrecaoVO2Termo1->setText("1");
    pEditCorrecaoVO2Termo2->setText("0");
  } else {
    const float t1 = indice == IndiceOutra ? TermoOutra1 : f.t1;
    const float t2 = indice == IndiceOutra ? TermoOutra2 : f.t2;
    pEditCorrecaoVO2Termo1->setText(FormatFloat("##0.000", t1));
    pEditCorrecaoVO2Termo2->setText(FormatFloat("##0.000", t2));
  }
  FormulaAtual = indice;
}

void TpFrmConfigurarVO2Rampa::TermoDigitado() {
  pRadioGroupFormula->button(IndiceOutra)->setChecked(true);
  pNotebook->setCurrentIndex(1);
  FormulaAtual = IndiceOutra;
  // Text that is no number, such as an empty field, counts as 0 here; Ok reads the text again and
  // refuses it.
  TermoOutra1 = StrToFloatDef(pEditCorrecaoVO2Termo1->text(), 0);
  TermoOutra2 = StrToFloatDef(pEditCorrecaoVO2Termo2->text(), 0);
}

void TpFrmConfigurarVO2Rampa::Ok() {
  if (pRadioGroupFormula->checkedId() != IndiceOutra) return done(1);
  double t1 = 0, t2 = 0;
  if (!TryStrToFloat(pEditCorrecaoVO2Termo1->text(), t1)) {
    ErroTermos("Verifique a digitação dos parâmetros.");
    ErroTermos("O primeiro termo de correção não pode ser igual a zero.");
    return;
  }
  if (!TryStrToFloat(pEditCorrecaoVO2Termo2->text(), t2)) return ErroTermos("Verifique a digitação dos parâmetros.");
  // With a zero first term the ACSM value would drop out and VO2 would be the second term at every
  // load.
  if (t1 == 0) return ErroTermos("O primeiro termo de correção não pode ser igual a zero.");
  done(1);
}
