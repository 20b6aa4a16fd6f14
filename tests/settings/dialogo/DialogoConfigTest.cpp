#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <map>

#include "ComboBoxSeriais.h"
#include "Dialogs.h"
#include "TClientDataSet.h"
#include "TAmostraCor.h"
#include "TDBEdit.h"
#include "TRadioGroup.h"
#include "TestEnv.h"
#include "TelaDialogoTeste.h"
#include "frmDialogoConfigGerais.h"

namespace {

class BaseDialogo : public TServicosBaseDeDados {
 public:
  void DefineContadorExames(int) override {}
  void DefineNumeroDerivacoes(int n) override { derivacoes = n; }
  void DefineErgometro(const QString& e) override { ergometro = e; }
  void DefineProtocolosAtivos(int esteira, int bicicleta) override { ativos = {esteira, bicicleta}; }
  int DefineProtocoloAtivo(int, int numero) override { return numero; }
  std::optional<int> NumeroUsuarioAtual() override { return std::nullopt; }
  std::optional<double> EspacoMortoDaMascara(int) override { return 100.0; }
  QStringList ItensMascaras(int tipo) override {
    if (tipo == 7) return {Item("Adulto", 11), Item("Infantil", 12)};
    if (tipo == 4) return {Item("Metalyzer", 56), Item("Outra", 57)};
    return {};
  }
  void FiltraProtocolos(int) override {}
  void RemoveFiltrosProtocolos() override {}
  void RestauraProtocolosDeFabrica(int) override {}
  TClientDataSet& TabelaProtocolos() override { return protocolos; }
  TClientDataSet& TabelaEstagios() override { return estagios; }
  TClientDataSet& TabelaUsuarios() override { return usuarios; }
  std::optional<std::pair<int, int>> ResolucaoImpressora() override { return resolucao; }
  std::optional<std::pair<int, int>> resolucao;
  void MostraErroBD(const std::exception&, const TClientDataSet*, const QString&, int) override {}
  TClientDataSet protocolos{"protocolos"}, estagios{"estagios"}, usuarios{"usuarios"};
  static QString Item(const QString& nome, int id) { return nome + QString(45, ' ') + "=" + QString::number(id); }
  int derivacoes = 0;
  QString ergometro;
  std::pair<int, int> ativos{0, 0};
};

class ConsoleDialogo : public TServicosConsoleConfig {
 public:
  QRect GeometriaJanelaPrincipal() override { return {0, 0, 1280, 1024}; }
  int ModeloEsteira() override { return modelo; }
  void MostraMenuKelvanor300(bool v) override { kelvanor = v; }
  void EnviaAnalisador(char byte) override { enviados += byte; }
  void OpcoesPadraoImpressao() override { ++impressaoPadrao; }
  void ConfiguraRecuperacao() override { ++recuperacao; }
  void AjustaControlesDialogo() override { ++ajustes; }
  int modelo = 9;
  bool kelvanor = false;
  QByteArray enviados;
  int impressaoPadrao = 0, ajustes = 0, recuperacao = 0;
};

// Serial ports COM1 to COM5 present.
void CriaPortas() {
  static const QString pasta = [] {
    const QString p = TestEnv::NovaPasta();
    for (int i = 1; i <= 5; ++i) {
      QFile f(p + "/COM" + QString::number(i));
      f.open(QIODevice::WriteOnly);
    }
    qputenv("VORAN_PORTAS", p.toUtf8());
    return p;
  }();
}

class DialogoConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    CriaPortas();
    chave = "Teste " + QUuid::createUuid().toString(QUuid::Id128);
    store = std::make_unique<TSettingsStore>(chave);
  }
  void Cria() {
    dlg = std::make_unique<TpFrmDialogoConfigGerais>(nullptr, chave, std::make_shared<TelaDialogoTeste>());
    dlg->BaseDeDados = &base;
    dlg->Console = &console;
    dlg->CarregaConfiguracoes();
  }
  void Mostra() {
    if (!dlg) Cria();
    dlg->show();
    QApplication::processEvents();
  }
  template <class W>
  W* Controle(const QString& nome) {
    W* w = dlg->findChild<W*>(nome);
    EXPECT_NE(w, nullptr) << nome.toStdString();
    return w;
  }
  // Brings the control's page to front.
  void Pagina(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
      if (p->parentWidget() && p->parentWidget()->parentWidget() == dlg->pPageControlConfig) {
        dlg->pPageControlConfig->setCurrentWidget(p);
        break;
      }
    QApplication::processEvents();
  }
  void Clica(QWidget* w) {
    Pagina(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
  }
  // A pick from the list, as its popup makes it.
  void Escolhe(QComboBox* c, int indice) {
    Pagina(c);
    ASSERT_LT(indice, c->count());
    c->setCurrentIndex(indice);
    emit c->activated(indice);
  }
  void EscolheRadio(TRadioGroup* g, int indice) {
    Clica(g->findChildren<QRadioButton*>().at(indice));
    ASSERT_EQ(g->ItemIndex(), indice);
  }
  void Digita(QLineEdit* e, const QString& texto) {
    Pagina(e);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, texto);
  }
  void Ok() { QTest::mouseClick(dlg->pBotaoOk, Qt::LeftButton); }
  void Cancela() { QTest::mouseClick(dlg->pBotaoCancelar, Qt::LeftButton); }
  // Sets DialogoAlterado through a control that ends as it was.
  void AlteraSemMudar() {
    Clica(dlg->pCheckBoxFiltroRede);
    Clica(dlg->pCheckBoxFiltroRede);
    ASSERT_TRUE(dlg->DialogoAlterado);
  }
  QString Texto(const QString& chaveCampo) {
    for (const TChaveConfiguracao& c : dlg->Chaves())
      if (c.Chave == chaveCampo) return c.TextoDoCampo();
    ADD_FAILURE() << "chave " << chaveCampo.toStdString();
    return {};
  }

  QString chave;
  std::unique_ptr<TSettingsStore> store;
  BaseDialogo base;
  ConsoleDialogo console;
  RespondedorFila respostas;
  std::unique_ptr<TpFrmDialogoConfigGerais> dlg;
};

