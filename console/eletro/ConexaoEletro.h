#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Module kinds of "Versao Eletro": 0 automatic, 1 first USB, 2 USB revision 2,
// 3 Bluetooth on a COM port, 4 wireless through a USB receiver, 5 legacy serial.
bool TipoEletroSemFio(int tipo);

// Port number of a port text "COMn:" (12 for "COM12:"); 0 when the text is
// not longer than 4 characters.
int NumeroDaPortaEletro(const QString& porta);

// The connect sequence of the console with its retries, the automatic search
// and the COM-port trial of the Bluetooth module. The module object itself is
// the caller's: the hooks create, connect and free it.
class TConexaoEletro {
 public:
  struct Ganchos {
    // Creates the module of a kind (1..4) on a port text, freeing any earlier
    // one; returns its constructor's error code (9: transport not opened).
    std::function<int(int tipo, const QString& porta)> Cria;
    // The connect steps of the module just created; returns its error code.
    std::function<int()> Conecta;
    std::function<void()> Libera;
    std::function<void(int porcento)> Progresso;
    // The pause before a new attempt of a wired module (messages processed).
    std::function<void()> EsperaNovaTentativa;
    // The system's COM ports ("COMn:"), in enumeration order.
    std::function<QStringList()> ListaPortasCOM;
  };

  explicit TConexaoEletro(Ganchos ganchos) : g_(std::move(ganchos)) {}

  // Creates the kind and connects it; porta may be replaced by the COM-port trial.
  int ConectaEletro(int tipo, QString& porta);
  // The automatic search: R2, USB, Skyvane, Bluetooth; tipo takes the kind found.
  int ProcuraEletro(int& tipo, QString& porta);
  // The start-up choice from "Versao Eletro" and "Versao Eletro Atual";
  // tipoGravado takes the kind to store on success.
  int Inicia(int versao, int versaoAtual, QString& porta, int& tipoGravado);

  bool EletroSemFio = false;
  bool ReconectandoEletro = false;
  // Ports in use by other devices (treadmill, analyzer, oximeter): never opened.
  QList<int> PortasOcupadas;

 private:
  int CriaModulo(int tipo, const QString& porta);
  int Tentativas(const std::function<int(int&)>& cria, int& tipo, QString& porta);

  Ganchos g_;
};
