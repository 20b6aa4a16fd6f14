#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class QWidget;
class QToolButton;

// Text size accepted by the size box, from its text; 0 when the text is no
// number, so that it is refused as out of range.
int TamanhoFonteDigitado(const QString& texto);
bool TamanhoFonteValido(int tamanho);
// The scalable font faces, sorted.
QStringList ListaDeFontes();

// The format controls of a rich edit, shared by the report editor and the
// phrase dialog: bold, italic and underline toggles, one alignment group,
// bullets, the font list, the size box with its up-down and the font dialog.
// The controls follow the selection (Sincroniza) and change it; a read-only
// text is left as it is.
class TFormatacaoTexto : public QObject {
  Q_OBJECT
 public:
  static const char* const MensagemTamanho;

  TFormatacaoTexto(QTextEdit* editor, QWidget* dono);

  QToolButton *pBotaoNegrito, *pBotaoItalico, *pBotaoSublinhado;
  QToolButton *pBotaoAlinharEsquerda, *pBotaoAlinharCentralizado, *pBotaoAlinharDireita;
  QToolButton* pBotaoBullets;
  QToolButton* pBotaoFonte;
  QComboBox* pComboBoxListaDeFontes;
  QLineEdit* pEditTamanhoFonte;
  QSpinBox* pUpDownTamanhoFonte;

  // The controls in toolbar order: font list, size box, up-down, font dialog, styles, alignments, bullets.
  QList<QWidget*> Controles() const;

  bool AtualizandoBotoes = false;
  // Sets the buttons, size and font name from the selection.
  void Sincroniza();
  // The font dialog from the selection's font and colour; on OK the selection takes both.
  bool EscolheFonte();

 signals:
  void Sincronizado();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  // A control's change reaches the text: not while syncing, nor on a read-only text.
  bool Aplicavel() const;
  void AplicaEstilo();
  void AplicaAlinhamento(Qt::Alignment alinhamento, QToolButton* botao);
  void AplicaBullets();
  void AplicaFamilia(const QString& familia);
  void AplicaTamanho(int tamanho);
  // The size typed in the box, applied, or refused with the range message.
  void ConfirmaTamanhoDigitado();
  QTextEdit* editor_;
};
