// Rules of the record, pressure, gas-sample and mask rows, and the range
// check of whole-number entry fields.
#include <QLineEdit>
#include <algorithm>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"
#include "Numbers.h"
#include "TColagem.h"

namespace {

// A stored -1 means no reading, the same as null. A 0 counts as a value and is shown.
bool SemPressao(const TField& campo) { return campo.IsNull() || campo.AsInteger() == -1; }

}  // namespace

void TpDataModuleTolvex::LigaRegrasRegistros() {
  pTableRegistros.BeforePost = [this](TClientDataSet& ds) { pTableRegistrosBeforePost(ds); };
  pTableAmostrasGas.AfterOpen = [this](TClientDataSet& ds) {
    ds.FieldByName("SPO2").OnGetText = [this](TField& c, QString& t, bool e) {
      pTableAmostrasGasSpO2GetText(c, t, e);
    };
    ds.FieldByName("PAS").OnGetText = [this](TField& c, QString& t, bool e) {
      pTableAmostrasGasPASGetText(c, t, e);
    };
    ds.FieldByName("PAD").OnGetText = [this](TField& c, QString& t, bool e) {
      pTableAmostrasGasPADGetText(c, t, e);
    };
  };
  pTableMascaras.BeforeDelete = [this](TClientDataSet& ds) { pTableMascarasBeforeDelete(ds); };
  pTableMascaras.BeforePost = [this](TClientDataSet& ds) { pTableMascarasBeforePost(ds); };
  pTableMascaras.AfterOpen = [](TClientDataSet& ds) { ds.FieldByName("NOME").Required = true; };
}

// ---------------------------------------------------------------- range check

void TpDataModuleTolvex::VerificaFaixa(QLineEdit* edit, QChar& tecla, int& minimo, int& maximo,
                                       bool aceitaAbaixo) {
  if (tecla == QChar('\b')) return;
  const bool digito = tecla >= QChar('0') && tecla <= QChar('9');
  const QChar digitada = tecla;
  // The key is taken from the edit in each case, as VerificaFaixaTexto writes the accepted text
  // itself; left in place, the digit would go in twice.
  tecla = QChar();
  if (digito)
    VerificaFaixaTexto(edit, TColagem::Cola(*edit, QString(digitada)), minimo, maximo, aceitaAbaixo);
}

void TpDataModuleTolvex::VerificaFaixaTexto(QLineEdit* edit, const TTextoColado& texto, int minimo,
                                            int maximo, bool aceitaAbaixo) {
  // The digit test keeps out signs and spaces that a conversion to a number might accept. Numero
  // is already false for text that is too long or holds control characters.
  const bool digitos = texto.Numero && std::all_of(texto.Texto.begin(), texto.Texto.end(),
                                                   [](QChar c) { return c >= '0' && c <= '9'; });
  int valor = 0;
  // aceitaAbaixo lets a number be typed digit by digit. With a range of 40 to 200, the 4 that
  // begins 45 is accepted with it and refused without it. The message still gives the real
  // minimum.
  const int inferior = aceitaAbaixo ? 0 : minimo;
  if (!digitos || !TryStrToInt(texto.Texto, valor) || valor < inferior || valor > maximo) {
    MostraMensagem("O valor digitado deve estar entre " + QString::number(minimo) + " e " + QString::number(maximo) +
                       ".",
                   "Valor fora de faixa");
    // Nothing was written, so the edit keeps the text it had before.
    return;
  }
  // Typed, not loaded: a data-aware edit takes it as the user's change.
  edit->selectAll();
  // The number is written and not the text, so leading zeros go: "007" becomes "7".
  edit->insert(QString::number(valor));
  edit->setCursorPosition(texto.Cursor);
}

// ---------------------------------------------------------------- records and pressures

void TpDataModuleTolvex::AtualizaFCRegistroPressao(int numeroExame, int fase, int segundosTotal,
                                                   std::optional<int> fc) {
  if (!pTableRegistrosPressao.Active()) return;
  TClientDataSet pressoes;
  pressoes.CloneCursor(pTableRegistrosPressao);
  if (pressoes.IsEmpty()) return;
  // FindKey searches by the current index, so the three fields must be set as the index first, in
  // the order of the key values.
  pressoes.SetIndexFieldNames("NumeroExame; Fase; SegundosTotal");
  if (!pressoes.FindKey({numeroExame, fase, segundosTotal})) return;
  pressoes.Edit();
  if (fc) {
    pressoes.FieldByName("FC").SetAsInteger(*fc);
  } else {
    pressoes.FieldByName("FC").Clear();
    // DP does not outlive the FC it stands beside: when FC is removed, both are cleared.
    pressoes.FieldByName("DP").Clear();
  }
  pressoes.Post();
}