const QString MensagemMedidas =
    "Um número incorreto de medidas foi selecionado \npara compor a tela de exame. \n\nPor favor, selecione "
    "duas medidas.";
const QString MensagemConflito =
    "Está havendo um conflito entre as portas seriais do Analisador e/ou da Esteira e/ou do Oxímetro.\nOs "
    "dispositivos devem usar portas seriais diferentes.";
const QString MensagemMarcadores = "O Marcador de Máximo não pode ser o mesmo que o de Limiar Anaeróbio.";

TEST_F(DialogoConfig, OkSemMudancaFechaSemVerificar) {
  store->WriteInteger("MedidasEmTela", "Medida1", 0);  // only one measure box ends checked
  Mostra();
  EXPECT_FALSE(dlg->DialogoAlterado);
  Ok();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_FALSE(dlg->AlteracoesPendentes);
}

TEST_F(DialogoConfig, MedidasErradasFicamNaPaginaAmbiente) {
  Mostra();
  for (const int marcar : {0, 1}) {  // one box, then three
    Clica(dlg->pCheckBoxNivelSTVisivel);
    if (marcar) {
      Clica(dlg->pCheckBoxNivelSTVisivel);
      Clica(dlg->pCheckBoxNivelPTJVisivel);
    }
    dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetConfigDicom);
    respostas.Limpa();
    base.derivacoes = 0;
    console.kelvanor = false;
    Ok();
    ASSERT_EQ(respostas.Textos(), QStringList{MensagemMedidas});
    EXPECT_EQ(respostas.Perguntas()[0].titulo, "Atenção!");
    EXPECT_EQ(dlg->pPageControlConfig->currentWidget(), dlg->pTabSheetAmbiente);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Medida[0], 0);
    EXPECT_EQ(dlg->Medida[1], 1);
    EXPECT_FALSE(dlg->AlteracoesPendentes);
    // The data module and the menu follow the settings even so.
    EXPECT_EQ(base.derivacoes, 13);
    EXPECT_EQ(base.ergometro, "Esteira");
    EXPECT_TRUE(console.kelvanor);
    if (!marcar) Clica(dlg->pCheckBoxNivelSTVisivel);
  }
}

TEST_F(DialogoConfig, ConflitoDePortas) {
  struct Caso {
    int ergometro, controle, analisador;
    bool conflito;
  };
  const Caso casos[] = {{0, 0, 7, true}, {0, 1, 7, false}, {1, 1, 7, false}, {0, 1, 5, false}};
  for (const Caso& c : casos) {
    dlg.reset();
    Mostra();
    Escolhe(dlg->pComboBoxErgometro, c.ergometro);
    if (c.ergometro == 0) Escolhe(dlg->pComboBoxControlaEsteira, c.controle);
    Escolhe(dlg->pComboBoxTipoAnalisador, c.analisador);
    dlg->pComboBoxPortaEsteira->SetSelectedPort(3);
    if (!dlg->pCheckBoxUsarOximetro->isChecked()) Clica(dlg->pCheckBoxUsarOximetro);
    dlg->pComboBoxPortaSerialOximetro->SetSelectedPort(3);
    dlg->pComboBoxPortaSerialAnalisador->SetSelectedPort(3);
    respostas.Limpa();
    Ok();
    EXPECT_EQ(respostas.Textos().contains(MensagemConflito), c.conflito) << c.ergometro << c.controle << c.analisador;
    EXPECT_EQ(dlg->isVisible(), c.conflito);
  }
}

TEST_F(DialogoConfig, PortasAusentesNaoConflitamEFicamGuardadas) {
  store->WriteInteger("Ergometro", "PortaSerial", 8);
  store->WriteInteger("Geral", "Porta Oximetro", 9);
  store->WriteInteger("Geral", "Utilizar Oximetro", 1);
  store->WriteInteger("Geral", "Tipo Analisador", 5);
  Mostra();
  EXPECT_EQ(dlg->pComboBoxPortaEsteira->GetSelectedPort(), -1);
  EXPECT_EQ(dlg->pComboBoxPortaSerialOximetro->GetSelectedPort(), -1);
  AlteraSemMudar();
  Ok();
  EXPECT_TRUE(respostas.Perguntas().isEmpty());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->PortaSerial, 8);
  EXPECT_EQ(dlg->PortaOximetro, 9);
  EXPECT_TRUE(dlg->AlteracoesPendentes);
}

TEST_F(DialogoConfig, MarcadorMaximoIgualAoLA) {
  Mostra();
  Escolhe(dlg->pComboBoxMarcadorMaximo, 0);
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetAmbiente);
  Ok();
  EXPECT_EQ(respostas.Textos(), QStringList{MensagemMarcadores});
  EXPECT_EQ(dlg->pPageControlConfig->currentWidget(), dlg->pTabSheetMarcadores);
  EXPECT_EQ(dlg->MarcadorMaximo, 2);
}

