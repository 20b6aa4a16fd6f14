#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QSocketNotifier;

// Stand-in for the WM_COPYDATA records exchanged with another program's window: a local
// stream socket named after the window class, in a folder of the user's own (0700; the
// socket 0600). A record is code (uint32), length (uint32) and payload, little-endian, in
// both directions. Only a peer of the same user is spoken to.
struct RegistroCopyData {
  std::uint32_t Codigo = 0;
  QByteArray Dados;
};

// Records longer than this drop the peer.
constexpr std::uint32_t TamanhoMaximoRegistroCanal = 64 * 1024;

// $VORAN_CANAIS when set, else $XDG_RUNTIME_DIR/Dravolen, else <temp>/Dravolen-<uid>.
QString PastaCanais();
// Creates the folder (0700) when missing; false when it is not a folder of ours closed to
// others.
bool PreparaPastaCanais();
QString CaminhoCanal(const QString& nome);

QByteArray MontaRegistroCanal(std::uint32_t codigo, const QByteArray& dados);

// Splits a byte stream into records across arrivals.
class LeitorRegistrosCanal {
 public:
  // Appends the bytes and moves every complete record to saida; false (and nothing more
  // taken from then on) when a record announces more than TamanhoMaximoRegistroCanal.
  bool Acrescenta(const char* dados, std::size_t tamanho, std::vector<RegistroCopyData>& saida);

 private:
  QByteArray pendente_;
  bool invalido_ = false;
};

// True when the connected socket's peer runs as this process's user.
bool PeerDoMesmoUsuario(int descritor);

// Writes every byte within limiteMs (descriptor in non-blocking mode).
bool EscreveTudo(int descritor, const QByteArray& dados, int limiteMs);

// Our end: connects to the window's socket and delivers the peer's records on the thread
// that owns the object.
class TCanalCopyData : public QObject {
 public:
  explicit TCanalCopyData(QObject* pai = nullptr);
  ~TCanalCopyData() override;

  // Finding the window: connecting to its socket. False when the socket is missing, not
  // ours, or its peer runs as another user.
  bool Conecta(const QString& nome);
  void Desconecta();
  bool Conectado() const { return descritor_ >= 0; }
  // A send is the whole record written within limiteMs; false otherwise (or not connected).
  bool Envia(std::uint32_t codigo, const QByteArray& dados, int limiteMs);
  // Non-zero identity of our end, sent where a window handle travelled.
  static std::uint32_t IdentificadorLocal();

  // Each record the peer sends; also when the peer goes away (Desconecta has run then).
  std::function<void(const RegistroCopyData&)> OnRegistro;
  std::function<void()> OnDesconexao;

 private:
  void Legivel();

  int descritor_ = -1;
  QSocketNotifier* notificador_ = nullptr;
  LeitorRegistrosCanal leitor_;
  std::deque<RegistroCopyData> fila_;
  bool despachando_ = false;
};
