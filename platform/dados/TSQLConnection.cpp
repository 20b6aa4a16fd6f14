#include "TSQLConnection.h"

#include <dlfcn.h>
#include <glob.h>
#include <ibase.h>
#include <unistd.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "EDatabaseError.h"

namespace {

QString TextoStatus(const ISC_STATUS* status) {
  QStringList partes;
  char buffer[1024];
  const ISC_STATUS* p = status;
  while (fb_interpret(buffer, sizeof buffer, &p) > 0) partes << QString::fromUtf8(buffer);
  return partes.join(' ');
}

// The parameter block of an attachment or a creation.
class TParametrosAnexacao {
 public:
  TParametrosAnexacao(const QString& usuario, const QString& senha) {
    bytes_.append(char(isc_dpb_version1));
    Texto(isc_dpb_user_name, usuario.toUtf8());
    if (!senha.isEmpty()) Texto(isc_dpb_password, senha.toUtf8());
    // File names go as UTF-8 whatever the locale.
    bytes_.append(char(isc_dpb_utf8_filename)).append(char(0));
  }
  void Texto(char item, const QByteArray& valor) {
    bytes_.append(item).append(char(valor.size())).append(valor);
  }
  void Inteiro(char item, quint32 valor) {
    bytes_.append(item).append(char(4));
    for (int i = 0; i < 4; ++i) bytes_.append(char((valor >> (8 * i)) & 0xFF));
  }
  void Byte(char item, char valor) { bytes_.append(item).append(char(1)).append(valor); }
  short Tamanho() const { return static_cast<short>(bytes_.size()); }
  const char* Dados() const { return bytes_.constData(); }

 private:
  QByteArray bytes_;
};

}  // namespace

TSQLConnection::TSQLConnection() : nome_("voran-" + QUuid::createUuid().toString(QUuid::Id128)) {}

TSQLConnection::~TSQLConnection() {
  Close();
  QSqlDatabase::removeDatabase(nome_);
}

QString TSQLConnection::Param(const QString& nome) const {
  const QString prefixo = nome + "=";
  for (const QString& linha : Params)
    if (linha.startsWith(prefixo, Qt::CaseInsensitive)) return linha.mid(prefixo.size());
  return {};
}

void TSQLConnection::Open() {
  Close();
  PreparaMotorEmbutido();
  QSqlDatabase banco = QSqlDatabase::contains(nome_) ? QSqlDatabase::database(nome_, false)
                                                     : QSqlDatabase::addDatabase("QIBASE", nome_);
  banco.setHostName({});
  banco.setDatabaseName(Param("Database"));
  banco.setUserName(Param("User_Name"));
  banco.setPassword(Param("Password"));
  banco.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_DIALECT=3");
  if (!banco.open()) throw ErroDoBanco(banco.lastError());
}

void TSQLConnection::Close() {
  if (!QSqlDatabase::contains(nome_)) return;
  QSqlDatabase banco = QSqlDatabase::database(nome_, false);
  if (emTransacao_) TerminaTransacao(false);
  if (banco.isOpen()) banco.close();
}

bool TSQLConnection::Connected() const {
  return QSqlDatabase::contains(nome_) && QSqlDatabase::database(nome_, false).isOpen();
}

QSqlDatabase TSQLConnection::Banco() const {
  if (!Connected()) throw EDatabaseError("Conexão com a base de dados fechada.");
  return QSqlDatabase::database(nome_, false);
}

void TSQLConnection::StartTransaction() {
  if (emTransacao_) throw EDatabaseError("Transação já iniciada.");
  QSqlDatabase banco = Banco();
  if (!banco.transaction()) throw ErroDoBanco(banco.lastError());
  emTransacao_ = true;
}

void TSQLConnection::Commit() {
  if (!emTransacao_) throw EDatabaseError("Nenhuma transação ativa.");
  QSqlDatabase banco = Banco();
  if (!banco.commit()) throw ErroDoBanco(banco.lastError());
  TerminaTransacao(true);
}

