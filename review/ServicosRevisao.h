#pragma once

#include <QString>
#include <functional>

class QWidget;

// The print driver as the review windows use it: its section flags and record
// modes, the record selection and the page-image output.
class TImpressaoRevisao {
 public:
  enum class Secao { TodoRitmo, TrechoRitmo, RegistrosRitmo, RegTodos, RegSelecionados1, RegAtual, RegMarcados };

  virtual ~TImpressaoRevisao() = default;
  virtual bool ExisteImpressora() = 0;
  // Clears the section flags and record modes (not the record selection).
  virtual void LimpaSelecao() = 0;
  virtual void MarcaSecao(Secao secao, bool valor) = 0;
  // count + 1 cleared entries.
  virtual void RecriaSelecao(int registros) = 0;
  virtual void DefineSelecao(int indice, bool valor) = 0;
  virtual int NumeroSelecao() const = 0;
  // The selection from the records' print marks; its count becomes the row count.
  virtual void CarregaRegistrosMarcados() = 0;
  virtual bool Imprime(const QString& titulo, bool mostraProgresso, bool restauraRetrato) = 0;
  // The record (NUMEROREGISTRO) the current-record section prints from now on, named by the window
  // that shows it: the records table's current row may be one the exam is still inserting.
  virtual void DefineRegistroAtual(int numero) = 0;
  virtual void ModoImagem() = 0;
  virtual void ModoImpressora() = 0;
  // 1 JPEG, 2 BMP, 3 GIF.
  virtual bool SalvaImagem(const QString& arquivo, int formato) = 0;
  virtual void AjustaOrientacao(bool paisagem) = 0;
};

// What the review windows ask of other subsystems; the program entry fills
// it. Unset: no printer, no picture export, no report editor.
struct TServicosRevisao {
  TImpressaoRevisao* Impressao = nullptr;
  std::function<void(QWidget* dono)> Laudo;
  // Records were cut from the rhythm during review.
  std::function<void()> RegistrosMudaram;
};

TServicosRevisao& ServicosRevisao();

// A print driver is registered and reports a printer.
bool ExisteImpressoraRevisao();
