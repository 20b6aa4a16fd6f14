#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <utility>

class TClientDataSet;

// What the settings object needs of the database side. The data module implements
// it and sets TpFrmDialogoConfigGerais::BaseDeDados; while none is set these steps
// of the load and save are skipped.
class TServicosBaseDeDados {
 public:
  virtual ~TServicosBaseDeDados() = default;

  // The data module's copies of settings used for new rows.
  virtual void DefineContadorExames(int proximoExame) = 0;
  virtual void DefineNumeroDerivacoes(int numeroDerivacoes) = 0;
  virtual void DefineErgometro(const QString& ergometro) = 0;  // "Esteira" or "Bicicleta"
  virtual void DefineProtocolosAtivos(int esteira, int bicicleta) = 0;

  // The active protocol of an ergometer type (0 treadmill, 1 cycle ergometer) for a
  // requested number, replaced by the type's fallback protocol when not found.
  virtual int DefineProtocoloAtivo(int tipoErgometro, int numero) = 0;

  // NUMERO of the current clinic row of USUARIOS; nothing when there is none.
  virtual std::optional<int> NumeroUsuarioAtual() = 0;

  // ESPACO_MORTO (ml) of the MASCARAS row with this ID; nothing when there is none.
  virtual std::optional<double> EspacoMortoDaMascara(int id) = 0;

  // Items of the mask list of an analyzer type: NOME, 45 blanks, "=" and ID of each
  // MASCARAS row not deleted, in table order.
  virtual QStringList ItensMascaras(int tipoAnalisador) = 0;

  // Protocol tables: filtered to one ergometer type (0 treadmill, 1 cycle ergometer)
  // while the dialog shows them; the factory set of a type.
  virtual void FiltraProtocolos(int tipoErgometro) = 0;
  virtual void RemoveFiltrosProtocolos() = 0;
  virtual void RestauraProtocolosDeFabrica(int tipoErgometro) = 0;
  virtual TClientDataSet& TabelaProtocolos() = 0;
  virtual TClientDataSet& TabelaEstagios() = 0;  // detail of TabelaProtocolos

  virtual TClientDataSet& TabelaUsuarios() = 0;
  // Dots per inch (horizontal, vertical) of the report printer; nothing without one.
  virtual std::optional<std::pair<int, int>> ResolucaoImpressora() = 0;

  // Logs a database error of a table operation.
  virtual void MostraErroBD(const std::exception& erro, const TClientDataSet* dataSet, const QString& unidade,
                            int linha) = 0;
};