void TSQLConnection::Rollback() {
  if (!emTransacao_) return;
  QSqlDatabase banco = Banco();
  const bool ok = banco.rollback();
  TerminaTransacao(false);
  if (!ok) throw ErroDoBanco(banco.lastError());
}

void TSQLConnection::TerminaTransacao(bool confirmada) {
  emTransacao_ = false;
  const auto avisos = std::exchange(avisos_, {});
  for (const auto& aviso : avisos) aviso(confirmada);
}

void TSQLConnection::AoTerminarTransacao(const void* dono, std::function<void(bool)> aviso) {
  avisos_.insert(dono, std::move(aviso));
}

void TSQLConnection::EsqueceDono(const void* dono) { avisos_.remove(dono); }

bool TSQLConnection::EscritaForcada() {
  return Consulta("SELECT MON$FORCED_WRITES FROM MON$DATABASE").value(0).value(0).toInt() == 1;
}

void TSQLConnection::DefineEscritaForcada(bool ligada) {
  PreparaMotorEmbutido();
  TParametrosAnexacao parametros(Param("User_Name"), Param("Password"));
  parametros.Byte(isc_dpb_force_write, ligada ? 1 : 0);
  const QByteArray banco = Param("Database").toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle anexacao = 0;
  if (isc_attach_database(status, 0, banco.constData(), &anexacao, parametros.Tamanho(), parametros.Dados()))
    throw EDatabaseError(TextoStatus(status), static_cast<int>(isc_sqlcode(status)));
  isc_detach_database(status, &anexacao);
}

int TSQLConnection::ExecSQL(const QString& sql, const QVariantList& parametros) {
  if (AoExecutar) AoExecutar(sql);
  QSqlQuery consulta(Banco());
  if (!consulta.prepare(sql)) throw ErroDoBanco(consulta.lastError());
  for (const QVariant& valor : parametros) consulta.addBindValue(valor);
  if (!consulta.exec()) throw ErroDoBanco(consulta.lastError());
  static const QStringList comandosComLinhas = {"INSERT", "UPDATE", "DELETE", "MERGE"};
  const QString comando = sql.trimmed().section(' ', 0, 0).toUpper();
  return comandosComLinhas.contains(comando) ? consulta.numRowsAffected() : -1;
}

QList<QVariantList> TSQLConnection::Consulta(const QString& sql, const QVariantList& parametros) {
  if (AoExecutar) AoExecutar(sql);
  QSqlQuery consulta(Banco());
  consulta.setForwardOnly(true);
  if (!consulta.prepare(sql)) throw ErroDoBanco(consulta.lastError());
  for (const QVariant& valor : parametros) consulta.addBindValue(valor);
  if (!consulta.exec()) throw ErroDoBanco(consulta.lastError());
  QList<QVariantList> linhas;
  const int colunas = consulta.record().count();
  while (consulta.next()) {
    QVariantList linha;
    for (int i = 0; i < colunas; ++i) linha << consulta.value(i);
    linhas << linha;
  }
  return linhas;
}

EDatabaseError ErroDoBanco(const QSqlError& erro) {
  bool ok = false;
  const int codigo = erro.nativeErrorCode().toInt(&ok);
  return EDatabaseError(erro.databaseText().isEmpty() ? erro.text() : erro.databaseText(), ok ? codigo : 0);
}

void PreparaMotorEmbutido() {
  static const bool pronto = [] {
    if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
      const QString base = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                               ? QDir::tempPath()
                               : qEnvironmentVariable("XDG_RUNTIME_DIR");
      const QString pasta = base + QString("/firebird-%1").arg(geteuid());
      QDir().mkpath(pasta);
      QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qputenv("FIREBIRD_LOCK", pasta.toLocal8Bit());
    }
    return true;
  }();
  (void)pronto;
}