// The lubrication list follows the model picked in the open dialog; OK keeps what was chosen there.
TEST_F(DialogoConfig, LubrificacaoSegueOModeloEscolhido) {
  struct Caso {
    const char* nome;
    int modeloGravado;
    bool lubrificacaoGravada;
    int modeloEscolhido;
    int lubrificacaoEscolhida;  // -1: left as shown
    const char* gravada;
  };
  const Caso casos[] = {
      {"outro modelo para o 300, Não", 3, true, 9, 1, "0"},
      {"outro modelo para o 300, Sim", 3, false, 9, 0, "1"},
      {"outro modelo para o 300, lista intocada", 3, false, 9, -1, "0"},
      {"o 300 para outro modelo", 9, true, 3, -1, "1"},
      {"o 300 para outro modelo", 9, false, 3, -1, "0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    store->WriteInteger("Ergometro", "Modelo", c.modeloGravado);
    store->WriteInteger("Ergometro", "LubrificacaoAutomatica", c.lubrificacaoGravada);
    dlg.reset();
    Mostra();
    ASSERT_EQ(dlg->pComboBoxLubAutomatica->isEnabled(), c.modeloGravado == 9);
    Escolhe(dlg->pComboBoxModeloEsteira, c.modeloEscolhido);
    ASSERT_EQ(dlg->pComboBoxLubAutomatica->isEnabled(), c.modeloEscolhido == 9);
    if (c.lubrificacaoEscolhida >= 0) Escolhe(dlg->pComboBoxLubAutomatica, c.lubrificacaoEscolhida);
    Ok();
    ASSERT_FALSE(dlg->isVisible()) << respostas.Textos().join("|").toStdString();
    EXPECT_EQ(Texto("Modelo"), QString::number(c.modeloEscolhido));
    EXPECT_EQ(Texto("LubrificacaoAutomatica"), c.gravada);
  }
  // Back from the cycle ergometer, the list follows the model shown, not the one stored.
  store->WriteInteger("Ergometro", "Modelo", 3);
  dlg.reset();
  Mostra();
  Escolhe(dlg->pComboBoxModeloEsteira, 9);
  Escolhe(dlg->pComboBoxErgometro, 1);
  EXPECT_FALSE(dlg->pComboBoxLubAutomatica->isEnabled());
  Escolhe(dlg->pComboBoxErgometro, 0);
  EXPECT_TRUE(dlg->pComboBoxLubAutomatica->isEnabled());
}

// Stored values other than the defaults, valid for every bound control.
const std::map<QString, QString> OutrosValores = {
    {"TipoErgometro", "0"}, {"Modelo", "9"}, {"LubrificacaoAutomatica", "1"}, {"ControleAutomatico", "0"},
    {"PortaSerial", "2"}, {"TabelaAtiva", "1"}, {"NumeroDerivacoes", "12"}, {"RegistroCurtoCanal0", "3"},
    {"RegistroCurtoCanal1", "4"}, {"RegistroCurtoCanal2", "11"}, {"Medida0", "1"}, {"Medida1", "3"},
    {"IncrementoDaPressao", "10"}, {"UnidadeVelocidade", "1"}, {"UnidadeAmplitude", "1"},
    {"TempoAposY_MedidaST", "1"}, {"RegistroAutomaticoCurto", "0"}, {"FrequenciaRede", "50"},
    {"Canal Grafico 1", "2"}, {"Canal Grafico 2", "3"}, {"Canal Grafico 3", "4"}, {"Potencia", "0"},
    {"Versao Eletro", "2"}, {"Tipo Analisador", "4"}, {"Intervalo Analisador", "3"}, {"Porta Analisador", "3"},
    {"Tipo Oximetro", "2"}, {"Porta Oximetro", "5"}, {"EspessuraTracoPapel", "4"}, {"EspessuraTracado", "2"},
    {"EspessuraDaGrade", "3"}, {"MetodoImpressaoTrechoRitmo", "1"}, {"TipoRegistroLongo", "1"},
    {"Marcador Maximo", "1"}, {"Marcador LA", "2"}, {"FormulaFCMax", "3"}, {"FormulaVO2MaxPrevisto", "1"},
    {"SecaoTendenciasVisivel", "1"}, {"SecaoMedidasVisivel", "0"}, {"SecaoMediasVisivel", "0"},
    {"Utilizar Oximetro", "1"}, {"QualidadeJPG", "40"}};

class DialogoVinculos : public DialogoConfig {
 protected:
  // Writes another value for every bound key; returns the stored texts.
  std::map<QString, QString> GravaOutrosValores() {
    Cria();
    std::map<QString, QString> gravados;
    for (const TVinculoConfiguracao& v : dlg->Vinculos()) {
      for (const TChaveConfiguracao& c : dlg->Chaves()) {
        if (c.Chave != v.Chave) continue;
        QString valor;
        if (const auto it = OutrosValores.find(c.Chave); it != OutrosValores.end())
          valor = it->second;
        else if (c.Tipo == TTipoChave::Booleano)
          valor = c.Padrao.toInt() ? "0" : "1";
        else if (c.Tipo == TTipoChave::Cor)
          valor = QString::number((c.Padrao.toInt() + 4242) % 16777216);
        else if (c.Tipo == TTipoChave::Texto)
          valor = c.Chave.startsWith("Nome Canal") || c.Chave == "Nome 1 Derivacao" ? "X" + c.Padrao.left(3)
                                                                                    : c.Padrao + "ção";
        if (valor.isEmpty()) {
          ADD_FAILURE() << "sem outro valor para " << c.Chave.toStdString();
          continue;
        }
        store->WriteString(c.Secao, c.Chave, valor);
        gravados[c.Chave] = valor;
      }
    }
    // The measure boxes show both measures under one entry.
    store->WriteString("MedidasEmTela", "Medida1", OutrosValores.at("Medida1"));
    gravados["Medida1"] = OutrosValores.at("Medida1");
    store->WriteInteger("Geral", "Versao Eletro Atual", 1);
    store->WriteInteger("MascarasDefault", "Metalyzer II", 57);
    dlg.reset();
    Cria();
    for (const auto& [k, valor] : gravados) EXPECT_EQ(Texto(k), valor) << k.toStdString();
    return gravados;
  }
  // What every control of the table shows.
  std::map<QString, QString> Estado() {
    std::map<QString, QString> e;
    for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
      e[c->objectName()] = QString("%1 %2").arg(c->isChecked()).arg(c->isEnabled());
    for (QComboBox* c : dlg->findChildren<QComboBox*>())
      e[c->objectName()] = QString("%1 %2 %3").arg(c->currentIndex()).arg(c->isEnabled()).arg(c->currentText());
    for (QLineEdit* c : dlg->findChildren<QLineEdit*>())
      if (!c->objectName().isEmpty() && !qobject_cast<TDBEdit*>(c)) e[c->objectName()] = c->text();
    for (TRadioGroup* c : dlg->findChildren<TRadioGroup*>())
      e[c->objectName()] = QString("%1 %2").arg(c->ItemIndex()).arg(c->isEnabled());
    for (TAmostraCor* c : dlg->findChildren<TAmostraCor*>())
      e[c->objectName()] = QString("%1 %2").arg(c->Cor()).arg(c->CorFonte());
    e["Aptidao"] = QString::number(dlg->pNotebookTabelaAptidao->currentIndex());
    return e;
  }
};

TEST_F(DialogoVinculos, CadaControleLevaSuaConfiguracaoEVolta) {
  const auto gravados = GravaOutrosValores();
  Mostra();
  EXPECT_FALSE(dlg->DialogoAlterado);
  AlteraSemMudar();
  Ok();
  EXPECT_TRUE(respostas.Perguntas().isEmpty()) << respostas.Textos().join("|").toStdString();
  EXPECT_FALSE(dlg->isVisible());
  for (const auto& [k, valor] : gravados) EXPECT_EQ(Texto(k), valor) << k.toStdString();
  EXPECT_EQ(dlg->IdMascaraDefault, 57);
  EXPECT_FLOAT_EQ(dlg->EspacoMorto, 0.145f);
}

TEST_F(DialogoVinculos, CancelarDevolveTudoMenosOsDoisControlesDoArquivo) {
  const auto gravados = GravaOutrosValores();
  Mostra();
  auto antes = Estado();
  // Edits on every page.
  for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
    if (c->isEnabled() && c->objectName() != "pCheckBoxApagaArquivos") c->setChecked(!c->isChecked());
  for (QComboBox* c : dlg->findChildren<QComboBox*>())
    if (c->count() > 1 && c != dlg->pComboBoxTipoDeImagemDicom)
      c->setCurrentIndex((c->currentIndex() + 1) % c->count());
  for (QLineEdit* e : dlg->findChildren<QLineEdit*>())
    if (!e->objectName().isEmpty() && !e->isReadOnly() && !qobject_cast<TDBEdit*>(e)) e->setText("Z");
  for (TRadioGroup* g : dlg->findChildren<TRadioGroup*>()) g->SetItemIndex(g->ItemIndex() == 0 ? 1 : 0);
  for (TAmostraCor* a : dlg->findChildren<TAmostraCor*>()) a->DefineCor(0x123456);
  for (TAmostraCor* a : {dlg->pPanelBarraCabecalho, dlg->pPanelBarraBloco, dlg->pDSProgressFCMax,
                         dlg->pDSProgressFCSubMax})
    a->DefineCorFonte(0x654321);
  Clica(dlg->pBotaoCooper);
  Clica(dlg->pCheckBoxApagaArquivos);
  Escolhe(dlg->pComboBoxTipoDeImagemDicom, 1);
  Escolhe(dlg->pComboBoxTipoAnalisador, 7);
  Cancela();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->DialogoAlterado);
  for (const auto& [k, valor] : gravados) EXPECT_EQ(Texto(k), valor) << k.toStdString();
  auto depois = Estado();
  EXPECT_NE(depois["pCheckBoxApagaArquivos"], antes["pCheckBoxApagaArquivos"]);
  EXPECT_EQ(dlg->pComboBoxTipoDeImagemDicom->currentIndex(), 1);
  EXPECT_EQ(dlg->Encapsulamento, 1);
  for (const char* fora : {"pCheckBoxApagaArquivos", "pComboBoxTipoDeImagemDicom"}) {
    antes.erase(fora);
    depois.erase(fora);
  }
  for (const auto& [nome, valor] : antes) EXPECT_EQ(depois[nome], valor) << nome.toStdString();
  // Interval and port of the analyzer come back from the settings.
  EXPECT_EQ(dlg->IntervaloAnalisador, 3);
  EXPECT_EQ(dlg->PortaAnalisador, 3);
  EXPECT_EQ(dlg->IdMascaraDefault, 57);
}

