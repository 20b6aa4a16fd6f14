#include "AmbienteConsole.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTime>

#include "../storage/AmbienteBase.h"
#include "DataModuleTolvex.h"
#include "FrmCentralDeImpressao.h"
#include "Impressoras.h"
#include "Numbers.h"
#include "ServicosJanelas.h"
#include "SettingsStore.h"
#include "TPaciente.h"
#include "TSQLConnection.h"
#include "TestEnv.h"
#include "frmDialogoConfigGerais.h"
#include "dvlGraph.h"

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

QString BaseComExameWorklistEmAndamento() {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  ConexaoBase c(base);
  c.ExecSQL("INSERT INTO PACIENTES (NOME, DATANASCIMENTO, NUMERO, SEXO, REGISTROCLINICO) "
            "VALUES ('Ana Souza', ?, 1, 'Feminino', 'R1')",
            {QDate(1980, 6, 15)});
  c.ExecSQL("INSERT INTO EXAMES (NUMEROEXAME, TIPOEXAME, NUMEROPACIENTE, DATA, HORA) VALUES (7, 'ERGOMETRIA', 1, ?, ?)",
            {QDate(2020, 6, 15), QTime(9, 30)});
  c.ExecSQL("INSERT INTO ERGOMETRIAS (NUMEROEXAME, PESO, ESTATURA) VALUES (7, 70, 170)");
  c.ExecSQL("INSERT INTO DICOMDATA (NUMEROEXAME, DCM_STATUSEXAME, DCM_STUDYINSTANCEUID, DCM_ACCESSIONNUMBER) "
            "VALUES (7, 0, '1.2.3', 'ACC1')");
  c.Close();
  return base;
}

QString BaseExameEmRevisao(int registros) {
  const QString base = BaseComExameWorklistEmAndamento();
  ConexaoBase c(base);
  c.ExecSQL("ALTER TABLE ERGOMETRIAS ADD TITULODORELATORIO VARCHAR(50)");
  c.ExecSQL("UPDATE ERGOMETRIAS SET NUMERODERIVACOES = 12, TITULODORELATORIO = 'Teste', ELETRO = 'SERIAL' WHERE NUMEROEXAME = 7");
  for (int r = 1; r <= registros; ++r)
    c.ExecSQL("INSERT INTO REGISTROS (NUMEROEXAME, NUMEROREGISTRO, TIPOREGISTRO, FC) VALUES (7, ?, 0, ?)",
              {r, 100 + r});
  c.Close();
  return base;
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

QString GravaBaseAnalisador(int tipoAnalisador, int portaAnalisador, bool mlPorKg) {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  ConexaoBase c(base);
  c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
            "VALUES ('Longo', 50, 'Esteira', 'Estagios', 'km/h')");
  c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) "
            "VALUES (50, 1, '30:00', 5, 2)");
  c.Close();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "ControleAutomatico", 0);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 50);
  registro.WriteInteger("Geral", "Tipo Analisador", tipoAnalisador);
  registro.WriteInteger("Geral", "Porta Analisador", portaAnalisador);
  registro.WriteBool("Geral", "Usar_ml_por_kg_por_min", mlPorKg);
  return base;
}

QList<double> XDesenhados(TdvlGraph* g) {
  static const QRegularExpression ponto(R"(->(?:MoveTo|LineTo)\((-?[\d,]+|-?nan|-?inf), )");
  QStringList comandos;
  g->getComandos(comandos);
  QList<double> xs;
  for (const QString& c : comandos)
    if (const auto m = ponto.match(c); m.hasMatch()) xs << m.captured(1).replace(',', '.').toDouble();
  return xs;
}

void EnviaDicomAoArquivoLocal(int porta) {
  TpFrmDialogoConfigGerais& config = *pFrmDialogoConfigGerais;
  config.pEditLocalAEEnvio->setText("VORAN");
  config.pEditCalledAEEnvio->setText("ARQUIVO");
  config.pEditServidorEnvio->setText("127.0.0.1");
  config.pEditPortaServidorEnvio->setText(QString::number(porta));
}