void CriaBaseDeDados(const QString& caminho, const QString& usuario, const QString& senha,
                     const std::function<void()>& enquantoAberta, bool escritaForcada) {
  PreparaMotorEmbutido();
  TParametrosAnexacao parametros(usuario, senha);
  parametros.Inteiro(isc_dpb_page_size, 8192);
  parametros.Inteiro(isc_dpb_sql_dialect, 3);
  parametros.Texto(isc_dpb_set_db_charset, "UTF8");
  parametros.Byte(isc_dpb_force_write, escritaForcada ? 1 : 0);
  const QByteArray arquivo = caminho.toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle banco = 0;
  if (isc_create_database(status, 0, arquivo.constData(), &banco, parametros.Tamanho(), parametros.Dados(), 0))
    throw EDatabaseError(TextoStatus(status), static_cast<int>(isc_sqlcode(status)));
  try {
    if (enquantoAberta) enquantoAberta();
  } catch (...) {
    isc_detach_database(status, &banco);
    throw;
  }
  isc_detach_database(status, &banco);
}

namespace {

std::string SemEspacosCarregador(std::string texto) {
  const auto fim = texto.find('#');
  if (fim != std::string::npos) texto.erase(fim);
  while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) texto.pop_back();
  std::size_t inicio = 0;
  while (inicio < texto.size() && std::isspace(static_cast<unsigned char>(texto[inicio]))) ++inicio;
  return texto.substr(inicio);
}

// The folders of a loader configuration file, following its includes.
void PastasDoArquivoCarregador(const std::string& arquivo, std::vector<std::string>& pastas, int nivel) {
  if (nivel > 8) return;
  std::ifstream entrada(arquivo);
  std::string linha;
  while (std::getline(entrada, linha)) {
    linha = SemEspacosCarregador(linha);
    if (linha.rfind("include", 0) == 0 && linha.size() > 7 && std::isspace(static_cast<unsigned char>(linha[7]))) {
      std::string padrao = SemEspacosCarregador(linha.substr(8));
      if (!padrao.empty() && padrao.front() != '/') padrao = arquivo.substr(0, arquivo.rfind('/') + 1) + padrao;
      glob_t achados{};
      if (glob(padrao.c_str(), 0, nullptr, &achados) == 0)
        for (std::size_t i = 0; i < achados.gl_pathc; ++i)
          PastasDoArquivoCarregador(achados.gl_pathv[i], pastas, nivel + 1);
      globfree(&achados);
    } else if (!linha.empty()) {
      pastas.push_back(linha);
    }
  }
}

// The folders the loader searches for a bare name: LD_LIBRARY_PATH, those of
// its configuration (the ones its cache holds) and the system's own.
const std::vector<std::string>& PastasCarregador() {
  static const std::vector<std::string> pastas = [] {
    std::vector<std::string> lista;
    if (const char* caminho = std::getenv("LD_LIBRARY_PATH")) {
      std::string pasta;
      for (const char* c = caminho;; ++c) {
        if (*c == ':' || *c == ';' || *c == '\0') {
          if (!pasta.empty()) lista.push_back(pasta);
          pasta.clear();
          if (*c == '\0') break;
        } else {
          pasta += *c;
        }
      }
    }
    PastasDoArquivoCarregador("/etc/ld.so.conf", lista, 0);
    for (const char* sistema : {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}) lista.push_back(sistema);
    return lista;
  }();
  return pastas;
}

}  // namespace

bool BibliotecaIcuAusente(const char* nome) {
  const std::string_view n(nome);
  if (n.find('/') != std::string_view::npos) return false;
  if (!n.starts_with("libicuuc.so.") && !n.starts_with("libicui18n.so.")) return false;
  for (const std::string& pasta : PastasCarregador())
    if (access((pasta + "/" + nome).c_str(), F_OK) == 0) return false;
  return true;
}

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* nome, int modo) noexcept {
  using TDlopen = void* (*)(const char*, int);
  static const auto sistema = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
  // An absolute path fails with the loader's message and no search of its cache.
  if (nome && BibliotecaIcuAusente(nome)) return sistema((PastasCarregador().back() + "/" + nome).c_str(), modo);
  return sistema(nome, modo);
}