TEST_F(DialogoConfig, FrequenciaForaDaTabelaViraCinquentaNoOk) {
  store->WriteInteger("Geral", "FrequenciaRede", 55);
  Mostra();
  EXPECT_EQ(dlg->pRadioGroupFrequenciaDaRede->ItemIndex(), 1);
  AlteraSemMudar();
  Ok();
  EXPECT_EQ(dlg->FrequenciaRede, 50);
}

TEST_F(DialogoConfig, IncrementoDaPressaoDigitado) {
  const std::pair<QString, int> casos[] = {{"", 0}, {" 5", 5}, {"12", 12}};
  for (const auto& [texto, valor] : casos) {
    dlg.reset();
    Mostra();
    Digita(dlg->pMaskEditIncrementoPressao, texto);
    if (texto.isEmpty()) AlteraSemMudar();
    Ok();
    EXPECT_EQ(dlg->IncrementoDaPressao, valor) << texto.toStdString();
  }
}

TEST_F(DialogoConfig, AnalisadorMudaListasEPortaSemTocarConfiguracoes) {
  store->WriteInteger("Geral", "Intervalo Analisador", 4);
  store->WriteInteger("Geral", "Porta Analisador", 2);
  Mostra();
  Escolhe(dlg->pComboBoxTipoAnalisador, 7);  // Metasoft Studio
  EXPECT_EQ(dlg->pComboBoxIntervaloAnalisador->count(), 10);
  EXPECT_EQ(dlg->pComboBoxIntervaloAnalisador->currentText(), "20 segundos");
  EXPECT_EQ(dlg->pComboBoxMascara->count(), 2);
  EXPECT_EQ(dlg->pComboBoxMascara->currentText().section('=', -1), "11");
  EXPECT_TRUE(dlg->pComboBoxMascara->isEnabled());
  EXPECT_FALSE(dlg->pComboBoxPortaSerialAnalisador->isEnabled());
  EXPECT_EQ(dlg->IntervaloAnalisador, 4);
  EXPECT_EQ(dlg->PortaAnalisador, 2);
  EXPECT_EQ(dlg->pPageControlConfig->isTabVisible(dlg->pPageControlConfig->indexOf(dlg->pTabSheetVO2000)), false);
  Escolhe(dlg->pComboBoxTipoAnalisador, 1);  // KB1-C
  EXPECT_FALSE(dlg->pComboBoxMascara->isEnabled());
  EXPECT_FALSE(dlg->pComboBoxIntervaloAnalisador->isEnabled());
  EXPECT_TRUE(dlg->pComboBoxPortaSerialAnalisador->isEnabled());
  Escolhe(dlg->pComboBoxTipoAnalisador, 4);  // Metalyzer II: serial
  EXPECT_TRUE(dlg->pComboBoxPortaSerialAnalisador->isEnabled());
  Escolhe(dlg->pComboBoxTipoAnalisador, 3);
  EXPECT_TRUE(dlg->pPageControlConfig->isTabVisible(dlg->pPageControlConfig->indexOf(dlg->pTabSheetVO2000)));
  EXPECT_TRUE(dlg->DialogoAlterado);
}

