/*
 * Declares a dialog whose state is split in two: public widget pointers and the Alterado flag,
 * open to other code, and private data sources, bound edits and a calculator. Closing, showing and
 * state changes are caught by overriding done, showEvent and changeEvent. The widget classes are
 * only forward declared, so code that works through these pointers must include their headers
 * itself.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <memory>

#include "CalculadoraResultados.h"
#include "Medicao.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBComboBox;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TpDataModuleTolvex;

// The results window of the exam's ERGOMETRIAS row. Created without being shown,
// it only recomputes (CalculaIndicesDerivados).
class TpFrmCalculos : public QDialog {
 public:
  explicit TpFrmCalculos(TpDataModuleTolvex& dm);
  ~TpFrmCalculos() override;

  // The blood-pressure response phrase library; its buttons stay disabled while unset.
  static std::function<void(QWidget* dono)>& BibliotecaRespostaPA();

  void CalculaIndicesDerivados(bool gravar);
  void ClassificaCapacidadeFuncional(bool gravar);
  void AtualizaPercentuais();
  void CopiaMarcadoresParaAvaliacao();
  void CopiaAvaliacaoParaMarcadores();
  void MostraNomesMarcadores();

  bool Alterado = false;

  // These pointers have no initialiser, so they can't be read before the constructor has assigned
  // them; the two arrays below start with null entries instead.
  QTabWidget* pPageControl;
  QPushButton* pBotaoOK;
  QPushButton* pBotaoCancela;
  QPushButton* pBotaoClassificar;
  QPushButton* pBotaoRespostaPAS;
  QPushButton* pBotaoRespostaPAD;
  QLabel* pLabelVE;
  QLabel* pLabelUnidadeDistancia;
  QLabel* pLabelDistancia;
  QLineEdit* pEditDistanciaPercorrida;
  TDBComboBox* pDBComboBoxAptidao;
  TDBComboBox* pDBComboBoxGrupoFuncional;
  TDBComboBox* pDBComboBoxTabelaEditavel;
  TDBLookupComboBox* pDBLookupComboBoxRespPAS;
  TDBLookupComboBox* pDBLookupComboBoxRespPAD;
  std::array<QGroupBox*, 3> pGroupBoxMarcador{};
  // Panels in the order of TCalculadoraResultados::Percentuais.
  std::array<QLabel*, 12> pPaineis{};
  // Bound edits by column name.
  TDBEdit* Edit(const QString& coluna) const;

  void done(int resultado) override;

 protected:
  void showEvent(QShowEvent* evento) override;
  void changeEvent(QEvent* evento) override;

 private:
  void FormShow();
  // False when the window stays open: a typed text was refused.
  bool FormClose(int resultado);
  bool Esteira() const;
  bool EmMilhas() const;
  void MostraDistancia();
  void GravaDistancia();
  // Medicao::Valor can be empty, which stands for no measurement, so test the result before doing
  // arithmetic with it.
  Medicao::Valor Peso() const;
  void Atribui(const QString& coluna, Medicao::Valor valor);
  Medicao::Valor Valor(const QString& coluna) const;
  void Protege(const std::function<void()>& acao);
  void ErroBD(const std::exception& erro, int linha);
  TDBEdit* CriaEdit(QWidget* pai, const QString& coluna, bool somenteLeitura, int tamanho = 0);
  void Liga(const QString& coluna, std::function<void()> aoSair);
  void MudaGrupo();
  void Reclassifica();

  // Kept as a reference, so the data module must outlive this window.
  TpDataModuleTolvex& dm_;
  TDataSource* fonte_;
  TDataSource* fonteFrases_;
  // Held by value, so the full class definition is needed here and a forward declaration would not
  // be enough.
  TCalculadoraResultados calculadora_;
  QList<TDBEdit*> edits_;
  bool distanciaEditada_ = false;
  bool ativa_ = false;
};
