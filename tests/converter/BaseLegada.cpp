#include "BaseLegada.h"

// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cstdlib>
#include <cstring>

#include "CommonFolders.h"
#include "DataModuleParadox.h"
#include "IniFile.h"

namespace {

constexpr long DiaJulianoLegado = 1721425;
constexpr int LiderBlobLegado = 10;

bool EhBlobLegado(int tipo) {
  return tipo == pxfMemoBLOb || tipo == pxfBLOb || tipo == pxfFmtMemoBLOb || tipo == pxfOLE || tipo == pxfGraphic;
}

}  // namespace

void GravaTabelaLegada(const QString& pasta, const QString& arquivo, const QList<CampoLegado>& campos,
                       const QList<QVariantMap>& linhas) {
  const QString caminho = pasta + "/" + arquivo;
  QFile::remove(caminho);
  pxdoc_t* px = PX_new();
  // pxlib keeps the field array and frees it with the document.
  auto* campos_px = static_cast<pxfield_t*>(calloc(campos.size(), sizeof(pxfield_t)));
  bool temBlob = false;
  for (int i = 0; i < campos.size(); ++i) {
    campos_px[i].px_fname = strdup(campos[i].nome.toLatin1().constData());
    campos_px[i].px_ftype = static_cast<char>(campos[i].tipo);
    campos_px[i].px_flen = campos[i].tamanho;
    temBlob = temBlob || EhBlobLegado(campos[i].tipo);
  }
  if (PX_create_file(px, campos_px, static_cast<int>(campos.size()), QFile::encodeName(caminho).constData(),
                     pxfFileTypNonIndexDB) < 0)
    qFatal("PX_create_file");
  PX_set_parameter(px, "targetencoding", "UTF-8");
  PX_set_parameter(px, "inputencoding", "UTF-8");
  const QString mb = pasta + "/" + QFileInfo(arquivo).completeBaseName() + ".MB";
  if (temBlob) {
    QFile::remove(mb);
    PX_set_blob_file(px, QFile::encodeName(mb).constData());
  }
  QByteArray registro(PX_get_recordsize(px), '\0');
  for (const QVariantMap& linha : linhas) {
    registro.fill('\0');
    char* d = registro.data();
    for (const CampoLegado& campo : campos) {
      const QVariant valor = linha.value(campo.nome);
      if (!valor.isNull()) {
        switch (campo.tipo) {
          case pxfAlpha: {
            QByteArray texto = valor.toString().toUtf8();
            PX_put_data_alpha(px, d, campo.tamanho, texto.data());
            break;
          }
          case pxfShort:
            PX_put_data_short(px, d, campo.tamanho, static_cast<short>(valor.toInt()));
            break;
          case pxfLong:
          case pxfAutoInc:
            PX_put_data_long(px, d, campo.tamanho, valor.toInt());
            break;
          case pxfDate:
            PX_put_data_long(px, d, campo.tamanho, static_cast<int>(valor.toDate().toJulianDay() - DiaJulianoLegado));
            break;
          case pxfTime:
            PX_put_data_long(px, d, campo.tamanho, valor.toTime().msecsSinceStartOfDay());
            break;
          case pxfNumber:
            PX_put_data_double(px, d, campo.tamanho, valor.toDouble());
            break;
          case pxfLogical:
            PX_put_data_byte(px, d, campo.tamanho, valor.toBool() ? 1 : 0);
            break;
          case pxfBytes: {
            QByteArray bytes = valor.toByteArray().leftJustified(campo.tamanho, '\0', true);
            memcpy(d, bytes.constData(), campo.tamanho);
            break;
          }
          default: {
            QByteArray blob = valor.toByteArray();
            if (campo.tipo == pxfGraphic) blob.prepend(QByteArray(8, '\x02'));
            PX_put_data_blob(px, d, campo.tamanho, blob.data(), static_cast<int>(blob.size()));
          }
        }
      }
      d += campo.tamanho;
    }
    PX_put_record(px, registro.data());
  }
  PX_close(px);
  PX_delete(px);
  if (temBlob) {
    QFile arquivoMb(mb);
    arquivoMb.open(QIODevice::ReadWrite);
    const qint64 resto = arquivoMb.size() % 4096;
    if (resto) arquivoMb.resize(arquivoMb.size() + 4096 - resto);
  }
}

