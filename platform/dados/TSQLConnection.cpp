#include "TSQLConnection.h"

#include <ibase.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "EDatabaseError.h"
#include "EsperaEventos.h"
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

constexpr int EsperaMotorPadraoMs = 15000;
constexpr int EsperaArquivoEmUsoMs = 10000;
std::atomic<bool> motorSemResposta{false};

int EsperaMotorMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("VORAN_ESPERA_MOTOR_MS", &ok);
  return ok && ms > 0 ? ms : EsperaMotorPadraoMs;
}

// A plain file path goes to the embedded engine; "host:path" and "host/port:path" to a server.
bool Embutido(const QString& banco) { return QDir::isAbsolutePath(banco); }

QString MensagemMotorSemResposta(const QString& banco, int esperaMs) {
  const QString travas = qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") ? QString("/tmp/firebird")
                                                                      : qEnvironmentVariable("FIREBIRD_LOCK");
  return QString("O motor da base de dados não respondeu em %1 segundos ao abrir\n%2\n\n"
                 "A pasta de travas do motor é\n%3\n\n"
                 "Um programa Voran ou ConversorDBVoran que terminou enquanto usava a base de dados pode estar "
                 "retendo as travas dessa pasta. Feche os outros programas Voran e ConversorDBVoran, ou reinicie o "
                 "computador, para liberá-las.")
      .arg((esperaMs + 999) / 1000)
      .arg(banco, travas);
}

// One attachment or creation through the client library.
struct RespostaMotor {
  isc_db_handle banco = 0;
  bool falhou = false;
  QString erro;
  long sqlcode = 0;
  bool arquivoEmUso = false;
};

// The engine refused the file because another descriptor of it holds the lock ("Database already
// opened with engine instance").
class EArquivoEmUso : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

bool TemCodigo(const ISC_STATUS* status, ISC_STATUS codigo) {
  for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
    if (p[0] == isc_arg_gds && p[1] == codigo) return true;
    p += p[0] == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

RespostaMotor ChamaMotor(const QByteArray& arquivo, const QByteArray& dpb, bool cria) {
  ISC_STATUS_ARRAY status{};
  RespostaMotor resposta;
  const short tamanho = static_cast<short>(dpb.size());
  resposta.falhou =
      cria ? isc_create_database(status, 0, arquivo.constData(), &resposta.banco, tamanho, dpb.constData(), 0)
           : isc_attach_database(status, 0, arquivo.constData(), &resposta.banco, tamanho, dpb.constData());
  if (resposta.falhou) {
    resposta.erro = TextoStatus(status);
    resposta.sqlcode = isc_sqlcode(status);
    resposta.arquivoEmUso = TemCodigo(status, isc_already_opened);
  }
  return resposta;
}

isc_db_handle Entrega(const RespostaMotor& resposta) {
  // The engine's first attachment takes the termination signals over.
  TSinaisTermino::Reinstala();
  if (resposta.arquivoEmUso) throw EArquivoEmUso(resposta.erro, static_cast<int>(resposta.sqlcode));
  if (resposta.falhou) throw EDatabaseError(resposta.erro, static_cast<int>(resposta.sqlcode));
  return resposta.banco;
}

// Attaches to (or creates) a database. The embedded engine is asked on a thread of its own and waited
// for; a server answers within the client library's own time-outs. The thread gets copies of what it
// needs: after the wait is given up, a late answer touches nothing of the caller's and its handle is
// detached there.
isc_db_handle Anexa(const QString& caminho, const TParametrosAnexacao& parametros, bool cria) {
  const QByteArray arquivo = caminho.toUtf8();
  const QByteArray dpb(parametros.Dados(), parametros.Tamanho());
  if (!Embutido(caminho)) return Entrega(ChamaMotor(arquivo, dpb, cria));

  struct Espera {
    std::mutex trava;
    std::optional<RespostaMotor> resposta;
    bool abandonada = false;
  };
  auto espera = std::make_shared<Espera>();
  std::thread([espera, arquivo, dpb, cria] {
    RespostaMotor resposta = ChamaMotor(arquivo, dpb, cria);
    {
      std::lock_guard<std::mutex> trava(espera->trava);
      if (!espera->abandonada) {
        espera->resposta = resposta;
        return;
      }
    }
    ISC_STATUS_ARRAY status{};
    if (resposta.banco) isc_detach_database(status, &resposta.banco);
    TSinaisTermino::Reinstala();
  }).detach();

  const int esperaMs = EsperaMotorMs();
  const auto respondida = [&espera] {
    std::lock_guard<std::mutex> trava(espera->trava);
    return espera->resposta.has_value();
  };
  // The windows keep painting and a termination signal that arrives meanwhile ends the wait; the
  // user's input waits.
  const unsigned sinais = TSinaisTermino::Recebidos();
  const auto sinalNaEspera = [sinais] { return TSinaisTermino::Recebidos() != sinais; };
  EsperaProcessandoEventos(esperaMs, [&] { return respondida() || sinalNaEspera(); },
                           QEventLoop::ExcludeUserInputEvents);
  std::lock_guard<std::mutex> trava(espera->trava);
  if (!espera->resposta) {
    espera->abandonada = true;
    motorSemResposta = true;
    if (sinalNaEspera()) throw EMotorSemResposta("Abertura da base de dados interrompida.");
    throw EMotorSemResposta(MensagemMotorSemResposta(caminho, esperaMs));
  }
  return Entrega(*espera->resposta);
}

}  // namespace

int SaidaDoPrograma(int codigo) {
  if (!motorSemResposta) return codigo;
  std::fflush(nullptr);
  std::_Exit(codigo);
}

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
  // Qt's driver attaches on this thread: the engine is first asked on a thread of its own, so that an
  // engine that does not answer is told instead of blocking the program for good.
  if (Embutido(Param("Database"))) {
    isc_db_handle sonda = Anexa(Param("Database"), TParametrosAnexacao(Param("User_Name"), Param("Password")), false);
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &sonda);
  }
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
  // The embedded engine switches by opening the file again. While the old descriptor is still
  // referenced (an I/O of its own in flight, a process forked and not yet started) it refuses the
  // new one as "already opened" and leaves the database without its file: this connection's
  // attachment, on that broken state, is closed and the switch tried again on a fresh one.
  QElapsedTimer tempo;
  tempo.start();
  bool reabre = false;
  for (;;) {
    try {
      isc_db_handle anexacao = Anexa(Param("Database"), parametros, false);
      ISC_STATUS_ARRAY status{};
      isc_detach_database(status, &anexacao);
      break;
    } catch (const EArquivoEmUso&) {
      if (emTransacao_ || tempo.hasExpired(EsperaArquivoEmUsoMs)) {
        if (reabre) Open();
        throw;
      }
      reabre = reabre || Connected();
      Close();
      EsperaProcessandoEventos(100, {}, QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (reabre) Open();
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
  isc_db_handle banco = Anexa(caminho, parametros, true);
  ISC_STATUS_ARRAY status{};
  try {
    if (enquantoAberta) enquantoAberta();
  } catch (...) {
    isc_detach_database(status, &banco);
    throw;
  }
  isc_detach_database(status, &banco);
}
