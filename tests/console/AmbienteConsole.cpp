#include "AmbienteConsole.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include "../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

namespace {
const char* const VariaveisPastas[] = {"PUBLIC", "XDG_CONFIG_HOME", "TMPDIR"};
}

PastasNovas::PastasNovas() {
  raiz = TestEnv::NovaPasta();
  for (const char* nome : VariaveisPastas) {
    // The temporary folder holds local sockets: a short path.
    const QString pasta =
        QByteArray(nome) == "TMPDIR" ? TestEnv::PastaCurta() : raiz + "/" + QString(nome).toLower();
    QDir().mkpath(pasta);
    antigos.push_back(qgetenv(nome));
    qputenv(nome, QFile::encodeName(pasta));
  }
  const QString portas = raiz + "/xdg_config_home/Dravolen/Voran FB/portas";
  QDir().mkpath(portas);
  QFile::link(raiz + "/nada", portas + "/COM1");
}

PastasNovas::~PastasNovas() {
  int i = 0;
  for (const char* nome : VariaveisPastas) qputenv(nome, antigos[i++]);
}

void SubstituiJanelasPaciente(const QString& nome, double peso) {
  TJanelasConsole& j = JanelasConsole();
  j.NovoPaciente = [nome](QWidget*, bool) {
    pPaciente->Novo();
    pPaciente->SetNome(nome);
    pPaciente->SetDataNascimento(EncodeDate(1970, 5, 20));
    pPaciente->SetSexo("Masculino");
    pPaciente->Grava();
    return 9;
  };
  j.Anamnese = [peso](QWidget*, bool) {
    TClientDataSet& erg = pDataModuleTolvex->pTableErgometrias;
    erg.Edit();
    erg.FieldByName("PESO").SetAsFloat(peso);
    erg.FieldByName("ESTATURA").SetAsFloat(170);
    erg.Post();
  };
}

void GravaExameWorklistEmAndamento(const QString& base) {
  TSQLConnection c;
  c.Params = ParametrosConexao(base, {});
  c.Open();
  c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) "
            "VALUES ('Ana Souza', ?, 1, 'Feminino', 'R1')",
            {QDate(1980, 6, 15)});
  c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA) VALUES (7, 'ERGOMETRIA', 1, ?, ?)",
            {QDate(2020, 6, 15), QTime(9, 30)});
  c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA) VALUES (7, 70, 170)");
  c.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME, DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER) "
            "VALUES (7, 0, '1.2.3', 'ACC1')");
  c.Close();
}

void GravaBaseExameSimples(const QString& paciente, double peso) {
  GravaDBCLocal(NovaBaseVoran());
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  registro.WriteBool("Ergometro", "ControleAutomatico", false);
  registro.WriteBool("Registro", "RegistroAutomaticoAtivo", false);
  registro.WriteBool("Registro", "RegistroAutomaticoPressaoAtivo", false);
  SubstituiJanelasPaciente(paciente, peso);
}

void ImprimeSoDadosDoExame() {
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  for (const char* chave :
       {"Anamnese", "ResumoResultados", "ResPrevAval", "ComportamentoPressao", "Calculos", "ValoresMarcadores",
        "Calorimetria", "IndiceVagalCardiaco", "TabelaDadosMetabolicos", "Registros", "TabelaRegistros",
        "TabelaPressao", "Laudo", "Graficos", "GraficosMetabolicos", "GraficoMetabolicoGrande",
        "MarcadoresNosGraficos", "ProgramaCondFisico", "TodoRitmo", "TrechoRitmo", "RegistrosRitmo"})
    registro.WriteBool("Impressao", chave, false);
  registro.WriteBool("Impressao", "Dados", true);
}

SimModuloSemFio::Config ModuloSemFioConsole(int porta) {
  SimModuloSemFio::Config c;
  c.Porta = porta;
  c.Velocidade = 10;
  c.Versao = "V01.19";
  return c;
}
