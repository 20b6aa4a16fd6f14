#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

// Serial port with the component pack's behaviour over termios. One event thread
// per open port watches the line; each arrival is handed to the GUI thread (the
// thread that owns the object) as OnRxChar(count). Write is safe from any thread.
enum class TParidade { Nenhuma, Impar, Par };

// Error codes (TVaComm::UltimoErro).
enum ErroSerial {
  ERRO_SERIAL_NENHUM = 0,
  ERRO_SERIAL_PORTA_INVALIDA = 1,  // port number < 1 or unmapped
  ERRO_SERIAL_NAO_EXISTE = 2,      // device missing
  ERRO_SERIAL_ACESSO = 3,          // permission or busy
  ERRO_SERIAL_CONFIGURACAO = 4,    // baud/format refused
  ERRO_SERIAL_FECHADA = 5,         // operation on a closed port
  ERRO_SERIAL_ES = 6,              // read/write failure
};

class TVaComm : public QObject {
  Q_OBJECT
 public:
  explicit TVaComm(QObject* parent = nullptr);
  ~TVaComm() override;

  // The port (number or device) is taken at Open; line settings changed on an open port
  // apply at once.
  void SetPortNum(int porta);  // "COMn" number (drops an explicit device path)
  int PortNum() const;
  void SetDeviceName(const QString& caminho);  // explicit device path instead of the number
  void SetBaudrate(int baud);                  // up to 460800
  int Baudrate() const;
  void SetDatabits(int bits);  // 7 or 8
  void SetParity(TParidade paridade);
  void SetStopbits(int bits);      // 1 or 2
  void SetReadBufSize(int bytes);  // input queue size
  int ReadBufSize() const;

  bool Open();  // false with UltimoErro set; never throws
  void Close();
  bool Active() const;
  int Handle() const;         // descriptor of the open port, -1 when closed
  bool LinhaPerdida() const;  // the open port's device went away (unplugged, other side closed)
  int UltimoErro() const;
  QString TextoErro() const;

  // DTR/RTS: failures of these controls (pseudo-terminals) are ignored.
  void SetDTR(bool ligado);
  void SetRTS(bool ligado);
  // Discard what waits in each direction; false with UltimoErro set when the port is
  // closed or its device is gone. Any thread.
  bool PurgeRead();
  bool PurgeWrite();

  int ReadBufUsed() const;                  // bytes waiting
  int ReadBuf(void* destino, int tamanho);  // bytes read (0 when none)
  QByteArray ReadAll();
  int WriteBuf(const void* origem, int tamanho);  // bytes written, -1 on error; any thread
  int WriteText(const QByteArray& texto);

  // Receive handler, called on the owning thread with the bytes available.
  std::function<void(TVaComm* sender, int count)> OnRxChar;

 signals:
  void RxChar(int count);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Port numbers map to devices through a folder of symlinks COM1, COM2, ... ($VORAN_PORTAS
// when set, else $XDG_CONFIG_HOME or ~/.config, then Dravolen/Voran FB/portas), falling
// back to /dev/ttyS(n-1). Empty for a number below 1.
QString PastaPortas();
QString DispositivoDaPorta(int porta);
// Names of the ports present: the folder's entries in the folder's own order (not sorted)
// when the folder exists; otherwise "COMn" for each serial port /dev/ttyS(n-1) with hardware.
QStringList PortasPresentes();
