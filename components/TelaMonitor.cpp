#include "TelaMonitor.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
class TTelaPrincipal : public TTelaMonitor {
 public:
  TMedidasTela Medidas() const override {
    TMedidasTela medidas;
    const QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela) {
      medidas.LarguraPx = 1024;
      medidas.AlturaPx = 768;
      medidas.AreaDeTrabalho = QRect(0, 0, 1024, 768);
      return medidas;
    }
    medidas.LarguraPx = tela->geometry().width();
    medidas.AlturaPx = tela->geometry().height();
    medidas.LarguraMm = tela->physicalSize().width();
    medidas.AlturaMm = tela->physicalSize().height();
    medidas.AreaDeTrabalho = tela->availableGeometry();
    return medidas;
  }
};
}  // namespace

std::shared_ptr<TTelaMonitor> TelaDoSistema() { return std::make_shared<TTelaPrincipal>(); }
