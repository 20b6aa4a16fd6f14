#include "AmbienteBase.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include "CommonFolders.h"
#include "CriacaoBaseDeDados.h"
#include "IniFile.h"
#include "TValoresProporcionaisAAmostragem.h"
#include "TestEnv.h"

QString NovaBaseVoran() {
  static const QString modelo = [] {
    const QString caminho = TestEnv::NovaPasta() + "/modelo.fdb";
    CriaBaseVoran(caminho, "SYSDBA", {});
    return caminho;
  }();
  const QString copia = TestEnv::NovaPasta() + "/TOLVEXVORAN.FDB";
  QFile::copy(modelo, copia);
  QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
  return copia;
}

void UsaTaxa(int taxa) {
  if (TValoresProporcionaisAAmostragem::Existe())
    TValoresProporcionaisAAmostragem::PegaInstancia()->AlteraTaxaDeAmostragem(taxa);
  else
    TValoresProporcionaisAAmostragem::CriaInstancia(taxa);
}

void GravaDBCLocal(const QString& caminho, const QString& tipo) {
  const QString arquivo = PastaDadosVoran() + "/DBC.INI";
  QFile::remove(arquivo);
  TIniFile dbc(arquivo);
  dbc.WriteString("DataBase", "Tipo", tipo);
  dbc.WriteString("DataBase", "Ip", "127.0.0.1:3050");
  dbc.WriteString("DataBase", "Local", caminho);
}

RoteiroModal::RoteiroModal(QList<std::function<void(QWidget*)>> passos) : passos_(std::move(passos)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == visto_) return;
    visto_ = modal;
    if (!modal || executados_ >= passos_.size()) return;
    const int passo = executados_++;
    QTimer::singleShot(0, modal, [this, passo, alvo = QPointer<QWidget>(modal)] {
      passos_[passo](alvo);
      // Closed by its step: shown again later, it is a new window to serve.
      if (alvo && QApplication::activeModalWidget() != alvo) visto_ = nullptr;
    });
  });
  timer_.start(5);
}

RoteiroModal::~RoteiroModal() { timer_.stop(); }
