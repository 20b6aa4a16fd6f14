#include "Somatotipo.h"

#include <cmath>

TSomatotipo::TSomatotipo(QObject* owner) : QObject(owner) {}

TSomatotipo::~TSomatotipo() = default;

void TSomatotipo::Ajusta(float& campo, float v, int componentes) {
  campo = v < 0 ? 0 : v;
  if (componentes & Endo) {
    recalculaEndo_ = true;
    ParametroEndomorfiaAlterado();
    if (CalculoAutomatico) CalcularEndomorfia();
  }
  if (componentes & Meso) {
    recalculaMeso_ = true;
    ParametroMesomorfiaAlterado();
    if (CalculoAutomatico) CalcularMesomorfia();
  }
  if (componentes & Ecto) {
    recalculaEcto_ = true;
    ParametroEctomorfiaAlterado();
    if (CalculoAutomatico) CalcularEctomorfia();
  }
}

void TSomatotipo::AjustaDobraTriceps(float v) { Ajusta(dobraTriceps_, v, Endo | Meso); }
void TSomatotipo::AjustaDobraSubescapular(float v) { Ajusta(dobraSubescapular_, v, Endo); }
void TSomatotipo::AjustaDobraSupraespinhale(float v) { Ajusta(dobraSupraespinhale_, v, Endo); }
void TSomatotipo::AjustaDobraPerna(float v) { Ajusta(dobraPerna_, v, Meso); }
void TSomatotipo::AjustaDiametroUmero(float v) { Ajusta(diametroUmero_, v, Meso); }
void TSomatotipo::AjustaDiametroFemur(float v) { Ajusta(diametroFemur_, v, Meso); }
void TSomatotipo::AjustaPerimetroBraco(float v) { Ajusta(perimetroBraco_, v, Meso); }
void TSomatotipo::AjustaPerimetroPerna(float v) { Ajusta(perimetroPerna_, v, Meso); }
void TSomatotipo::AjustaAltura(float v) { Ajusta(altura_, v, Endo | Meso | Ecto); }
void TSomatotipo::AjustaPeso(float v) { Ajusta(peso_, v, Ecto); }

float TSomatotipo::CalcularEndomorfia() {
  if (!recalculaEndo_) return endomorfia_;
  if (dobraTriceps_ == 0 || dobraSubescapular_ == 0 || dobraSupraespinhale_ == 0 || altura_ == 0) {
    endomorfia_ = 0;
  } else {
    const auto soma = static_cast<float>(static_cast<long double>(dobraTriceps_) + dobraSubescapular_ +
                                         dobraSupraespinhale_);
    const long double x = static_cast<float>(soma * 170.18L / altura_);
    endomorfia_ = static_cast<float>(0.1451L * x - 0.7182L - 0.00068L * x * x + 0.0000014L * x * x * x);
  }
  CalculaCoordSomatocarta();
  recalculaEndo_ = false;
  EndomorfiaAlterada();
  return endomorfia_;
}

float TSomatotipo::CalcularMesomorfia() {
  if (!recalculaMeso_) return mesomorfia_;
  if (diametroUmero_ == 0 || diametroFemur_ == 0 || perimetroBraco_ == 0 || perimetroPerna_ == 0 ||
      dobraPerna_ == 0 || dobraTriceps_ == 0 || altura_ == 0) {
    mesomorfia_ = 0;
  } else {
    mesomorfia_ =
        static_cast<float>(0.858L * diametroUmero_ + 0.601L * diametroFemur_ +
                           0.188L * (perimetroBraco_ - dobraTriceps_ / 10.0L) +
                           0.161L * (perimetroPerna_ - dobraPerna_ / 10.0L) - 0.131L * altura_ + 4.5L);
  }
  CalculaCoordSomatocarta();
  recalculaMeso_ = false;
  MesomorfiaAlterada();
  return mesomorfia_;
}

float TSomatotipo::CalcularEctomorfia() {
  if (!recalculaEcto_) return ectomorfia_;
  if (altura_ == 0 || peso_ == 0) {
    ectomorfia_ = 0;
  } else {
    const long double expoente = 1.0f / 3.0f;
    const long double hwr = static_cast<float>(altura_ / std::pow(static_cast<long double>(peso_), expoente));
    if (hwr >= 40.75L)
      ectomorfia_ = static_cast<float>(0.732L * hwr - 28.58L);
    else if (hwr > 38.25L)
      ectomorfia_ = static_cast<float>(0.463L * hwr - 17.63L);
    else
      ectomorfia_ = 0.1f;
  }
  CalculaCoordSomatocarta();
  recalculaEcto_ = false;
  EctomorfiaAlterada();
  return ectomorfia_;
}

void TSomatotipo::CalculaCoordSomatocarta() {
  if (endomorfia_ == 0 || ectomorfia_ == 0) {
    x_ = y_ = 0;
    return;
  }
  x_ = static_cast<float>(static_cast<long double>(ectomorfia_) - endomorfia_);
  y_ = mesomorfia_ != 0
           ? static_cast<float>(2.0L * mesomorfia_ - (static_cast<long double>(endomorfia_) + ectomorfia_))
           : 0;
}

void TSomatotipo::ParametroEndomorfiaAlterado() {
  if (OnParametroEndomorfiaAlterado) OnParametroEndomorfiaAlterado(this);
}
void TSomatotipo::ParametroMesomorfiaAlterado() {
  if (OnParametroMesomorfiaAlterado) OnParametroMesomorfiaAlterado(this);
}
void TSomatotipo::ParametroEctomorfiaAlterado() {
  if (OnParametroEctomorfiaAlterado) OnParametroEctomorfiaAlterado(this);
}
void TSomatotipo::EndomorfiaAlterada() {
  if (OnEndomorfiaAlterada) OnEndomorfiaAlterada(this);
}
void TSomatotipo::MesomorfiaAlterada() {
  if (OnMesomorfiaAlterada) OnMesomorfiaAlterada(this);
}
void TSomatotipo::EctomorfiaAlterada() {
  if (OnEctomorfiaAlterada) OnEctomorfiaAlterada(this);
}
