#include "TSQLConnection.h"

#include <ibase.h>
#include <unistd.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "EDatabaseError.h"
#include "SinaisTermino.h"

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
  // The engine's first attachment takes over the termination signals.
  TSinaisTermino::Reinstala();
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
  TSinaisTermino::Reinstala();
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