TEST_F(DialogoConfig, NomeDeCanalComQuatroCaracteres) {
  Mostra();
  QLineEdit* e = dlg->pEditNomeCanal_12_13Der[2];
  Digita(e, "ABCDE");
  EXPECT_EQ(respostas.Textos(), QStringList{"O Nome de um Canal deve ter \nno máximo 4 caracteres."});
  EXPECT_EQ(e->text(), "ABCD");
  for (QComboBox* c : dlg->pComboBoxDerivacao) EXPECT_EQ(c->itemText(2), "ABCD");
  for (QComboBox* c : dlg->pComboBoxCanalGraficos) EXPECT_EQ(c->itemText(2), "ABCD");
  EXPECT_TRUE(dlg->DialogoAlterado);
}

TEST_F(DialogoConfig, NomeDeMarcadorComVinteECincoCaracteres) {
  Mostra();
  const QString nome = QString(26, 'M');
  Digita(dlg->pEditNomeMarcador[1], nome);
  EXPECT_EQ(respostas.Textos(), QStringList{"O Nome de um Marcador deve ter \nno máximo 25 caracteres."});
  const QString cortado = nome.left(25);
  EXPECT_EQ(dlg->pEditNomeMarcador[1]->text(), cortado);
  EXPECT_EQ(dlg->pComboBoxMarcadorMaximo->itemText(1), cortado);
  EXPECT_EQ(dlg->pComboBoxMarcadorLA->itemText(1), cortado);
  EXPECT_EQ(dlg->pGroupBoxMarcador[1]->title(), cortado);
  EXPECT_EQ(dlg->pComboBoxMarcadorMaximo->currentIndex(), 2);
  Ok();
  EXPECT_EQ(dlg->NomeMarcador[1], cortado);
}

TEST_F(DialogoConfig, CanaisDosGraficosPorNumeroDeDerivacoes) {
  struct Caso {
    int n;
    bool padroes;
    int canais[3];
    bool habilitados;
    int itens;
  };
  const Caso casos[] = {{13, true, {1, 7, 12}, true, 13}, {12, true, {1, 7, 10}, true, 12},
                        {3, true, {0, 1, 6}, false, 13},  {13, false, {4, 5, 6}, true, 13},
                        {12, false, {4, 5, 6}, true, 12}, {1, true, {4, 5, 6}, false, 13}};
  for (const Caso& c : casos) {
    dlg.reset();
    Mostra();
    for (int i = 0; i < 3; ++i) dlg->CanalGraficoEscolhido[i] = 4 + i;
    dlg->DialogoAlterado = false;
    dlg->AjustaCanaisGraficos(c.n, c.padroes);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dlg->CanalGraficoEscolhido[i], c.canais[i]) << c.n << c.padroes;
      EXPECT_EQ(dlg->pComboBoxCanalGraficos[i]->isEnabled(), c.habilitados) << c.n;
      EXPECT_EQ(dlg->pComboBoxCanalGraficos[i]->count(), c.itens) << c.n;
    }
    EXPECT_EQ(dlg->DialogoAlterado, c.padroes && c.n != 1) << c.n;
    EXPECT_EQ(dlg->pGroupBoxTela->isEnabled(), c.n != 1);
    if (c.n == 3) {
      EXPECT_EQ(dlg->pComboBoxCanalGraficos[0]->itemText(6), "V2M");
    }
  }
}

TEST_F(DialogoConfig, GrupoDeDerivacoesEscolheCanaisPadrao) {
  Mostra();
  EscolheRadio(dlg->pRadioGroupNroCanais, 2);
  EXPECT_EQ(dlg->NumeroDerivacoesEscolhido, 3);
  EXPECT_FALSE(dlg->pComboBoxDerivacao[0]->isEnabled());
  EXPECT_EQ(dlg->CanalGraficoEscolhido[2], 6);
  Ok();
  EXPECT_EQ(dlg->NumeroDerivacoes, 3);
  EXPECT_EQ(base.derivacoes, 3);
  EXPECT_FALSE(dlg->pCheckBoxMedidasVisivel->isEnabled());
  EXPECT_TRUE(dlg->pCheckBoxMediasVisivel->isChecked());
  EXPECT_TRUE(dlg->SecaoMedidasVisivel);
}