int PaginasPdf(const QString& arquivo) {
  QProcess p;
  p.start("pdfinfo", {arquivo});
  p.waitForFinished(30000);
  const QRegularExpression paginas("^Pages:\\s*(\\d+)", QRegularExpression::MultilineOption);
  return paginas.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

void GravaJanelaDoLaudo(bool maximizado, const QRect& normal) {
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Laudo", "WindowState", maximizado ? 1 : 0);
  registro.WriteInteger("Laudo", "Left", normal.left());
  registro.WriteInteger("Laudo", "Top", normal.top());
  registro.WriteInteger("Laudo", "Width", normal.width());
  registro.WriteInteger("Laudo", "Height", normal.height());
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

QString PreparaBaseEConfiguracao(bool falhaNaGravacao) {
  const QString base = NovaBaseVoran();
  GravaDBCLocal(base);
  ConexaoBase c(base);
  if (falhaNaGravacao) {
    // Every insert into ERGOMETRIAS fails while FALHA holds a row.
    c.ExecSQL("CREATE TABLE FALHA (ATIVA INTEGER)");
    c.ExecSQL("INSERT INTO FALHA VALUES (1)");
    c.ExecSQL("CREATE EXCEPTION E_FALHA 'falha forcada'");
    c.ExecSQL("CREATE TRIGGER T_FALHA FOR ERGOMETRIAS BEFORE INSERT AS BEGIN "
              "IF (EXISTS (SELECT 1 FROM FALHA)) THEN EXCEPTION E_FALHA; END");
  }
  c.ExecSQL("INSERT INTO PROTOCOLOS (NOME, NUMERO, ERGOMETRO, TIPO, TIPO_VELOCIDADE) "
            "VALUES ('Rapido', 50, 'Esteira', 'Estagios', 'mph')");
  const struct {
    int n;
    const char* tempo;
    double v, g;
  } estagios[] = {{1, "00:03", 1.7, 10}, {2, "00:06", 2.5, 12}, {3, "00:09", 3.4, 14}};
  for (const auto& e : estagios)
    c.ExecSQL("INSERT INTO ESTAGIOS (NUMEROPROTOCOLO, NUMEROESTAGIO, TEMPO, VELOCIDADE, ELEVACAO) VALUES (50, ?, ?, ?, ?)",
              {e.n, e.tempo, e.v, e.g});
  c.Close();
  TSettingsStore registro(TSettingsStore::ChavePrincipal);
  registro.WriteInteger("Ergometro", "Modelo", 3);
  registro.WriteInteger("Ergometro", "PortaSerial", 3);
  registro.WriteInteger("Protocolo", "ProtocoloAtivoEsteira", 50);
  registro.WriteInteger("Geral", "Tipo Analisador", 0);
  return base;
}

BarramentoUsbCurto::BarramentoUsbCurto() : antigo(qgetenv("VORAN_USBXPRESS")), pasta("/tmp/vu-XXXXXX") {
  qputenv("VORAN_USBXPRESS", QFile::encodeName(pasta.path()));
}

BarramentoUsbCurto::~BarramentoUsbCurto() { qputenv("VORAN_USBXPRESS", antigo); }

FimServicosEImpressora::~FimServicosEImpressora() {
  JanelasConsole() = {};
  TImpressora::Instancia().InstalaBackend(nullptr);
}

QStringList LinhasImpressasTabelaMetabolica(const TBackendImpressaoPdf& pdf) {
  const qsizetype antes = pdf.Arquivos().size();
  {
    TpFrmCentralDeImpressao central(*pDataModuleTolvex);
    central.LimpaSelecao();
    central.SecoesDaImpressao.TabelaDadosMetabolicos = true;
    if (!central.Imprime("Exame", false, true)) return {};
  }
  if (pdf.Arquivos().size() == antes) return {};
  QProcess texto;
  texto.start("pdftotext", {"-layout", pdf.Arquivos().last(), "-"});
  if (!texto.waitForFinished(60000)) return {};
  static const QRegularExpression linhaDeAmostra(R"(\d\d:\d\d\s)");
  QStringList linhas;
  for (const QString& linha : QString::fromUtf8(texto.readAllStandardOutput()).split('\n'))
    if (linhaDeAmostra.match(linha).hasMatch()) linhas << linha.simplified();
  return linhas;
}
