#pragma once

#include <QImage>
#include <QLabel>

#include "TDataSource.h"

// Picture held in a BLOB field (any format Qt reads), stretched to the box.
class TDBImage : public QLabel {
  Q_OBJECT
 public:
  explicit TDBImage(QWidget* pai = nullptr);

  void DefineCampo(TDataSource* fonte, const QString& campo);
  TField* Campo() const { return vinculo_->Campo(); }
  // The picture of the field; null when empty or not a picture.
  QImage Imagem() const { return imagem_; }
  // Puts the file's bytes into the field (dataset put into edit state); false
  // when the file cannot be read or the dataset cannot be edited.
  bool CarregaArquivo(const QString& caminho);
  void Recarrega() { Carrega(); }

 signals:
  void Alterado();

 private:
  void Carrega();
  TVinculoCampo* vinculo_;
  QImage imagem_;
};