TEST_F(DialogoConfig, CanalDeGraficoRepetidoVolta) {
  Mostra();
  const int antes[3] = {dlg->CanalGraficoEscolhido[0], dlg->CanalGraficoEscolhido[1], dlg->CanalGraficoEscolhido[2]};
  Escolhe(dlg->pComboBoxCanalGraficos[0], antes[1]);
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Não se pode ter dois canais iguais na\nTela de Gráficos Metabólicos.\n\nPor favor, "
                        "selecione outra derivação."});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dlg->pComboBoxCanalGraficos[i]->currentIndex(), antes[i]);
    EXPECT_EQ(dlg->CanalGraficoEscolhido[i], antes[i]);
  }
  Escolhe(dlg->pComboBoxCanalGraficos[0], 3);
  EXPECT_EQ(dlg->CanalGraficoEscolhido[0], 3);
}

TEST_F(DialogoConfig, SecoesDaTelaSeExcluem) {
  Mostra();
  Clica(dlg->pCheckBoxTendenciasVisivel);
  EXPECT_TRUE(dlg->pCheckBoxTendenciasVisivel->isChecked());
  EXPECT_FALSE(dlg->pCheckBoxMedidasVisivel->isChecked());
  EXPECT_FALSE(dlg->pCheckBoxMediasVisivel->isChecked());
  Clica(dlg->pCheckBoxTendenciasVisivel);
  EXPECT_FALSE(dlg->pCheckBoxTendenciasVisivel->isChecked());
  EXPECT_FALSE(dlg->pCheckBoxMedidasVisivel->isChecked());
}

TEST_F(DialogoConfig, CorEscolhidaNoDialogoDeCores) {
  Mostra();
  RespostaTeste cor;
  cor.cor = 0x00AB12;
  respostas.Responde(cor);
  Clica(dlg->pShapeFC);
  ASSERT_EQ(respostas.Perguntas().size(), 1);
  EXPECT_EQ(respostas.Perguntas()[0].cor, static_cast<TColor>(dlg->TracoPapelFC));
  Ok();
  EXPECT_EQ(dlg->TracoPapelFC, 0x00AB12);
}

TEST_F(DialogoConfig, DimensoesIdeaisDoLogotipoNaImpressora) {
  base.resolucao = std::make_pair(600, 600);
  Mostra();
  EXPECT_EQ(Controle<QLabel>("pLabelDimIdeais")->text(), "Obs: dimensões ideais = 1417 x 566  pontos");
  dlg->hide();
  base.resolucao.reset();
  dlg->show();
  EXPECT_TRUE(Controle<QLabel>("pLabelDimIdeais")->text().isEmpty());
}

// VO 2000 page: entering it with an empty display asks for it once; typed hexadecimal
// keys and the keypad go out as bytes; the display text fills four lines.
TEST_F(DialogoConfig, TecladoEDisplayDoVO2000) {
  store->WriteInteger("Geral", "Tipo Analisador", 2);
  Mostra();
  EXPECT_GE(console.ajustes, 1);
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetVO2000);
  QApplication::processEvents();
  EXPECT_EQ(console.enviados, "E");
  EXPECT_FALSE(dlg->pBotaoDisplay->isEnabled());
  EXPECT_EQ(dlg->pMemoExpressao->toPlainText().split('\n').size(), 4);
  console.enviados.clear();
  dlg->pPageControlConfig->tabBar()->setFocus();
  QTest::keyClick(dlg->pPageControlConfig->tabBar(), Qt::Key_B, {}, -1);
  QTest::keyClick(dlg->pPageControlConfig->tabBar(), Qt::Key_G, {}, -1);
  QTest::keyClick(dlg->pPageControlConfig->tabBar(), Qt::Key_7, {}, -1);
  QTest::mouseClick(dlg->findChild<QPushButton*>("pBotaoTecladoF"), Qt::LeftButton);
  EXPECT_EQ(console.enviados, "B7F");
  const QString linhas[4] = {"ABCDEFGHIJKLMNOPQRST", "UVWXYZ", "", ""};
  for (int i = 0; i < 4; ++i) dlg->LinhasDisplayVO2000[i] = linhas[i];
  dlg->AtualizaBotaoDisplay();
  EXPECT_EQ(dlg->pMemoExpressao->toPlainText(), "ABCDEFGHIJKLMNOPQRST\nUVWXYZ\n\n");
  EXPECT_FALSE(dlg->pBotaoDisplay->isEnabled());
  for (QString& l : dlg->LinhasDisplayVO2000) l.clear();
  dlg->AtualizaBotaoDisplay();
  EXPECT_TRUE(dlg->pBotaoDisplay->isEnabled());
  console.enviados.clear();
  dlg->pPageControlConfig->setCurrentWidget(dlg->pTabSheetAmbiente);
  QTest::keyClick(dlg->pPageControlConfig->tabBar(), Qt::Key_A, {}, -1);
  EXPECT_TRUE(console.enviados.isEmpty());
}

// The formula menus tick the working copy; another item changes it, the same one does not.
TEST_F(DialogoConfig, MenusDeFormulas) {
  store->WriteInteger("Geral", "FormulaFCMax", 2);
  Mostra();
  Clica(dlg->pBotaoFCMax);
  const QList<QAction*> fc = dlg->PopupMenuFCMax->actions();
  ASSERT_EQ(fc.size(), 9);
  EXPECT_EQ(fc[5]->text(), "207 - 0.7 * Idade (Homens e mulheres treinados resist. aeróbia. Esteira - Tanaka 2001)");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fc[i]->isChecked(), i == 2) << i;
  dlg->PopupMenuFCMax->hide();
  fc[2]->trigger();
  EXPECT_FALSE(dlg->DialogoAlterado);
  EXPECT_TRUE(fc[2]->isChecked());
  fc[6]->trigger();
  EXPECT_TRUE(dlg->DialogoAlterado);
  EXPECT_EQ(dlg->FormulaFCMaxEscolhida, 6);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fc[i]->isChecked(), i == 6) << i;
  Clica(dlg->pBotaoFormulaPredicaoVO2);
  dlg->PopupMenuVO2Max->hide();
  dlg->PopupMenuVO2Max->actions()[1]->trigger();
  Ok();
  EXPECT_EQ(dlg->FormulaFCMax, 6);
  EXPECT_EQ(dlg->FormulaVO2MaxPrevisto, 1);
  EXPECT_EQ(dlg->CalculaFCMaxPrevista(40), 180);
}

