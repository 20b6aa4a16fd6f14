#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include "TClientDataSet.h"

// Links data-aware controls to a client dataset: follows the dataset through a
// listener of its own (the dataset's single event slots stay with the data
// module) and passes its changes on as signals. GUI thread only.
class TDataSource : public QObject {
  Q_OBJECT
 public:
  explicit TDataSource(TClientDataSet* dataSet = nullptr, QObject* pai = nullptr);
  ~TDataSource() override;

  TClientDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TClientDataSet* dataSet);
  // Typing in a control puts the dataset into edit state.
  bool AutoEdit = true;
  // The dataset is open and in edit or insert state.
  bool Editando() const;

  // Failures of an action a control starts by itself (edit state, moving the
  // cursor, writing a typed text): shown through this handler when set (the
  // data module installs its rules), else through the dialog layer.
  static std::function<void(QObject* controle, const std::exception& erro)> TratadorErro;
  // A text typed into a data-aware control that its field refuses.
  static std::function<void(const QString& texto, const TField& campo)> TratadorTextoInvalido;
  static void MostraErro(QObject* controle, const std::exception& erro);

 signals:
  void DadosAlterados();    // rows, order, filter or open state
  void RegistroAlterado();  // another row
  void EstadoAlterado();    // browse, edit, insert or closed
  void CampoAlterado(TField* campo);
  void AtualizaRegistro();  // before a post: controls write what they hold (a throw stops it)

 private:
  void Recebe(TEventoDados evento, TField* campo);
  TClientDataSet* dataSet_ = nullptr;
  int ouvinte_ = 0;
};

// Binding of one control to one field of a data source.
class TVinculoCampo : public QObject {
  Q_OBJECT
 public:
  explicit TVinculoCampo(QObject* controle);

  void Define(TDataSource* fonte, const QString& campo);
  TDataSource* Fonte() const { return fonte_; }
  QString NomeCampo() const { return nomeCampo_; }
  // Null when unbound, the dataset is closed or has no such field.
  TField* Campo() const;
  bool Editando() const { return fonte_ && fonte_->Editando(); }
  // Puts the dataset into edit state when the source allows it; false (after
  // showing why) when it cannot.
  bool Edita();

  // A control that holds a text of its own until it is written: mostra shows
  // the field anew (the control's change signals are to be ignored while
  // Carregando()), grava writes what the control holds into the field (a throw
  // is a refusal: recusa shows it, the control keeps the focus). From then on
  // the binding keeps the modified flag: a reload drops it, a post writes the
  // pending text first and a change made while the dataset cannot enter edit
  // state is undone.
  void Controla(std::function<void()> mostra, std::function<void()> grava,
                std::function<void(const std::exception&)> recusa = {});
  bool Modificado() const { return modificado_; }
  // The field refused the pending text, and the refusal was said: it is not written again (nor
  // said again) until the control changes.
  bool Recusado() const { return modificado_ && recusado_; }
  // A refusal is being said: its message is up.
  static bool RecusaEmCurso() { return recusasEmCurso_ > 0; }
  bool Carregando() const { return carregando_; }
  // The user changed the control's text.
  void Alterou();
  // Drops the pending text and shows the field again.
  void Descarta();
  // Writes the pending text; false when the field refuses it, or refused it before.
  bool GravaPendente();
  // Shows the field anew unless a pending text is kept.
  void Mostra();

 signals:
  void Recarrega();  // the control shows the field anew
  void Grava();      // the control writes its pending text into the field
  void EstadoAlterado();

 private:
  QPointer<TDataSource> fonte_;
  QString nomeCampo_;
  QList<QMetaObject::Connection> ligacoes_;
  std::function<void()> mostra_, grava_;
  std::function<void(const std::exception&)> recusa_;
  bool modificado_ = false;
  bool recusado_ = false;
  bool carregando_ = false;
  static int recusasEmCurso_;
};
