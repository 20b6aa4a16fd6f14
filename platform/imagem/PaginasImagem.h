#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <optional>

// The page images of a report at 300 dpi, at most MaximoPaginas slots. Only the
// page being drawn is held uncompressed; a finished page goes compressed into a
// folder of its own inside the user's private temporary folder (0700, files 0600)
// and is decoded when read. Limpa and the destructor delete the files.
class TPaginasImagem {
 public:
  static constexpr int MaximoPaginas = 150;
  static constexpr int Ppp = 300;

  // pastaTemporaria empty: the system's temporary folder.
  explicit TPaginasImagem(QString pastaTemporaria = {});
  ~TPaginasImagem();
  TPaginasImagem(const TPaginasImagem&) = delete;
  TPaginasImagem& operator=(const TPaginasImagem&) = delete;

  // Stores the page being drawn and opens slot indice as a white page of that size
  // (the page being drawn is kept when it is that slot at that size); none when the
  // index is outside the slots.
  QImage* Abre(int indice, QSize tamanho);
  // Stores the page being drawn, if any; false when it could not be written.
  bool Guarda();
  QImage* Atual() { return atual_ ? &*atual_ : nullptr; }
  bool TemAtual() const { return atual_.has_value(); }
  int IndiceAtual() const { return indiceAtual_; }

  bool Ocupada(int indice) const;
  // The page in slot indice (decoded from its file unless it is being drawn);
  // a null image for an empty slot.
  QImage Pagina(int indice) const;
  // The same into destino, whose memory is reused when it has the page's size; false
  // for an empty slot or an unreadable file.
  bool LePagina(int indice, QImage& destino) const;
  // The file that holds a stored page; empty for the page being drawn or an empty slot.
  QString Arquivo(int indice) const;

  void Limpa();

 private:
  bool GaranteTemporaria();
  bool GuardaPagina(const QImage& pagina);

  QString pastaBase_;
  std::unique_ptr<QTemporaryDir> pasta_;
  std::array<bool, MaximoPaginas> guardadas_{};
  std::optional<QImage> atual_;
  int indiceAtual_ = -1;
};
