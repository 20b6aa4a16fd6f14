#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "../../storage/AmbienteBase.h"
#include "../AmbienteConsole.h"
#include "../PassosExame.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "DvlTimer.h"
#include "EntradaVoran.h"
#include "Espera.h"
#include "RespostaModal.h"
#include "ServicosJanelas.h"
#include "SimEsteiraKT.h"
#include "SimModuloUSB.h"
#include "TDBComboBox.h"
#include "TDBEdit.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "frmPaciente.h"
#include "main.h"

namespace {
const QString PacienteRepetido = "Já existe um paciente com mesmo nome e data de nascimento cadastrado.";

// How the patient window is answered when "Novo" or "Abrir" opens it.
enum class Entrada {
  Novo,       // a new patient typed in the "Dados" tab, then "&Novo exame"
  Existente,  // "Abrir": "Novo exame" for the patient the list stands on
};

// What one "Novo" or "Abrir" left: whether the window was still open after the new exam was asked
// (then cancelled), the console's mode, the exam's patient, and its records in order: kind, number.
struct Visto {
  bool janelaAberta = false;
  int modo = -1;
  QString paciente;
  int automaticos = 0;
  QList<QPair<int, int>> registros;
};

// Opens the patient window through the console and answers it as the row says.
void AbrePaciente(TpJanelaMonitorECG& janela, Entrada entrada, const QString& nome, Visto& v) {
  bool respondida = false;
  const auto resposta = RespondeA<TpFrmPaciente>([&](TpFrmPaciente* j) {
    if (respondida) {  // the new exam was refused: the window stays open
      v.janelaAberta = true;
      j->pBotaoCancelar->click();
      return;
    }
    respondida = true;
    if (entrada == Entrada::Existente) return j->pBotaoNovoExame->click();
    QTest::keyClicks(j->pDBEditNome, nome);
    QTest::mouseClick(j->pDBEditDataNascimento, Qt::LeftButton, {}, QPoint(3, 5));
    QTest::keyClicks(j->pDBEditDataNascimento, "20051970");
    QTest::keyClicks(j->pDBEditRegistroClinico, "R1");
    j->pDBComboBoxSexo->setCurrentIndex(0);
    j->pBotaoNovoExame2->click();
  });
  janela.TimerCronometro()->AjustarFiIntervalo(3600 * 1000);
  janela.Acao(entrada == Entrada::Novo ? "pMenuItemNovo" : "pMenuItemAbrir")->trigger();
  v.modo = janela.ModoDoExame();
}

// Nine seconds of exercise (the records of leaving rest and of each stage's end), then F8, F9 and F7,
// each waited for; the exam is saved and closed.
void RegistraESalva(TpJanelaMonitorECG& janela, RespondedorFila& respostas, Visto& v) {
  TClientDataSet& registros = pDataModuleTolvex->pTableRegistros;
  v.paciente = pDataModuleTolvex->pTablePacientes.FieldByName("NOME").AsString();
  ConfirmaFaseExame(janela);
  QTest::keyClick(&janela, Qt::Key_F1);
  for (int s = 1; s <= 9; ++s) Tica(janela);
  EsperaAte([&] { return registros.RecordCount() >= 4; }, 30000);
  v.automaticos = registros.RecordCount();
  for (const Qt::Key tecla : {Qt::Key_F8, Qt::Key_F9, Qt::Key_F7}) {
    const int antes = registros.RecordCount();
    QTest::keyClick(&janela, tecla);
    EsperaAte([&] { return registros.RecordCount() > antes; }, 30000);
  }
  const int exame = pErgometria->GetNumeroExame();
  SalvaExame(janela, respostas);
  for (const QVariantList& l : pDataModuleTolvex->pDatabaseTolvex->Consulta(
           "SELECT TIPOREGISTRO, NUMEROREGISTRO FROM REGISTROS WHERE NUMEROEXAME = ? ORDER BY NUMEROREGISTRO",
           {exame}))
    v.registros << qMakePair(l[0].toInt(), l[1].toInt());
}
}  // namespace

// Exams one after another in one run through the real patient window: every exam takes and stores the
// automatic records and the short, long and resting ones as the first did. A "Novo" typed with the name
// and birth date of a stored patient is refused with its message and starts nothing; that patient's next
// exam begins from "Abrir".
TEST(SegundoExame, RegistrosDeCadaExameDaSessaoEPacienteRepetido) {
  PastasNovas pastas;
  PreparaBaseEConfiguracao();
  SimEsteiraKT esteira(3);
  ASSERT_TRUE(esteira.LigaPorta(3));
  SimModuloUSB::Config rapido;
  rapido.Velocidade = 4;
  SimModuloUSB modulo(rapido);
  // The anamnesis stands in; the patient window is the real one.
  SubstituiJanelasPaciente({}, 70);
  JanelasConsole().NovoPaciente = {};
  RespondedorFila respostas;
  const struct {
    const char* caso;
    Entrada entrada;
    const char* nome;
    bool comeca;
  } passos[] = {
      {"first exam, a new patient", Entrada::Novo, "Paciente Um", true},
      {"Novo with the first patient's name and birth date", Entrada::Novo, "Paciente Um", false},
      {"second exam, the first patient's from Abrir", Entrada::Existente, "", true},
      {"third exam, another new patient", Entrada::Novo, "Paciente Dois", true},
  };
  QList<Visto> vistos;
  QList<QStringList> avisos;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    for (const auto& p : passos) {
      respostas.Limpa();
      Visto v;
      AbrePaciente(janela, p.entrada, p.nome, v);
      QStringList textos = respostas.Textos();
      if (v.modo == MODO_EXAME) RegistraESalva(janela, respostas, v);
      vistos << v;
      avisos << textos;
    }
    respostas.Responde(IDYES);
    janela.close();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  JanelasConsole() = {};
  ASSERT_EQ(vistos.size(), std::size(passos));
  // Leaving rest and three stage ends (short, kind 0), then F8, F9 and F7, numbered from 1 in each exam.
  const QList<QPair<int, int>> registros = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 6}, {2, 7}};
  for (qsizetype i = 0; i < vistos.size(); ++i) {
    SCOPED_TRACE(passos[i].caso);
    const Visto& v = vistos[i];
    if (!passos[i].comeca) {
      EXPECT_TRUE(v.janelaAberta);
      EXPECT_EQ(v.modo, MODO_OCIOSO);
      EXPECT_EQ(avisos[i], QStringList{PacienteRepetido});
      continue;
    }
    EXPECT_FALSE(v.janelaAberta);
    EXPECT_EQ(v.modo, MODO_EXAME);
    EXPECT_TRUE(avisos[i].isEmpty()) << avisos[i].join("|").toStdString();
    EXPECT_EQ(v.paciente, passos[i].entrada == Entrada::Existente ? "Paciente Um" : passos[i].nome);
    EXPECT_EQ(v.automaticos, 4);
    EXPECT_EQ(v.registros, registros);
  }
}