// Factory restore: "No" keeps everything; "Yes" saves every setting into the backup key,
// leaves only the exam counter in the settings key and writes on into the backup.
TEST_F(DialogoConfig, RestauraConfiguracoesDeFabrica) {
  store->WriteInteger("Geral", "ExameNumeroSequencial", 42);
  store->WriteInteger("Geral", "Tipo Analisador", 4);
  Mostra();
  dlg->ChaveBackup = chave + " Antigo";
  respostas.Responde(IDNO);
  Clica(dlg->pBotaoRestaurarConfiguracoes);
  EXPECT_EQ(respostas.Textos().size(), 1);
  EXPECT_EQ(TSettingsStore(chave).ReadInteger("Geral", "Tipo Analisador", -1), 4);
  respostas.Limpa();
  respostas.Responde(IDYES);
  AlteraSemMudar();
  Clica(dlg->pBotaoRestaurarConfiguracoes);
  EXPECT_EQ(respostas.Textos(),
            (QStringList{"Todas as alterações feitas na configuração\ndo Tolvex, desde a instalação, serão "
                         "perdidas.\nVocê deseja mesmo restaurar as configurações de fábrica do Tolvex?",
                         "Você deve reiniciar o Tolvex para que as novas configurações tenham efeito."}));
  EXPECT_EQ(respostas.Perguntas()[0].padrao, IDNO);
  EXPECT_FALSE(dlg->DialogoAlterado);
  const TSettingsStore backup(chave + " Antigo");
  EXPECT_EQ(backup.ReadInteger("Geral", "Tipo Analisador", -1), 4);
  for (const TChaveConfiguracao& c : dlg->Chaves())
    if (c.Salva) {
      EXPECT_TRUE(backup.ValorExiste(c.Secao, c.Chave)) << c.Chave.toStdString();
    }
  const TSettingsStore viva(chave);
  EXPECT_EQ(viva.Secoes(), QStringList{"Geral"});
  EXPECT_EQ(viva.Valores("Geral"), QStringList{"ExameNumeroSequencial"});
  EXPECT_EQ(viva.ReadInteger("Geral", "ExameNumeroSequencial", 0), 42);
  dlg->GravaPosicao();
  EXPECT_FALSE(TSettingsStore(chave).ValorExiste("Geral", "PosH"));
  EXPECT_TRUE(TSettingsStore(chave + " Antigo").ValorExiste("Geral", "PosH"));
  Cancela();
  dlg.reset();
  Cria();
  EXPECT_EQ(dlg->TipoAnalisador, 7);
  EXPECT_EQ(TSettingsStore(chave).ReadInteger("Geral", "ExameNumeroSequencial", 0), 42);
}

// JPEG quality is stored as the bar moves; the report-items button opens the console's dialog.
TEST_F(DialogoConfig, QualidadeJPGEOpcoesDeImpressao) {
  store->WriteInteger("Geral", "QualidadeJPG", 60);
  Mostra();
  EXPECT_EQ(dlg->pTrackBarQualidade->value(), 60);
  EXPECT_EQ(dlg->pLabelQualidadeJPG->text(), "60%");
  EXPECT_FALSE(dlg->DialogoAlterado);
  Pagina(dlg->pTrackBarQualidade);
  dlg->pTrackBarQualidade->setValue(35);
  EXPECT_EQ(dlg->QualidadeJPG, 35);
  EXPECT_EQ(dlg->pLabelQualidadeJPG->text(), "35%");
  EXPECT_TRUE(dlg->DialogoAlterado);
  Clica(dlg->pBotaoImpressaoDefault);
  EXPECT_EQ(console.impressaoPadrao, 1);
  Cancela();
  EXPECT_EQ(dlg->QualidadeJPG, 35);
}

// Font and bar colours of the heart-rate bars raise the flag only for a new colour; the
// title bars' font colours always do.
TEST_F(DialogoConfig, CoresDasFontesDasBarras) {
  Mostra();
  RespostaTeste mesma;
  mesma.cor = static_cast<TColor>(dlg->CorFonteBarraFCMax);
  respostas.Responde(mesma);
  Clica(dlg->pBoatoCorFonteBarraFCMax);
  EXPECT_FALSE(dlg->DialogoAlterado);
  RespostaTeste nova;
  nova.cor = 0x123456;
  respostas.Responde(nova);
  Clica(dlg->pBotaoCorFonteBarraFCSubmax);
  EXPECT_TRUE(dlg->DialogoAlterado);
  EXPECT_EQ(dlg->pDSProgressFCSubMax->CorFonte(), 0x123456);
  respostas.Responde(nova);
  Clica(dlg->pButtonCorFonteTitulosOutros);
  RespostaTeste cancelada;
  cancelada.aceito = false;
  respostas.Responde(cancelada);
  Clica(dlg->pButtonCorFundoTitulosRelatorios);
  Ok();
  EXPECT_EQ(dlg->CorFonteBarraFCSubMax, 0x123456);
  EXPECT_EQ(dlg->FonteBarraTituloBloco, 0x123456);
  EXPECT_EQ(dlg->BarraTitulo, 12632256);
}

