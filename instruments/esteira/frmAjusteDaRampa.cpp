/*
 * Lets the user type a new speed or grade, or a load on a bicycle, and keeps the result in the
 * public target fields for the caller to read after the dialog closes. The constructor builds the
 * widgets and then calls FormShow, which loads them from the dialog's copy of the starting data.
 * The event filter drives the editing: focus in saves the field's text, and focus out or Enter
 * runs the matching exit handler. That handler checks the entry, computes the other value for
 * equal oxygen uptake and passes both to Propoe. Speeds are held in km/h and become mph only in
 * the text.
 */
#include "frmAjusteDaRampa.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Dialogs.h"
#include "EntradaDecimal.h"
#include "Numbers.h"

namespace {
// One factor for each direction: typed mph are multiplied by this one, shown km/h by the next. 10
// km/h is shown as 6.2 mph, and 6.2 typed back gives about 9.98 km/h.
constexpr double FrmAjusteKmPorMilha = 1.609344;
constexpr double FrmAjusteMilhasPorKm = 0.62137119;
}  // namespace

TpFrmAjusteDaRampa::TpFrmAjusteDaRampa(const TDadosAjusteRampa& dados, QWidget* dono)
    : QDialog(dono), dados_(dados), coeficientes_(CoeficientesVO2(dados.TipoExercicio)) {
  setObjectName("pFrmAjusteDaRampa");
  setWindowTitle("Ajuste do Protocolo de Rampa");
  auto* layout = new QVBoxLayout(this);
  // Builds one group with a read-only current value and an editable desired one. The field
  // pointers are references to the members, filled in here; the unit label pointers may be null,
  // and the label then keeps its "%".
  const auto grupo = [this, layout](const char* nome, const QString& legenda, QLineEdit*& atual,
                                    const char* nomeAtual, QLineEdit*& desejada, const char* nomeDesejada,
                                    QLabel** unidadeAtual, QLabel** unidadeDesejada) {
    auto* g = new QGroupBox(legenda, this);
    g->setObjectName(nome);
    auto* grade = new QGridLayout(g);
    atual = new QLineEdit(g);
    atual->setObjectName(nomeAtual);
    atual->setReadOnly(true);
    desejada = new QLineEdit(g);
    desejada->setObjectName(nomeDesejada);
    for (QLineEdit* e : {atual, desejada}) e->setMaxLength(6);
    grade->addWidget(new QLabel("Atual", g), 0, 0);
    grade->addWidget(atual, 0, 1);
    grade->addWidget(new QLabel("Desejada", g), 1, 0);
    grade->addWidget(desejada, 1, 1);
    QLabel* ua = new QLabel("%", g);
    QLabel* ud = new QLabel("%", g);
    grade->addWidget(ua, 0, 2);
    grade->addWidget(ud, 1, 2);
    if (unidadeAtual) *unidadeAtual = ua;
    if (unidadeDesejada) *unidadeDesejada = ud;
    // Only the desired field is watched, as the current one is read-only.
    desejada->installEventFilter(this);
    layout->addWidget(g);
    return g;
  };
  pGroupBoxVelocidade = grupo("pGroupBoxVelocidade", "Velocidade", pEditVelAtual, "pEditVelAtual", pEditVelDesejada,
                              "pEditVelDesejada", &pLabelUnidadeVelocidadeAtual, &pLabelUnidadeVelocidadeDesejada);
  pLabelUnidadeVelocidadeAtual->setObjectName("pLabelUnidadeVelocidadeAtual");
  pLabelUnidadeVelocidadeDesejada->setObjectName("pLabelUnidadeVelocidadeDesejada");
  pGroupBoxInclinacao = grupo("pGroupBoxInclinacao", QString::fromUtf8("Inclinação"), pEditInclinacaoAtual,
                              "pEditInclinacaoAtual", pEditInclinacaoDesejada, "pEditInclinacaoDesejada", nullptr,
                              nullptr);
  auto* botoes = new QHBoxLayout;
  pBotaoOK = new QPushButton("&OK", this);
  pBotaoOK->setObjectName("pBotaoOK");
  pBotaoCancelar = new QPushButton("&Cancelar", this);
  pBotaoCancelar->setObjectName("pBotaoCancelar");
  for (QPushButton* b : {pBotaoOK, pBotaoCancelar}) botoes->addWidget(b);
  layout->addLayout(botoes);
  connect(pBotaoOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  // Has to come last, as it writes to the widgets created above.
  FormShow();
}

void TpFrmAjusteDaRampa::FormShow() {
  // On a bicycle the speed fields carry the load in watts, and the speed and grade targets stay at
  // 0.
  if (dados_.Bicicleta) {
    CargaDesejada = dados_.CargaAtual;
    pGroupBoxInclinacao->hide();
    pGroupBoxVelocidade->setTitle("Carga");
    pLabelUnidadeVelocidadeAtual->setText("W");
    pLabelUnidadeVelocidadeDesejada->setText("W");
    pEditVelAtual->setText(FormatFloat("###0", CargaDesejada));
    pEditVelDesejada->setText(FormatFloat("###0", CargaDesejada));
    return;
  }
  VelocidadeDesejada = dados_.VelocidadeAtual;
  InclinacaoDesejada = dados_.InclinacaoAtual;
  pGroupBoxInclinacao->show();
  pGroupBoxVelocidade->setTitle("Velocidade");
  const QString unidade = dados_.Mph ? "mph" : "km/h";
  pLabelUnidadeVelocidadeAtual->setText(unidade);
  pLabelUnidadeVelocidadeDesejada->setText(unidade);
  pEditVelAtual->setText(FormatFloat("#0.0", dados_.VelocidadeAtual * (dados_.Mph ? FrmAjusteMilhasPorKm : 1.0)));
  pEditInclinacaoAtual->setText(FormatFloat("#0.0", dados_.InclinacaoAtual));
  MostraDesejados();
}

void TpFrmAjusteDaRampa::MostraDesejados() {
  pEditVelDesejada->setText(FormatFloat("#0.0", VelocidadeDesejada * (dados_.Mph ? FrmAjusteMilhasPorKm : 1.0)));
  pEditInclinacaoDesejada->setText(FormatFloat("#0.0", InclinacaoDesejada));
}

void TpFrmAjusteDaRampa::pEditVelDesejadaEnter() { TextoVelocidadeAnterior = pEditVelDesejada->text(); }
void TpFrmAjusteDaRampa::pEditInclinacaoDesejadaEnter() { TextoInclinacaoAnterior = pEditInclinacaoDesejada->text(); }

void TpFrmAjusteDaRampa::pEditVelDesejadaExit() {
  // An untouched text must not be read back: it is rounded to one decimal, so parsing it would
  // shift the target and propose a new grade although nothing was typed.
  if (pEditVelDesejada->text() == TextoVelocidadeAnterior) return;
  const double valor = StrToFloat(pEditVelDesejada->text());
  if (dados_.Bicicleta) {
    // A load outside 0 to 1000 falls back to the current one: 1200 typed with a current load of
    // 150 gives 150.
    CargaDesejada = valor >= 0 && valor <= 1000 ? static_cast<float>(valor) : dados_.CargaAtual;
    pEditVelDesejada->setText(FormatFloat("###0", CargaDesejada));
    // Enter leaves the focus in the field, so the new text is saved here to keep the later focus
    // out from handling it again.
    TextoVelocidadeAnterior = pEditVelDesejada->text();
    return;
  }
  // Converted before the range test, since VelocidadeMaxima is compared in km/h: 6.0 mph is tested
  // as about 9.66.
  const float v = static_cast<float>(dados_.Mph ? valor * FrmAjusteKmPorMilha : valor);
  const bool aceita = v >= 0 && v <= dados_.VelocidadeMaxima;
  // The uptake to keep comes from the current speed and grade, not from the last proposal, so
  // repeated edits do not add up rounding errors.
  const float vo2 = VO2Esteira(coeficientes_, dados_.VelocidadeAtual, dados_.InclinacaoAtual);
  // The 0 of a refused entry is a filler that Propoe ignores.
  Propoe(aceita, v, aceita ? InclinacaoParaVO2(coeficientes_, vo2, v, dados_.InclinacaoMaxima) : 0);
}

// The proposed pair, or the current targets when the entry was refused.
void TpFrmAjusteDaRampa::Propoe(bool aceita, float velocidade, float inclinacao) {
  // A refused entry also drops an earlier accepted proposal, because both targets return to the
  // values the dialog opened with.
  VelocidadeDesejada = aceita ? velocidade : dados_.VelocidadeAtual;
  InclinacaoDesejada = aceita ? inclinacao : dados_.InclinacaoAtual;
  MostraDesejados();
  // Both fields were rewritten, so both saved texts are renewed; otherwise the next exit would
  // take the program's own text for an edit.
  TextoVelocidadeAnterior = pEditVelDesejada->text();
  TextoInclinacaoAnterior = pEditInclinacaoDesejada->text();
}

void TpFrmAjusteDaRampa::pEditInclinacaoDesejadaExit() {
  if (pEditInclinacaoDesejada->text() == TextoInclinacaoAnterior) return;
  const float g = static_cast<float>(StrToFloat(pEditInclinacaoDesejada->text()));
  // A typed grade is held to the settings' limit, while the grade proposed for a typed speed is
  // computed with the driver's limit.
  const bool aceita = g >= 0 && g <= dados_.InclinacaoMaximaEsteira;
  const float vo2 = VO2Esteira(coeficientes_, dados_.VelocidadeAtual, dados_.InclinacaoAtual);
  Propoe(aceita, aceita ? VelocidadeParaVO2(coeficientes_, vo2, g, dados_.VelocidadeMaxima) : 0, g);
}

// A text that is not a number gets the conversion message and changes nothing.
void TpFrmAjusteDaRampa::Protege(void (TpFrmAjusteDaRampa::*manipulador)()) {
  // The handlers run inside eventFilter, and Qt does not support exceptions passing through its
  // event delivery, so they are caught here. The number is parsed before any target is assigned,
  // which is why a failed entry leaves the targets as they were.
  try {
    (this->*manipulador)();
  } catch (const std::exception& erro) {
    MostraMensagem(QString::fromUtf8(erro.what()), QCoreApplication::applicationName(), MB_OK, IconeDialogo::Erro,
                   0, this);
  }
}

bool TpFrmAjusteDaRampa::eventFilter(QObject* alvo, QEvent* e) {
  const bool velocidade = alvo == pEditVelDesejada;
  if (!velocidade && alvo != pEditInclinacaoDesejada) return QDialog::eventFilter(alvo, e);
  const auto sai = velocidade ? &TpFrmAjusteDaRampa::pEditVelDesejadaExit
                              : &TpFrmAjusteDaRampa::pEditInclinacaoDesejadaExit;
  switch (e->type()) {
    case QEvent::FocusIn:
      if (velocidade)
        pEditVelDesejadaEnter();
      else
        pEditInclinacaoDesejadaEnter();
      // False lets the line edit handle the focus change too, for its cursor and selection.
      return false;
    case QEvent::FocusOut:
      Protege(sai);
      return false;
    case QEvent::KeyPress: {
      const auto* tecla = static_cast<QKeyEvent*>(e);
      if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        Protege(sai);
        // True consumes the key, so Enter applies the value without reaching the dialog, where it
        // would press the default button.
        return true;
      }
      // A true result drops the key before the field sees it.
      return FiltraTeclaEntradaEsteira(qobject_cast<QLineEdit*>(alvo), tecla);
    }
    default:
      return false;
  }
}