void TpDataModuleTolvex::pTableRegistrosBeforePost(TClientDataSet& ds) {
  // A new record is written with its pressure entry; only a correction follows.
  if (ds.State() != TDataSetState::dsEdit) return;
  TClientDataSet gravado;
  // The clone still holds the stored row, while ds already gives the edited values; comparing the
  // two shows whether FC changed. A correction of other fields leaves the pressure row alone.
  gravado.CloneCursor(ds);
  gravado.GotoBookmark(ds.GetBookmark());
  const TField& fc = ds.FieldByName("FC");
  if (gravado.FieldByName("FC").Value() == fc.Value()) return;
  AtualizaFCRegistroPressao(ds.FieldByName("NUMEROEXAME").AsInteger(), ds.FieldByName("FASE").AsInteger(),
                            ds.FieldByName("SEGUNDOSTOTAL").AsInteger(),
                            fc.IsNull() ? std::nullopt : std::optional<int>(fc.AsInteger()));
}

// ---------------------------------------------------------------- gas samples

void TpDataModuleTolvex::pTableAmostrasGasSpO2GetText(TField& campo, QString& texto, bool) {
  // A negative value counts as no reading and shows as blank. Others are shown without decimals,
  // so 97.6 appears as 98.
  texto = campo.IsNull() || campo.AsFloat() < 0 ? QString()
                                                : FloatToStrF(campo.AsFloat(), TFloatFormat::ffFixed, 5, 0);
}

void TpDataModuleTolvex::pTableAmostrasGasPASGetText(TField& campo, QString& texto, bool) {
  texto = SemPressao(campo) ? QString() : QString::number(campo.AsInteger());
}

void TpDataModuleTolvex::pTableAmostrasGasPADGetText(TField& campo, QString& texto, bool) {
  texto = SemPressao(campo) ? QString() : QString::number(campo.AsInteger());
}

// ---------------------------------------------------------------- masks

void TpDataModuleTolvex::pTableMascarasBeforeDelete(TClientDataSet& ds) {
  if (ds.FieldByName("SISTEMA").AsInteger() > 0) {
    MostraMensagem("Não é possível excluir uma máscara padrão.", "Atenção!");
    Abort();
  }
  ds.Edit();
  ds.FieldByName("FOI_DELETADA").SetAsInteger(1);
  ds.Post();
  // The mark is already posted; this abort stops the real deletion that would follow.
  Abort();
}

void TpDataModuleTolvex::pTableMascarasBeforePost(TClientDataSet& ds) {
  // Tested for edits alone: on an insert SISTEMA is set to 0 further down, whatever was entered.
  if (ds.State() == TDataSetState::dsEdit && ds.FieldByName("SISTEMA").AsInteger() > 0) {
    MostraMensagem("Não é possível alterar uma máscara padrão.", "Atenção!");
    Abort();
  }
  // A name longer than its column is cut to it.
  TField& nome = ds.FieldByName("NOME");
  if (nome.Size > 0 && nome.AsString().size() > nome.Size) nome.SetAsString(nome.AsString().left(nome.Size));
  // Exams and settings refer to a mask by its ID: it and its place are given once.
  if (ds.State() != TDataSetState::dsInsert) return;
  ds.FieldByName("SISTEMA").SetAsInteger(0);
  ds.FieldByName("FOI_DELETADA").SetAsInteger(0);
  // The column's default: a mask entered without its dead space has none.
  TField& espacoMorto = ds.FieldByName("ESPACO_MORTO");
  if (espacoMorto.IsNull()) espacoMorto.SetAsFloat(0);
  TField& analisador = ds.FieldByName("ANALISADOR");
  // The choice of analyser is an optional callback; when none is set, the value already in the
  // field stands.
  if (AnalisadorEscolhidoMascaras) analisador.SetAsInteger(AnalisadorEscolhidoMascaras());
  if (analisador.IsNull()) return;
  // Places are counted separately for each analyser, and masks marked as deleted count too, so
  // their places are not given again.
  const QVariant maior = pDatabaseTolvex
                             ->Consulta("SELECT MAX(ORDEM) AS MAXORDEM FROM MASCARAS WHERE ANALISADOR=?",
                                        {analisador.AsInteger()})
                             .value(0)
                             .value(0);
  // The first mask of an analyser finds no maximum and gets 1; after a highest place of 4 the next
  // gets 5.
  ds.FieldByName("ORDEM").SetAsInteger(maior.isNull() ? 1 : maior.toInt() + 1);
  ds.FieldByName("ID").SetAsInteger(
      ValorSequencia("SELECT NEXT VALUE FOR GEN_MASCARAS_ID AS PROXIMO_ID_NRO FROM RDB$DATABASE"));
}
