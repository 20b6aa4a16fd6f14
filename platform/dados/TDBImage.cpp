/*
 * Shows a BLOB field's bytes as a picture and stores a file's bytes in the field, decoding them
 * again from the field afterwards.
 */
#include "TDBImage.h"

#include <QFile>
#include <QPixmap>

TDBImage::TDBImage(QWidget* pai) : QLabel(pai), vinculo_(new TVinculoCampo(this)) {
  setScaledContents(true);
  setFrameShape(QFrame::Box);
  connect(vinculo_, &TVinculoCampo::Recarrega, this, &TDBImage::Carrega);
}

void TDBImage::DefineCampo(TDataSource* fonte, const QString& campo) { vinculo_->Define(fonte, campo); }

void TDBImage::Carrega() {
  TField* campo = Campo();
  // No field, a null value and undecodable bytes all give a null image, which clears the label.
  imagem_ = campo && !campo->IsNull() ? QImage::fromData(campo->AsBytes()) : QImage();
  if (imagem_.isNull())
    clear();
  else
    setPixmap(QPixmap::fromImage(imagem_));
  emit Alterado();
}

bool TDBImage::CarregaArquivo(const QString& caminho) {
  TField* campo = Campo();
  QFile arquivo(caminho);
  // Edita() comes last, so an unreadable file does not put the dataset into edit state.
  if (!campo || !arquivo.open(QIODevice::ReadOnly) || !vinculo_->Edita()) return false;
  try {
    campo->SetAsBytes(arquivo.readAll());
  } catch (const std::exception& erro) {
    TDataSource::MostraErro(this, erro);
    return false;
  }
  Carrega();
  return true;
}
