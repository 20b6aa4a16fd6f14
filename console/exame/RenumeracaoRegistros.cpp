/*
 * Walks dm's record cursor from first to last, writing a running number that starts at 1, and puts
 * the cursor back on the first record on success.
 */
#include "RenumeracaoRegistros.h"

#include "DataModuleTolvex.h"
#include "EDatabaseError.h"

bool RenumeraRegistros(TpDataModuleTolvex& dm) {
  TClientDataSet& registros = dm.pTableRegistros;
  try {
    int numero = 1;
    for (registros.First(); !registros.Eof(); registros.Next()) {
      registros.Edit();
      registros.FieldByName("NUMEROREGISTRO").SetAsInteger(numero++);
      registros.Post();
    }
  } catch (const EDatabaseError& erro) {
    dm.MostraErroBD(erro, &registros, "main.cpp", 6100);
    return false;
  }
  registros.First();
  return true;
}
