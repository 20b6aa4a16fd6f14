#pragma once

#include <QString>

class QWidget;

#include "RespostaModal.h"
#include "TSQLConnection.h"

// A fresh database file made by the creation script (made once per program, then copied).
QString NovaBaseVoran();

// Sets the sampling rate of the sampling-rate constants, creating them when needed.
void UsaTaxa(int taxa);

// Writes DBC.INI of the data folder for a local database file.
void GravaDBCLocal(const QString& caminho, const QString& tipo = "Local");

// An open connection to a local database file, as the program makes it.
class ConexaoBase : public TSQLConnection {
 public:
  explicit ConexaoBase(const QString& caminho);
};

// Steps (RoteiroModal) through a database that cannot be opened: its message answered, then the
// location dialog cancelled (its question comes up) or asked for a file (its file dialog comes up).
void RespondeMensagem(QWidget* caixa);
void CancelaLocalizacao(QWidget* dialogo);
void EscolheArquivoNaLocalizacao(QWidget* dialogo);