QList<CampoLegado> CamposLegados(const QString& arquivo) {
  const CampoLegado numeroExame{"NumeroExame", pxfLong, 4};
  static const QHash<QString, QList<CampoLegado>> tabelas = {
      {"Protocolos.db",
       {{"Nome", pxfAlpha, 20}, {"Numero", pxfLong, 4}, {"Ergometro", pxfAlpha, 10}, {"Tipo", pxfAlpha, 10}}},
      {"Estagios.db",
       {{"NumeroProtocolo", pxfLong, 4},
        {"NumeroEstagio", pxfLong, 4},
        {"Tempo", pxfAlpha, 5},
        {"Velocidade", pxfNumber, 8},
        {"Elevacao", pxfNumber, 8}}},
      {"frases.db",
       {{"SuperGrupo", pxfAlpha, 10},
        {"Grupo", pxfAlpha, 70},
        {"Mnemonico", pxfAlpha, 70},
        {"Frase", pxfAlpha, 240},
        {"Texto", pxfBLOb, LiderBlobLegado + 10}}},
      {"Usuarios.db",
       {{"Numero", pxfLong, 4}, {"Nome", pxfAlpha, 40}, {"Telefone", pxfAlpha, 20}, {"Logotipo", pxfGraphic, LiderBlobLegado + 10}}},
      {"Responsaveis.db", {{"Nome", pxfAlpha, 60}, {"CRM", pxfAlpha, 15}}},
      {"Solicitantes.db", {{"Nome", pxfAlpha, 60}}},
      {"convenios.db", {{"Nome", pxfAlpha, 20}}},
      {"pacientes.db",
       {{"Nome", pxfAlpha, 60},
        {"DataNascimento", pxfDate, 4},
        {"Numero", pxfLong, 4},
        {"Sexo", pxfAlpha, 10},
        {"X; DROP TABLE PACIENTES", pxfAlpha, 10}}},
      {"Exames.DB",
       {numeroExame,
        {"TipoExame", pxfAlpha, 40},
        {"NumeroPaciente", pxfLong, 4},
        {"Data", pxfDate, 4},
        {"Hora", pxfTime, 4},
        {"Responsavel", pxfAlpha, 60},
        {"CRM", pxfAlpha, 15}}},
      {"Ergometrias.DB",
       {numeroExame,
        {"Peso", pxfNumber, 8},
        {"Idade", pxfLong, 4},
        {"PicoDoEsforcoAlterado", pxfLogical, 1},
        {"GrupoAlterado", pxfLogical, 1}}},
      {"Registros.db",
       {numeroExame,
        {"NumeroRegistro", pxfLong, 4},
        {"TipoRegistro", pxfLong, 4},
        {"FiltroMuscular", pxfLogical, 1},
        {"Imprime", pxfLogical, 1},
        {"NivelST", pxfBytes, 52},
        {"Amostras", pxfBLOb, LiderBlobLegado + 10}}},
      {"Ritmo.DB",
       {numeroExame,
        {"NumeroAmostra", pxfAutoInc, 4},
        {"Fase", pxfLong, 4},
        {"FiltroMuscular", pxfLogical, 1},
        {"Ritmo_1", pxfBLOb, LiderBlobLegado + 10}}},
      {"RegistrosRitmo.db",
       {numeroExame, {"NumeroRegistro", pxfAutoInc, 4}, {"Nota", pxfAlpha, 60}, {"Amostra", pxfBLOb, LiderBlobLegado + 10}}},
      {"RegistrosPressao.db",
       {numeroExame, {"NumeroRegistro", pxfLong, 4}, {"PAS", pxfLong, 4}, {"Tempo", pxfTime, 4}}},
      {"AmostrasGas.DB", {numeroExame, {"NumeroAmostra", pxfLong, 4}, {"VO2", pxfNumber, 8}}},
  };
  return tabelas.value(arquivo);
}

void GravaTabelasLegadas(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas) {
  for (const QString& tabela : TpDataModuleParadox::Tabelas)
    GravaTabelaLegada(pasta, tabela, CamposLegados(tabela), linhas.value(tabela));
}

QString GravaBaseLegada(const QString& pasta, const QHash<QString, QList<QVariantMap>>& linhas) {
  GravaTabelasLegadas(pasta, linhas);
  TIniFile bde(PastaDadosVoran() + "/BDE.INI");
  bde.WriteString("Aliases", "DadosTolvex", pasta);
  return pasta;
}
