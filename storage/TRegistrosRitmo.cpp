/*
 * Stores one rhythm strip as a new table row: the constructor sizes the sample buffer for the
 * current rate, the caller fills the public members, and Grava copies them into the row's fields
 * and posts it.
 */
#include "TRegistrosRitmo.h"

#include <QtEndian>
#include <algorithm>

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"
#include "TValoresProporcionaisAAmostragem.h"

namespace {

constexpr int TamanhoNota = 60;

}  // namespace

TRegistrosRitmo::TRegistrosRitmo()
    : AMOSTRA(static_cast<std::size_t>(
          TValoresProporcionaisAAmostragem::PegaInstancia()->PegaAmostrasRegistro())) {}

void TRegistrosRitmo::Grava() {
  TClientDataSet& tabela = pDataModuleTolvex->pTableRegRitmo;
  try {
    int proximo = 1;
    // Numbers 1, 2 and 5 give 6, since gaps are not refilled; an empty table gives 1.
    for (tabela.First(); !tabela.Eof(); tabela.Next())
      proximo = std::max(proximo, tabela.FieldByName("NUMEROREGISTRO").AsInteger() + 1);
    tabela.Append();
    tabela.FieldByName("NUMEROREGISTRO").SetAsInteger(proximo);
    tabela.FieldByName("FC").SetAsInteger(FC);
    tabela.FieldByName("FILTROMUSCULAR").SetAsInteger(FILTROMUSCULAR);
    tabela.FieldByName("FILTRO60HZ").SetAsInteger(FILTRO60HZ);
    tabela.FieldByName("CANALRITMO").SetAsInteger(CANALRITMO);
    tabela.FieldByName("MINUTOS").SetAsInteger(MINUTOS);
    tabela.FieldByName("SEGUNDOS").SetAsInteger(SEGUNDOS);
    tabela.FieldByName("FASE").SetAsInteger(FASE);
    tabela.FieldByName("SENSIBILIDADE").SetAsInteger(SENSIBILIDADE);
    NOTA.truncate(TamanhoNota);
    tabela.FieldByName("NOTA").SetAsString(NOTA);
    // Two bytes per sample, low byte first on any host, so the stored blob does not depend on the
    // machine; the conversion fills the whole uninitialized buffer.
    QByteArray amostras(static_cast<qsizetype>(2 * AMOSTRA.size()), Qt::Uninitialized);
    qToLittleEndian<int16_t>(AMOSTRA.data(), static_cast<qsizetype>(AMOSTRA.size()), amostras.data());
    tabela.FieldByName("AMOSTRA").SetAsBytes(amostras);
    tabela.Post();
  } catch (const EDatabaseError& erro) {
    pDataModuleTolvex->MostraErroBD(erro, &tabela, "TRegRitmo", __LINE__);
  }
}
