#pragma once

#include <QString>
#include <functional>

#include "TDBGrid.h"

// Editable grid of a library dialog, with the keys of a list: Down moves to
// the next row and is then swallowed (so it never appends a row); Enter, in
// the grid or in a cell's editor, asks the dialog to post (Confirmado).
class TGradeBiblioteca : public TDBGrid {
  Q_OBJECT
 public:
  explicit TGradeBiblioteca(TDataSource* fonte, QWidget* pai = nullptr);
};

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class TClientDataSet;

// The heading panel of a library page.
QLabel* CabecalhoBiblioteca(const QString& texto);

// The buttons every library dialog has, in one row.
struct TBotoesBiblioteca {
  QPushButton* ok;
  QPushButton* inserir;
  QPushButton* deletar;
  QHBoxLayout* linha;
};
TBotoesBiblioteca CriaBotoesBiblioteca();

// Activates the page of that caption; false when there is none.
bool SelecionaPaginaDaBiblioteca(QTabWidget* paginas, const QString& titulo);

// Runs a dataset operation of a library dialog: a database error goes to the
// data module's error logger with the dialog's unit and the source line; a
// refusal by the table rules (a silent abort) leaves the data as it was.
// False when the operation did not complete.
bool OperacaoBiblioteca(TClientDataSet& tabela, const QString& unidade, int linha,
                        const std::function<void()>& operacao);
// Posts tabela when it is in edit or insert mode.
bool PostaBiblioteca(TClientDataSet& tabela, const QString& unidade, int linha);
