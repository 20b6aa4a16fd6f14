#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "TExame.h"

class TClientDataSet;

// One row of MASCARAS.
struct strmascara {
  int32_t ID = 0;
  QString NOME;
  float ESPACO_MORTO = 0;
  int32_t ORDEM = 0;
  int32_t ANALISADOR = 0;
  bool SISTEMA = false;
  bool FOI_DELETADA = false;
};

// Anamnesis columns and the analyzer mask of the current exam's ERGOMETRIAS row.
// Writes need the row in edit or insert state.
class TAnamneseErgometria {
 public:
  strmascara Mascara;  // the mask last loaded by CarregaMascara

  int GetIdade() const;
  void SetIdade(int idade);
  float GetPeso() const;
  void SetPeso(float peso);
  float GetEstatura() const;
  void SetEstatura(float estatura);
  QString GetCondicionamento() const;
  void SetCV(float cv);
  void SetCI(float ci);
  QString GetTituloDoRelatorio() const;
  void SetTituloDoRelatorio(const QString& titulo);

  // MASCARA := the record's ID; loads that mask and its dead space into the settings.
  void SetMascara(strmascara mascara);
  // Mascara := the MASCARAS row of the id; unchanged when there is none.
  void CarregaMascara(int32_t id);
};

// Predicted values of the current exam's ERGOMETRIAS row.
class TPrevistosErgometria {
 public:
  int GetFCMaxPrev() const;
  void SetFCMaxPrev(int fc);
  float GetVO2MaxRelPrev() const;
  void SetVO2MaxRelPrev(float vo2);
};

// The exercise test open in the console: creates, prepares, saves, deletes and
// renumbers it over the current rows of the data module's datasets. New rows
// and changes stay pending until AplicaAlteracoes writes them in one transaction.
class TErgometria : public TExame {
 public:
  TErgometria();
  ~TErgometria();
  TErgometria(const TErgometria&) = delete;
  TErgometria& operator=(const TErgometria&) = delete;

  std::unique_ptr<TAnamneseErgometria> Anamnese;
  std::unique_ptr<TPrevistosErgometria> Previstos;

  int GetNumeroDerivacoes() const;

  void NovoExame();
  // Texts as the worklist delivers them, decoded; the callers pass status 0.
  void NovoExameDICOM(const QString& accessionNumber, const QString& studyInstanceUID, int32_t status,
                      const QString& patientName, const QString& patientWeight, const QString& patientSize,
                      const QString& solicitante, const QString& procedimento);
  void PreparaExame();
  // False when the number was refused (the user was told) and the exam keeps its number.
  bool AlteraNumeroExame(int32_t numero);
  void Grava();
  void Cancela();
  // Mode 20 or 30 only: every pending change of the exam's tables in one
  // transaction; on a failure nothing is written, everything stays pending and
  // the error is raised.
  void AplicaAlteracoes();
  // The dataset whose changes the last failed AplicaAlteracoes could not write.
  const TClientDataSet* TabelaComFalha() const { return tabelaComFalha_; }
  void Apaga();

 private:
  void IdadeEFCMaxPrevista();
  void NomesDosCanaisEEletro();
  void NovoRitmo(int32_t numeroExame);
  // The exam's detail rows follow a new number (a worklist exam keeps its DICOM data).
  bool MoveDetalhes(int32_t antigo, int32_t numero);

  const TClientDataSet* tabelaComFalha_ = nullptr;
};

extern TErgometria* pErgometria;
