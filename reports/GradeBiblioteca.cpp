/*
 * Supplies what the library dialogs share: the list grid, heading, button row, page selection and
 * guarded table operations. Posting runs through the same guard as other operations, so callers
 * only test a bool.
 */
#include "GradeBiblioteca.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"

TGradeBiblioteca::TGradeBiblioteca(TDataSource* fonte, QWidget* pai) : TDBGrid(pai) {
  DefineFonte(fonte);
  DefineEditavel(true);
  DefineTeclasDeLista(true);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
}

// An abort cancels a pending edit or insert; any other error is reported and the table's state is
// not touched here. Both return false.
bool OperacaoBiblioteca(TClientDataSet& tabela, const QString& unidade, int linha,
                        const std::function<void()>& operacao) {
  try {
    operacao();
    return true;
  } catch (const EAbort&) {
    if (tabela.State() == TDataSetState::dsEdit || tabela.State() == TDataSetState::dsInsert) tabela.Cancel();
  } catch (const std::exception& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &tabela, unidade, linha);
  }
  return false;
}

// With nothing pending it returns true, so callers can read true as leave to go on.
bool PostaBiblioteca(TClientDataSet& tabela, const QString& unidade, int linha) {
  if (tabela.State() != TDataSetState::dsEdit && tabela.State() != TDataSetState::dsInsert) return true;
  return OperacaoBiblioteca(tabela, unidade, linha, [&tabela] { tabela.Post(); });
}

QLabel* CabecalhoBiblioteca(const QString& texto) {
  auto* cabecalho = new QLabel(texto);
  cabecalho->setFrameShape(QFrame::Panel);
  cabecalho->setAlignment(Qt::AlignCenter);
  return cabecalho;
}

// The stretch pushes the buttons right, shown as Inserir, Deletar, Ok.
TBotoesBiblioteca CriaBotoesBiblioteca() {
  TBotoesBiblioteca b{new QPushButton("&Ok"), new QPushButton("&Inserir"), new QPushButton("&Deletar"),
                      new QHBoxLayout};
  b.linha->addStretch();
  for (QPushButton* botao : {b.inserir, b.deletar, b.ok}) b.linha->addWidget(botao);
  return b;
}

// The caption must match exactly; the first match wins.
bool SelecionaPaginaDaBiblioteca(QTabWidget* paginas, const QString& titulo) {
  for (int i = 0; i < paginas->count(); ++i)
    if (paginas->tabText(i) == titulo) {
      paginas->setCurrentIndex(i);
      return true;
    }
  return false;
}
