#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>

#include <QFileInfo>

#include "EDatabaseError.h"
#include "TSQLConnection.h"
#include "TestEnv.h"

namespace {

// A database made with forced writes off gets them on through another attachment,
// and the connection already open follows at once.
TEST(MotorFirebirdTest, EscritaForcadaNaCriacaoEDepois) {
  const QString arquivo = TestEnv::NovaPasta() + "/rapida.fdb";
  TSQLConnection conexao;
  conexao.Params = {"Database=" + arquivo, "User_Name=SYSDBA", "Password="};
  CriaBaseDeDados(arquivo, "SYSDBA", {}, [&] { conexao.Open(); }, false);
  EXPECT_FALSE(conexao.EscritaForcada());
  EXPECT_EQ(conexao.Consulta("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").value(0).value(0), "UTF8");
  EXPECT_EQ(conexao.Consulta("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT FROM MON$DATABASE").value(0),
            (QVariantList{8192, 3}));
  conexao.DefineEscritaForcada(true);
  EXPECT_TRUE(conexao.EscritaForcada());
  TSQLConnection outra;
  outra.Params = conexao.Params;
  outra.Open();
  EXPECT_TRUE(outra.EscritaForcada());
  outra.DefineEscritaForcada(false);
  EXPECT_FALSE(conexao.EscritaForcada());

  const QString padrao = TestEnv::NovaPasta() + "/padrao.fdb";
  CriaBaseDeDados(padrao, "SYSDBA", {});
  TSQLConnection terceira;
  terceira.Params = {"Database=" + padrao, "User_Name=SYSDBA", "Password="};
  terceira.Open();
  EXPECT_TRUE(terceira.EscritaForcada());
  EXPECT_THROW(CriaBaseDeDados(padrao, "SYSDBA", {}), EDatabaseError);
}

int MotorFirebirdAchaIcu(dl_phdr_info* info, size_t, void* nome) {
  const QString arquivo = QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName();
  if (arquivo.startsWith("libicuuc.so.")) *static_cast<QString*>(nome) = arquivo;
  return 0;
}

// Only bare ICU names that no loader folder holds fail at once; the library in use still loads.
TEST(MotorFirebirdTest, NomesDeIcuAusentesFalhamNaHora) {
  struct Caso {
    const char* nome;
    bool ausente;
  };
  for (const Caso& caso : {Caso{"libicuuc.so.4_19", true}, Caso{"libicui18n.so.52", true},
                           Caso{"libicuuc.so.3", true}, Caso{"/nada/libicuuc.so.4", false},
                           Caso{"libc.so.6", false}, Caso{"libnada.so.1", false}})
    EXPECT_EQ(BibliotecaIcuAusente(caso.nome), caso.ausente) << caso.nome;

  dlerror();
  EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
  const char* erro = dlerror();
  ASSERT_NE(erro, nullptr);
  EXPECT_NE(QString(erro).indexOf("libicuuc.so.4_19"), -1) << erro;

  QString emUso;
  dl_iterate_phdr(MotorFirebirdAchaIcu, &emUso);
  if (emUso.isEmpty()) GTEST_SKIP() << "no ICU library loaded";
  const QByteArray nome = emUso.toLocal8Bit();
  EXPECT_FALSE(BibliotecaIcuAusente(nome.constData()));
  void* biblioteca = dlopen(nome.constData(), RTLD_LAZY);
  EXPECT_NE(biblioteca, nullptr) << dlerror();
  if (biblioteca) dlclose(biblioteca);
}

}  // namespace