// "Calibrar" opens the calibration figure and marks the dialog changed.
TEST_F(DialogoConfig, CalibrarAbreAFigura) {
  Mostra();
  bool aberta = false;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto* figura = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!figura || figura == dlg.get()) return;
    aberta = true;
    figura->reject();
  });
  vigia.start(5);
  Clica(dlg->pBotaoCalibrarMonitor);
  vigia.stop();
  EXPECT_TRUE(aberta);
  EXPECT_TRUE(dlg->DialogoAlterado);
}

// The clinic name and address take no character past their heading label's width.
TEST_F(DialogoConfig, NomeDaClinicaCabeNoRotulo) {
  Mostra();
  dlg->pDBEditNome->setText("Clínica");
  EXPECT_FALSE(dlg->FormKeyPress(dlg->pDBEditNome, "W"));
  dlg->pDBEditNome->setText(QString(200, 'W'));
  EXPECT_TRUE(dlg->FormKeyPress(dlg->pDBEditNome, "W"));
  EXPECT_FALSE(dlg->FormKeyPress(dlg->pDBEditNome, "\b"));
  dlg->pDBEditEnderecoClinica->setText(QString(300, 'M'));
  EXPECT_TRUE(dlg->FormKeyPress(dlg->pDBEditEnderecoClinica, "M"));
}
}  // namespace

// Every check box a user ticks or clears is kept by OK and shown so on reopening (the four measure
// boxes need exactly two ticked and have their own test).
TEST_F(DialogoConfig, CadaCaixaAlteradaEConfirmadaVoltaAoReabrir) {
  const QStringList medidas = {"pCheckBoxAmpRVisivel", "pCheckBoxNivelSTVisivel", "pCheckBoxNivelPTJVisivel",
                               "pCheckBoxInclSTVisivel"};
  Mostra();
  std::map<QString, bool> antes;
  for (QCheckBox* c : dlg->findChildren<QCheckBox*>()) antes[c->objectName()] = c->isChecked();
  int clicadas = 0;
  for (QCheckBox* c : dlg->findChildren<QCheckBox*>()) {
    if (c->objectName().isEmpty() || medidas.contains(c->objectName())) continue;
    Pagina(c);
    if (!c->isVisible() || !c->isEnabled()) continue;
    Clica(c);
    ++clicadas;
  }
  std::map<QString, bool> marcadas;
  for (QCheckBox* c : dlg->findChildren<QCheckBox*>()) marcadas[c->objectName()] = c->isChecked();
  Ok();
  ASSERT_FALSE(dlg->isVisible()) << respostas.Textos().join("|").toStdString();
  EXPECT_GT(clicadas, 20);
  EXPECT_FALSE(dlg->TelaGraficosVisivel);
  Mostra();
  for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
    EXPECT_EQ(c->isChecked(), marcadas[c->objectName()])
        << c->objectName().toStdString() << " was " << antes[c->objectName()];
}

// Every edit a user types into is kept by OK, stored, and shown so by the dialog opened afterwards.
TEST_F(DialogoConfig, CadaEdicaoDigitadaEConfirmadaVoltaAoReabrir) {
  const std::map<QString, QString> numeros = {
      {"pMaskEditIncrementoPressao", "10"}, {"pEditPortaServidorWorklist", "4242"}, {"pEditPortaServidorEnvio", "4343"}};
  Mostra();
  std::map<QString, QString> digitados;
  for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) {
    // The clinic's fields are rows of the database (the console's screen tests type them).
    if (e->objectName().isEmpty() || qobject_cast<TDBEdit*>(e)) continue;
    Pagina(e);
    if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
    const auto numero = numeros.find(e->objectName());
    const QString texto = numero != numeros.end() ? numero->second : "T" + QString::number(digitados.size());
    Digita(e, texto);
    digitados[e->objectName()] = texto;
  }
  Ok();
  ASSERT_FALSE(dlg->isVisible()) << respostas.Textos().join("|").toStdString();
  EXPECT_GE(digitados.size(), 29u);
  dlg->SalvaConfiguracoes();  // as the console does with pending changes
  dlg.reset();
  Mostra();
  for (const auto& [nome, texto] : digitados) EXPECT_EQ(Controle<QLineEdit>(nome)->text(), texto) << nome.toStdString();
}

// The protocol grids show their column titles whole, also with a desktop's larger font.
TEST_F(DialogoConfig, TitulosDasGradesDeProtocolosInteiros) {
  const QFont anterior = QApplication::font();
  QFont grande = anterior;
  grande.setPointSize(13);
  QApplication::setFont(grande);
  struct Restaura {
    QFont fonte;
    ~Restaura() { QApplication::setFont(fonte); }
  } restaura{anterior};
  Mostra();
  for (const char* nome : {"pDBGridNomesProtocolosEsteira", "pDBGridProtocoloEsteira", "pDBGridProtocoloEsteiraRampa",
                           "pDBGridProtocoloBicicleta", "pDBGridProtocoloBicicletaRampa"}) {
    auto* grade = Controle<QTableView>(nome);
    QHeaderView* cabecalho = grade->horizontalHeader();
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
      const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_GE(cabecalho->sectionSize(c), cabecalho->sectionSizeHint(c))
          << nome << " " << titulo.toStdString();
    }
  }
}

// The protocol names take the room of their grid: "Balke (feminino)" and "Balke (masculino)" can be
// told apart.
TEST_F(DialogoConfig, NomesDosProtocolosOcupamAGrade) {
  Mostra();
  auto* grade = Controle<QTableView>("pDBGridNomesProtocolosEsteira");
  Pagina(grade);
  QApplication::processEvents();
  QHeaderView* cabecalho = grade->horizontalHeader();
  int colunas = 0;
  for (int c = 0; c < grade->model()->columnCount(); ++c) colunas += cabecalho->sectionSize(c);
  EXPECT_GE(colunas, grade->viewport()->width() - 1);
  EXPECT_GE(cabecalho->sectionSize(0), grade->fontMetrics().horizontalAdvance("Balke (masculino)") + 8);
}
