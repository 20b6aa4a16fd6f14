/*
 * Runs the window that sets the recovery phase: fixed speed or load and grade, or percentages of
 * the last stage, plus the minutes between records. The fields are filled from the settings when
 * the window is shown or the type is switched, and checked as the user leaves them. Two flags
 * record which of the value fields were typed in, and done uses them to write back only those
 * values when OK is pressed. Fixed speeds are stored in km/h and shown in the chosen unit.
 */
#include "frmRecuperacao.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CentraJanela.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "TEntradaNumerica.h"
#include "frmDialogoConfigGerais.h"

QPointer<TpFrmRecuperacao> pFrmRecuperacao;

namespace {

// Stored speeds are in km/h. The first factor is for showing them in mph, the second for checking
// and storing a typed mph value.
constexpr float ParaMilhas = 0.62137119f;
constexpr float DeMilhas = 1.609344f;

TpFrmDialogoConfigGerais& ConfigRecuperacao() { return *pFrmDialogoConfigGerais; }

void ErroRecuperacao(const QString& texto) { MostraMensagem(texto, "Tolvex", MB_OK, IconeDialogo::Erro); }

}  // namespace

TpFrmRecuperacao::TpFrmRecuperacao(QWidget* dono) : QDialog(dono) {
  pFrmRecuperacao = this;
  setWindowTitle("Recuperação");
  resize(324, 245);
  auto* principal = new QVBoxLayout(this);
  auto* grupoTipo = new QGroupBox("Tipo de protocolo");
  auto* tipo = new QVBoxLayout(grupoTipo);
  // The ids carry meaning: Fixo() tests for 0, and showEvent picks the button by the same numbers.
  pRadioGroupTipo = new QButtonGroup(this);
  pRadioFixo = new QRadioButton("Fixo ");
  pRadioDependente = new QRadioButton("Dependente do último estágio");
  pRadioGroupTipo->addButton(pRadioFixo, 0);
  pRadioGroupTipo->addButton(pRadioDependente, 1);
  tipo->addWidget(pRadioFixo);
  tipo->addWidget(pRadioDependente);
  principal->addWidget(grupoTipo);

  pGroupBoxValores = new QGroupBox;
  auto* valores = new QGridLayout(pGroupBoxValores);
  pLabelVelocidade = new QLabel("Veloc");
  pEditVelocidade = new QLineEdit;
  pEditVelocidade->setMaxLength(5);
  pLabelUnidadeVelocidade = new QLabel;
  pLabelInclinacao = new QLabel("Inclin.");
  pEditInclinacao = new QLineEdit;
  pEditInclinacao->setMaxLength(5);
  pLabelUnidadeInclinacao = new QLabel("%");
  valores->addWidget(pLabelVelocidade, 0, 0);
  valores->addWidget(pEditVelocidade, 0, 1);
  valores->addWidget(pLabelUnidadeVelocidade, 0, 2);
  valores->addWidget(pLabelInclinacao, 1, 0);
  valores->addWidget(pEditInclinacao, 1, 1);
  valores->addWidget(pLabelUnidadeInclinacao, 1, 2);
  principal->addWidget(pGroupBoxValores);

  auto* tempo = new QHBoxLayout;
  tempo->addWidget(new QLabel("Tempo entre registros"));
  pEditTempoEntreRegistros = new QLineEdit;
  pEditTempoEntreRegistros->setMaxLength(1);
  tempo->addWidget(pEditTempoEntreRegistros);
  tempo->addWidget(new QLabel("min."));
  principal->addLayout(tempo);

  pBotaoOk = new QPushButton("&OK");
  pBotaoCancelar = new QPushButton("&Cancelar");
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(pBotaoOk);
  botoes->addWidget(pBotaoCancelar);
  principal->addLayout(botoes);
  // Both buttons end in the overridden done, where 1 stores the values and any other result leaves
  // the settings alone. Closing with Escape also arrives there, through QDialog::reject, with 0.
  connect(pBotaoOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(pBotaoCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(pRadioGroupTipo, &QButtonGroup::idClicked, this, &TpFrmRecuperacao::MudaTipo);

  // Speed and grade: digits, one decimal separator, backspace.
  const auto teclasDecimais = [this](QLineEdit* edit, bool& digitada) {
    auto* entrada = new TEntradaNumerica(edit);
    // An accepted key, backspace included, marks the field as typed; a refused one marks nothing.
    // A second decimal separator is refused while the text already has one. The flag is a member
    // of the window passed by reference, so it outlives this constructor.
    entrada->AceitaTecla = [this, edit, &digitada](QChar c) {
      const bool separador = c == Formato().SeparadorDecimal;
      const bool aceita = separador ? !edit->text().contains(c) : (c.isDigit() || c == '\b');
      if (aceita) {
        RecuperacaoAlterada = true;
        digitada = true;
      }
      return aceita;
    };
    return entrada;
  };
  teclasDecimais(pEditVelocidade, velocidadeDigitada_)->AoSair = [this] { SaiVelocidade(); };
  teclasDecimais(pEditInclinacao, inclinacaoDigitada_)->AoSair = [this] { SaiInclinacao(); };
  auto* tempoEntrada = new TEntradaNumerica(pEditTempoEntreRegistros);
  // One digit from 1 to 9, so the interval cannot be typed as 0; the edit's length limit of 1
  // excludes longer numbers.
  tempoEntrada->AceitaTecla = [](QChar c) { return (c >= '1' && c <= '9') || c == '\b'; };
  tempoEntrada->AoSair = [this] { SaiTempo(); };
}

// The opener's choice goes before the stored setting, so a change not yet saved there already
// decides what is shown. Type 0 is the treadmill. Milhas works the same way, with unit 0 for mph.
bool TpFrmRecuperacao::Bicicleta() const { return TipoErgometroEscolhido.value_or(ConfigRecuperacao().TipoErgometro) != 0; }

bool TpFrmRecuperacao::Milhas() const { return UnidadeVelocidadeEscolhida.value_or(ConfigRecuperacao().UnidadeVelocidade) == 0; }

bool TpFrmRecuperacao::Fixo() const { return pRadioGroupTipo->checkedId() == 0; }

// Picks the setting behind the first field from the type and the ergometer. Percentages have no
// unit, so only a fixed treadmill speed is converted: 5 km/h comes back as about 3.1 in mph.
float TpFrmRecuperacao::VelocidadeArmazenada() const {
  const TpFrmDialogoConfigGerais& c = ConfigRecuperacao();
  if (!Fixo()) return Bicicleta() ? c.PercCargaRecuperacao : c.PercVelocRecuperacao;
  if (Bicicleta()) return c.CargaRecuperacao;
  return Milhas() ? c.VelocRecuperacao * ParaMilhas : float(c.VelocRecuperacao);
}

float TpFrmRecuperacao::InclinacaoArmazenada() const {
  return Fixo() ? ConfigRecuperacao().InclRecuperacao : ConfigRecuperacao().PercInclRecuperacao;
}

void TpFrmRecuperacao::Escreve(QLineEdit* edit, float valor) {
  // Only a fixed bicycle load is written in whole watts; speeds, grades and percentages get one
  // decimal.
  const bool semDecimais = edit == pEditVelocidade && Bicicleta() && Fixo();
  edit->setText(FormatFloat(semDecimais ? "###0" : "#0.0", valor));
}

void TpFrmRecuperacao::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  CentraNaJanelaPrincipal(this);
  RecuperacaoAlterada = false;
  // The type must be checked before MostraValores, which reads it through Fixo(). Setting it from
  // code does not emit idClicked, so MudaTipo does not run and the window opens as unchanged.
  pRadioGroupTipo->button(ConfigRecuperacao().RecuperacaoFixa ? 0 : 1)->setChecked(true);
  const bool esteira = !Bicicleta();
  for (QWidget* w : {static_cast<QWidget*>(pLabelInclinacao), static_cast<QWidget*>(pEditInclinacao),
                     static_cast<QWidget*>(pLabelUnidadeInclinacao)})
    w->setVisible(esteira);
  pLabelVelocidade->setText(esteira ? "Veloc" : "Carga");
  MostraValores();
  pEditTempoEntreRegistros->setText(QString::number(ConfigRecuperacao().TempoEntreRegistrosRecuperacao));
}

void TpFrmRecuperacao::MostraValores() {
  // The fields are about to be refilled from the settings, so nothing counts as typed any more.
  velocidadeDigitada_ = inclinacaoDigitada_ = false;
  if (Fixo()) {
    pGroupBoxValores->setTitle("Protocolo de recuperação fixo");
    pLabelUnidadeVelocidade->setText(Bicicleta() ? "W" : Milhas() ? "mph" : "km/h");
  } else {
    pGroupBoxValores->setTitle("Percentuais do último estágio");
    pLabelUnidadeVelocidade->setText("%");
  }
  Escreve(pEditVelocidade, VelocidadeArmazenada());
  Escreve(pEditInclinacao, InclinacaoArmazenada());
}

// Switching the type drops what was typed for the previous one and shows the stored values of the
// new one. The change is flagged here so that OK stores the new type even if no value is typed.
void TpFrmRecuperacao::MudaTipo() {
  RecuperacaoAlterada = true;
  MostraValores();
}

// Refuses an entry: shows the reason, puts the stored value back and returns the focus to the
// field. The field's typed flag is cleared, so that done keeps the stored number instead of
// reading the rounded text.
void TpFrmRecuperacao::Restaura(QLineEdit* edit, float armazenado, const QString& mensagem) {
  ErroRecuperacao(mensagem);
  (edit == pEditVelocidade ? velocidadeDigitada_ : inclinacaoDigitada_) = false;
  Escreve(edit, armazenado);
  edit->setFocus();
}

void TpFrmRecuperacao::SaiVelocidade() {
  // With nothing typed, the stored value is simply written again and no limit is checked.
  if (!velocidadeDigitada_) return Escreve(pEditVelocidade, VelocidadeArmazenada());
  // The text to fall back on is set before the conversion, which can fail on what was typed.
  pDataModuleTolvex->TextoAnteriorEdit = FormatFloat("#0.0", VelocidadeArmazenada());
  const float x = StrToFloat(pEditVelocidade->text());
  const float maxima = ConfigRecuperacao().VelocidadeMaximaEsteira;
  if (!Fixo()) {
    if (x < 0 || x > 100) return Restaura(pEditVelocidade, VelocidadeArmazenada(), "O valor deve ser menor que 100%");
  } else if (Bicicleta()) {
    if (x < 0 || x > 1000)
      return Restaura(pEditVelocidade, VelocidadeArmazenada(),
                      "A carga da bicicleta deve estar entre 0 e " + FormatFloat("#0.0", 1000) + " W.");
  } else if (Milhas()) {
    // The limit is held in km/h, so the typed mph value is converted before comparing. With a
    // maximum of 16 km/h, 10 mph is 16.09 km/h and is refused, and the message gives the limit as
    // 9.9 mph.
    if (x * DeMilhas < 0 || x * DeMilhas > maxima)
      return Restaura(pEditVelocidade, VelocidadeArmazenada(),
                      "A velocidade deve estar entre 0 e " + FormatFloat("#0.0", maxima * ParaMilhas) + " mph.");
  } else if (x < 0 || x > maxima) {
    return Restaura(pEditVelocidade, VelocidadeArmazenada(),
                    "A velocidade deve estar entre 0 e " + FormatFloat("#0.0", maxima) + " km/h.");
  }
  pEditVelocidade->setText(FormatFloat(Bicicleta() ? "0" : "#0.0", x));
}

// Follows the steps of SaiVelocidade for the grade. The limit is 100 for a percentage of the last
// stage and the treadmill's maximum for a fixed grade; no unit conversion is needed.
void TpFrmRecuperacao::SaiInclinacao() {
  if (!inclinacaoDigitada_) return Escreve(pEditInclinacao, InclinacaoArmazenada());
  pDataModuleTolvex->TextoAnteriorEdit = FormatFloat("#0.0", InclinacaoArmazenada());
  const float x = StrToFloat(pEditInclinacao->text());
  const float maxima = ConfigRecuperacao().InclinacaoMaximaEsteira;
  if (!Fixo() && (x < 0 || x > 100))
    return Restaura(pEditInclinacao, InclinacaoArmazenada(),
                    "O percentual da inclinação da esteira deve estar entre 0 e 100%, em relação ao último "
                    "estágio.");
  if (Fixo() && (x < 0 || x > maxima))
    return Restaura(pEditInclinacao, InclinacaoArmazenada(),
                    "A inclinação da esteira deve estar entre 0 e " + FormatFloat("#0.0", maxima) + "%.");
  pEditInclinacao->setText(FormatFloat("#0.0", x));
}

// An empty field or anything outside 1 to 9 returns to the stored interval.
void TpFrmRecuperacao::SaiTempo() {
  int tempo = 0;
  if (TryStrToInt(pEditTempoEntreRegistros->text().trimmed(), tempo) && tempo >= 1 && tempo <= 9)
    RecuperacaoAlterada = true;
  else
    pEditTempoEntreRegistros->setText(QString::number(ConfigRecuperacao().TempoEntreRegistrosRecuperacao));
}

// Writes the settings only for result 1, before the window closes, and overrides the base method
// so that every way of ending the dialog passes here.
void TpFrmRecuperacao::done(int resultado) {
  if (resultado == 1) {
    TpFrmDialogoConfigGerais& c = ConfigRecuperacao();
    // An edit the user did not change keeps the stored value exactly.
    const auto valor = [](QLineEdit* edit, bool digitada, float armazenado, float fator = 1.0f) {
      // The text is rounded, so reading back an untouched field would shift the setting: 5 km/h is
      // shown as 3.1 mph, which converts to 4.99. Only a typed field is read, and fator brings a
      // typed mph speed to km/h.
      return digitada ? static_cast<float>(StrToFloat(edit->text().trimmed()) * fator) : armazenado;
    };
    try {
      if (RecuperacaoAlterada) {
        c.AlteracoesPendentes = true;
        c.RecuperacaoFixa = Fixo();
        // Only the fields for the chosen type and ergometer are assigned; the settings of the
        // other combinations keep their values.
        if (Fixo() && Bicicleta()) {
          c.CargaRecuperacao = valor(pEditVelocidade, velocidadeDigitada_, c.CargaRecuperacao);
        } else if (Fixo()) {
          c.VelocRecuperacao =
              valor(pEditVelocidade, velocidadeDigitada_, c.VelocRecuperacao, Milhas() ? DeMilhas : 1.0f);
          c.InclRecuperacao = valor(pEditInclinacao, inclinacaoDigitada_, c.InclRecuperacao);
        } else if (Bicicleta()) {
          c.PercCargaRecuperacao = valor(pEditVelocidade, velocidadeDigitada_, c.PercCargaRecuperacao);
        } else {
          c.PercVelocRecuperacao = valor(pEditVelocidade, velocidadeDigitada_, c.PercVelocRecuperacao);
          c.PercInclRecuperacao = valor(pEditInclinacao, inclinacaoDigitada_, c.PercInclRecuperacao);
        }
      }
      // The interval is taken on OK whether or not the other values changed, and a text that is
      // not a number keeps the stored one.
      c.TempoEntreRegistrosRecuperacao =
          StrToIntDef(pEditTempoEntreRegistros->text().trimmed(), c.TempoEntreRegistrosRecuperacao);
    } catch (const std::exception& erro) {
      pDataModuleTolvex->AppException(this, erro);
      // Returning without calling the base method leaves the window open after the error, so the
      // user can correct the entry.
      return;
    }
  }
  RecuperacaoAlterada = false;
  QDialog::done(resultado);
}
